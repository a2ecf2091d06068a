; The installer: for the current user, without administrator rights; a
; Start-menu entry and an entry in "Apps & features" with an uninstaller.
; For every user of the machine with /ALLUSERS (an administrator's run: into
; Program Files, the menu entry and the uninstall entry for all). /S runs it
; silently, /D=folder names its folder.
; makensis gets VERSION, PROGRAM, README, ICON and OUTFILE with -D, and
; SIGN, the script that signs the installer and its uninstaller.
; A 64-bit installer for the 64-bit program: it runs wherever the program does.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define NAME "Удаление дублей"
!define ID "org.wpdedup.udalenie_dubley"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${ID}"
!define SHORTCUT "$SMPROGRAMS\${NAME}.lnk"

; Quoted, the name reads right in every phrase the pages build around it
; ("Выберите папку для установки «Удаление дублей»").
Name "«${NAME}»"
Caption "Установка программы «${NAME}»"
UninstallCaption "Удаление программы «${NAME}»"
; No line naming the installer's maker in the pages' footer.
BrandingText " "
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\udalenie-dubley"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!ifdef SIGN
!finalize 'bash "${SIGN}" "%1"' = 0
!uninstfinalize 'bash "${SIGN}" "%1"' = 0
!endif

; For every user: the machine's folders and registry (SHCTX follows).
Var allUsers
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_ICONSTOP "Установить программу «${NAME}» для всех пользователей может только администратор." /SD IDOK
      SetErrorLevel 740
      Quit
    ${EndIf}
    StrCpy $allUsers 1
    ; /D= sets the folder before this runs; without it, Program Files, also
    ; where this user has an install of their own (the user's folders
    ; compared while the names are still the user's).
    ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR == "$LOCALAPPDATA\Programs\udalenie-dubley"
    ${OrIf} $INSTDIR == $2
      StrCpy $INSTDIR "$PROGRAMFILES64\udalenie-dubley"
    ${EndIf}
    SetShellVarContext all
  ${EndIf}
FunctionEnd

; The uninstaller of an install for every user knows it by the machine's entry.
Function un.onInit
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    SetShellVarContext all
  ${EndIf}
FunctionEnd
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; Every text of our own quotes with «», as the program does; where the
; language file would say "идет" or quote with plain marks, the page's text
; is given here instead. Each page shows the caption alone: the pages would
; add a space to it.
!define MUI_PAGE_CUSTOMFUNCTION_SHOW showInstallCaption
!define MUI_DIRECTORYPAGE_TEXT_TOP "Программа «${NAME}» будет установлена в эту папку. Чтобы выбрать другую, нажмите «Обзор»."
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_CUSTOMFUNCTION_SHOW showInstallCaption
!define MUI_PAGE_HEADER_TEXT "Копирование файлов"
!define MUI_PAGE_HEADER_SUBTEXT "Подождите, идёт копирование файлов программы «${NAME}»…"
!insertmacro MUI_PAGE_INSTFILES
; The last page can start the program, in the folder its menu entry starts it in.
!define MUI_PAGE_CUSTOMFUNCTION_SHOW showInstallCaption
!define MUI_FINISHPAGE_TITLE "Программа «${NAME}» установлена"
!define MUI_FINISHPAGE_TEXT "Она есть в меню «Пуск». Нажмите «Готово», чтобы закрыть установку."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Запустить программу «${NAME}»"
!define MUI_FINISHPAGE_RUN_FUNCTION startProgram
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.showUninstallCaption
!define MUI_PAGE_HEADER_TEXT "Удаление программы"
!define MUI_PAGE_HEADER_SUBTEXT "Программа «${NAME}» будет удалена с этого компьютера."
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Нажмите «Удалить», чтобы удалить программу «${NAME}» из папки:"
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.showUninstallCaption
!define MUI_PAGE_HEADER_TEXT "Удаление файлов"
!define MUI_PAGE_HEADER_SUBTEXT "Подождите, идёт удаление файлов программы «${NAME}»…"
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Function showInstallCaption
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:Установка программы «${NAME}»"
FunctionEnd
Function un.showUninstallCaption
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:Удаление программы «${NAME}»"
FunctionEnd

Function startProgram
  SetShellVarContext current
  SetOutPath "$DOCUMENTS"
  Exec '"$INSTDIR\udalenie-dubley.exe"'
FunctionEnd

; A running copy of the program would keep its file: each one is asked to
; close (as its close box does) and given up to 10 s to end; the user may
; close it by hand or stop. Silently, it is only asked.
!define WINDOW_CLASS "UdalenieDubley.frm2"
!macro closeRunningProgram un
Function ${un}closeRunningProgram
  FindWindow $0 "${WINDOW_CLASS}"
  ${If} $0 == 0
    Return
  ${EndIf}
  ${IfNot} ${Silent}
    MessageBox MB_YESNO|MB_ICONQUESTION "Программа «${NAME}» запущена. Закрыть её и продолжить?" /SD IDYES IDYES +2
    Quit
  ${EndIf}
  StrCpy $1 0
  ${Do}
    FindWindow $0 "${WINDOW_CLASS}"
    ${If} $0 == 0
      Return
    ${EndIf}
    ${If} $1 == 0
      SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
    ${EndIf}
    Sleep 100
    IntOp $1 $1 + 1
    ${If} $1 >= 100
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Программа «${NAME}» ещё работает. Закройте её и нажмите «Повторить»." /SD IDCANCEL IDRETRY +2
      Quit
      StrCpy $1 0
    ${EndIf}
  ${Loop}
FunctionEnd
!macroend
!insertmacro closeRunningProgram ""
!insertmacro closeRunningProgram "un."

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "${NAME}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка программы «${NAME}»"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "The Udalenie Dubley developers"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "© The Udalenie Dubley developers"

Section
  Call closeRunningProgram
  SetOutPath "$INSTDIR"
  File "/oname=udalenie-dubley.exe" "${PROGRAM}"
  File "/oname=readme.txt" "${README}"
  File "/oname=LICENSE.txt" "${LICENCE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The program looks for ddd.txt in the folder it starts in: from the
  ; menu, the documents of whoever starts it (for every user, a folder the
  ; shell finds at the start, not the installing user's).
  ${If} $allUsers == 1
    StrCpy $OUTDIR "%USERPROFILE%\Documents"
  ${Else}
    SetOutPath "$DOCUMENTS"
  ${EndIf}
  CreateShortCut "${SHORTCUT}" "$INSTDIR\udalenie-dubley.exe" "" "$INSTDIR\udalenie-dubley.exe" 0

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\udalenie-dubley.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Udalenie Dubley developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Call un.closeRunningProgram
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\udalenie-dubley.exe"
  Delete "$INSTDIR\readme.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
