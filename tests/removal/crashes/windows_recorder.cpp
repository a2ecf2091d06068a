// The crash explorer's Recorder on Windows. The run goes through the
// platform's own System, and the calls to Windows that change the disk are
// caught where the test program imports them: its import table is patched
// once, and while a Recorder lives, each such call goes to Windows and is
// written down as effects on the watched folder (CreateFileW, WriteFile,
// SetFileInformationByHandle, FlushFileBuffers, MoveFileExW, ReplaceFileW,
// CreateHardLinkW, DeleteFileW, DeviceIoControl's zeroed ranges, and
// CloseHandle, which deletes a file marked for it). What the seam calls is
// what is recorded, so that a flag or a flush it drops shows.
//
// Its syncs to leave out, the Windows counterparts of POSIX's: the flush of
// a new file before it is moved (NewFileBeforeRename); the write-through of
// the move and any flush of the new file after it (FolderAfterRename); the
// flush of a file that was there before the run (InPlaceResult).

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "effects.h"
#include "windows_rules.h"

namespace crash_tests {

namespace {

// Points the import of `function` at `replacement`; the function it pointed
// at, or nullptr where the program doesn't import it.
void* patchImport(const char* function, void* replacement) {
    // The walk goes from the process image's DOS header to its NT headers to its import directory,
    // then through each imported library's descriptor. Only the executable's own import table is
    // changed.
    auto* const base = reinterpret_cast<unsigned char*>(::GetModuleHandleW(nullptr));
    const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* const headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    void* original = nullptr;
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        // A library without a name table has nothing to match a name against, so it is skipped.
        if (library->OriginalFirstThunk == 0) continue;
        const auto* named = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        // The name table and the address table are walked in step, so the name at each index
        // belongs to the slot at the same index.
        for (; named->u1.AddressOfData != 0; ++named, ++slot) {
            // An import made by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(named->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + named->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            // The slot's page is made writable for this one pointer, and the old protection is
            // restored afterwards. If VirtualProtect fails, nullptr is returned, which patch
            // treats as the function not being imported.
            DWORD protection = 0;
            if (!::VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection))
                return nullptr;
            // The loop does not stop at the first match. Every slot importing the name is pointed
            // at the replacement, and `original` keeps the last one found.
            original = reinterpret_cast<void*>(slot->u1.Function);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            ::VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
        }
    }
    return original;
}

// Windows' own functions, for the recorder's calls and the calls it passes on.
struct Windows {
    // Each field is nullptr until patch stores the address its slot held before patching. Calling
    // ::CreateFileW by name from here would go through the patched slot as well.
    decltype(&::CreateFileW) createFile = nullptr;
    decltype(&::CloseHandle) closeHandle = nullptr;
    decltype(&::WriteFile) writeFile = nullptr;
    decltype(&::SetFileInformationByHandle) setFileInformation = nullptr;
    decltype(&::FlushFileBuffers) flushFileBuffers = nullptr;
    decltype(&::MoveFileExW) moveFileEx = nullptr;
    decltype(&::ReplaceFileW) replaceFile = nullptr;
    decltype(&::CreateHardLinkW) createHardLink = nullptr;
    decltype(&::DeleteFileW) deleteFile = nullptr;
    decltype(&::DeviceIoControl) deviceIoControl = nullptr;
};
// There is one table for the whole process, shared by the recorder and the pass-through paths.
Windows real;

// For example, file index high 1 and low 2 give 0x100000002. When the query fails, isFile is false
// and the zeroed struct gives 0.
Inode identityOf(HANDLE handle, bool& isFile) {
    BY_HANDLE_FILE_INFORMATION information{};
    isFile = ::GetFileInformationByHandle(handle, &information) != 0;
    return (Inode{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
}

std::string nameOf(const wchar_t* path) { return std::filesystem::path(path).filename().string(); }

// An empty map comes back when the search cannot start. Subfolders are skipped.
Names listNames(const std::filesystem::path& folder) {
    Names names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((folder / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        // No access asked for: no other handle's sharing keeps this one out.
        const HANDLE file =
            real.createFile((folder / found.cFileName).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;  // on its way out
        bool isFile = false;
        const Inode inode = identityOf(file, isFile);
        real.closeHandle(file);
        // A name is kept only if its identity could be read through its handle.
        if (isFile) names[std::filesystem::path(found.cFileName).string()] = inode;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

class WindowsRecorder;
// While this is null, every caught call goes straight to Windows.
std::atomic<WindowsRecorder*> recording{nullptr};
// The recorder's own calls, and those of the calls it makes, go straight through.
thread_local bool insideTheRecorder = false;

class WindowsRecorder final : public Recorder {
public:
    // Files named at the start are both old and known. run_ is a copy of the settings. The
    // recorder is published only after its state is set, so a caught call never reaches a recorder
    // that is half built.
    WindowsRecorder(std::filesystem::path folder, const RecordedRun& run)
        : folder_(std::move(folder)), run_(run), names_(listNames(folder_)) {
        for (const auto& [name, inode] : names_) {
            before_[inode] = true;
            known_[inode] = true;
        }
        room_ = run.room;
        recording.store(this);
    }
    // Once this is cleared, caught calls go straight to Windows again.
    ~WindowsRecorder() override { recording.store(nullptr); }

    // The run uses the platform's System unchanged, because the recording happens below it, at the
    // import slots.
    removal::system::System& system() override { return removal::system::platformSystem(); }
    Names names() const override {
        const std::lock_guard lock(mutex_);
        return names_;
    }
    std::map<Inode, std::string> contents() const override { return contentsOf(folder_, names()); }
    // The effects are returned without taking the lock.
    const std::vector<Effect>& effects() const override { return effects_; }

    // --- The calls, caught -------------------------------------------------

    HANDLE createFile(LPCWSTR path, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security, DWORD creation,
                      DWORD flags, HANDLE model) {
        // The names are compared after every CreateFileW, including opens that create nothing or
        // that fail.
        const std::lock_guard lock(mutex_);
        const HANDLE handle = real.createFile(path, access, sharing, security, creation, flags, model);
        // The error is saved before namesChanged, whose own calls may overwrite it, and restored
        // afterwards, so the caller sees its own call's result. The same is done in every caught
        // call below that reads GetLastError.
        const DWORD error = ::GetLastError();
        namesChanged("CreateFileW");
        ::SetLastError(error);
        return handle;
    }

    BOOL closeHandle(HANDLE handle) {
        const std::lock_guard lock(mutex_);
        bool isFile = false;
        // The identity is read before the close, while the handle can still be queried. Only
        // handles to files the folder has ever named lead to a new listing.
        const Inode inode = identityOf(handle, isFile);
        const BOOL closed = real.closeHandle(handle);
        const DWORD error = ::GetLastError();
        // A file marked for deletion goes with its last handle.
        if (isFile && known_.contains(inode)) namesChanged("CloseHandle");
        ::SetLastError(error);
        return closed;
    }

    BOOL writeFile(HANDLE handle, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED at) {
        const std::lock_guard lock(mutex_);
        bool isFile = false;
        const Inode inode = identityOf(handle, isFile);
        // Writes to anything that is not a known file are passed on unrecorded and unlimited.
        if (!isFile || !known_.contains(inode)) return real.writeFile(handle, data, size, written, at);
        std::uint64_t offset = 0;
        // The offset comes from the OVERLAPPED when one is given. Otherwise it is the current file
        // pointer, read with a zero move before the write advances it.
        if (at != nullptr) {
            offset = (std::uint64_t{at->OffsetHigh} << 32) | at->Offset;
        } else {
            LARGE_INTEGER position{};
            ::SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT);
            offset = static_cast<std::uint64_t>(position.QuadPart);
        }
        // A full disk: NTFS takes the room for a write before it writes, so
        // one that doesn't fit fails whole.
        const bool limited = room_ && !before_.contains(inode);
        // Unlike the POSIX recorder, a write that does not fit writes nothing. For example, with
        // room 100, used 70 and size 50, the write fails with ERROR_DISK_FULL and *written is 0.
        if (limited && used_ + size > *room_) {
            if (written != nullptr) *written = 0;
            ::SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        DWORD wrote = 0;
        const BOOL done = real.writeFile(handle, data, size, &wrote, at);
        const DWORD error = ::GetLastError();
        if (written != nullptr) *written = wrote;
        // used_ grows by the bytes Windows reports as written, not by the size asked for.
        if (limited) used_ += wrote;
        // The effect is added only when the write succeeded with bytes, and it holds those bytes
        // at the offset read above.
        if (done && wrote > 0) {
            Effect effect;
            effect.kind = Effect::Kind::Write;
            effect.inode = inode;
            effect.offset = offset;
            effect.bytes.assign(static_cast<const char*>(data), wrote);
            effect.call = "WriteFile";
            effects_.push_back(std::move(effect));
        }
        ::SetLastError(error);
        return done;
    }

    BOOL setFileInformation(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
        const std::lock_guard lock(mutex_);
        // Only end-of-file changes on known files are recorded. Every other information class is
        // passed on and adds no effect here.
        const BOOL done = real.setFileInformation(handle, kind, information, size);
        const DWORD error = ::GetLastError();
        bool isFile = false;
        const Inode inode = identityOf(handle, isFile);
        if (done && kind == FileEndOfFileInfo && isFile && known_.contains(inode)) {
            // information is read as FILE_END_OF_FILE_INFO only after the class has been matched.
            const auto end =
                static_cast<std::uint64_t>(static_cast<FILE_END_OF_FILE_INFO*>(information)->EndOfFile.QuadPart);
            // An old file emptied: its clusters are free for the new lines.
            if (end == 0 && before_.contains(inode)) room_.reset();
            Effect effect;
            effect.kind = Effect::Kind::SetSize;
            effect.inode = inode;
            effect.size = end;
            effect.call = "SetFileInformationByHandle(FileEndOfFileInfo)";
            effects_.push_back(std::move(effect));
        }
        ::SetLastError(error);
        return done;
    }

    BOOL flushFileBuffers(HANDLE handle) {
        const std::lock_guard lock(mutex_);
        bool isFile = false;
        const Inode inode = identityOf(handle, isFile);
        if (!isFile || !known_.contains(inode)) return real.flushFileBuffers(handle);
        const bool old = before_.contains(inode);
        const SkippedSync skipped = run_.skipped;
        // moved_ splits the run at its first successful move or replacement. NewFileBeforeRename
        // drops flushes of new files before that point, and FolderAfterRename drops them after it.
        // InPlaceResult drops every flush of an old file. A dropped flush returns TRUE without
        // calling Windows and adds no effect.
        if ((skipped == SkippedSync::NewFileBeforeRename && !old && !moved_) ||
            (skipped == SkippedSync::FolderAfterRename && !old && moved_) ||
            (skipped == SkippedSync::InPlaceResult && old))
            return TRUE;
        const BOOL done = real.flushFileBuffers(handle);
        if (done) {
            Effect effect;
            effect.kind = Effect::Kind::SyncFile;
            effect.inode = inode;
            effect.call = "FlushFileBuffers";
            effects_.push_back(std::move(effect));
        }
        return done;
    }

    BOOL moveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) {
        const std::lock_guard lock(mutex_);
        // Under FolderAfterRename the write-through flag is removed, so no folder sync is recorded
        // for the move.
        if (run_.skipped == SkippedSync::FolderAfterRename) flags &= ~static_cast<DWORD>(MOVEFILE_WRITE_THROUGH);
        const BOOL done = real.moveFileEx(from, to, flags);
        const DWORD error = ::GetLastError();
        // Once a move has succeeded, moved_ stays true.
        moved_ = moved_ || done;
        // namesChanged comes first in the condition, so it runs and updates names_ even when the
        // move fails. The folder sync is recorded only when names changed, the move succeeded, and
        // moveIsOnDiskWhenDone accepts the flags.
        if (namesChanged("MoveFileExW") && done && moveIsOnDiskWhenDone(flags)) {
            Effect effect;
            effect.kind = Effect::Kind::SyncFolder;
            effect.call = "MoveFileExW, written through";
            effects_.push_back(std::move(effect));
        }
        ::SetLastError(error);
        return done;
    }

    BOOL replaceFile(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                     LPVOID reserved) {
        const std::lock_guard lock(mutex_);
        const BOOL done = real.replaceFile(replaced, replacement, backup, flags, exclude, reserved);
        const DWORD error = ::GetLastError();
        moved_ = moved_ || done;
        // When both names are already known, the replacement is recorded as the steps from
        // replaceFileSteps. names_ is updated from each step, so the namesChanged call that
        // follows records only what is left over.
        const auto from = names_.find(nameOf(replacement));
        if (done && names_.contains(nameOf(replaced)) && from != names_.end()) {
            // Its steps, as documented; then whatever else changed.
            for (Effect& step : replaceFileSteps(nameOf(replaced), from->first, from->second)) {
                for (const auto& [name, inode] : step.names) {
                    // A step's name with an inode now points at that inode. A name without one is
                    // removed.
                    if (inode) {
                        names_[name] = *inode;
                    } else {
                        names_.erase(name);
                    }
                }
                effects_.push_back(std::move(step));
            }
        }
        // This runs whether the call failed or its steps were recorded, and it catches changes the
        // steps did not account for.
        namesChanged("ReplaceFileW");
        ::SetLastError(error);
        return done;
    }

    BOOL createHardLink(LPCWSTR name, LPCWSTR existing, LPSECURITY_ATTRIBUTES security) {
        const std::lock_guard lock(mutex_);
        const BOOL done = real.createHardLink(name, existing, security);
        const DWORD error = ::GetLastError();
        // The result is passed back unchanged. Any new name the link made is found by the listing.
        namesChanged("CreateHardLinkW");
        ::SetLastError(error);
        return done;
    }

    BOOL deleteFile(LPCWSTR path) {
        const std::lock_guard lock(mutex_);
        const BOOL done = real.deleteFile(path);
        const DWORD error = ::GetLastError();
        // The listing shows the name gone only if the file left at once. A file that is still open
        // goes when its last handle is closed.
        namesChanged("DeleteFileW");
        ::SetLastError(error);
        return done;
    }

    // A range given back to the disk reads as zeros.
    BOOL deviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                         LPDWORD returned, LPOVERLAPPED overlapped) {
        const std::lock_guard lock(mutex_);
        // The call is made first. It is recorded only after it succeeds, for FSCTL_SET_ZERO_DATA
        // on a known file whose size can be read.
        const BOOL done = real.deviceIoControl(handle, code, in, inSize, out, outSize, returned, overlapped);
        const DWORD error = ::GetLastError();
        bool isFile = false;
        const Inode inode = identityOf(handle, isFile);
        LARGE_INTEGER size{};
        if (done && code == FSCTL_SET_ZERO_DATA && isFile && known_.contains(inode) && ::GetFileSizeEx(handle, &size)) {
            // `in` is read as FILE_ZERO_DATA_INFORMATION only after the code has been matched.
            const auto* range = static_cast<const FILE_ZERO_DATA_INFORMATION*>(in);
            // The range is clipped to the file's size. For example, zeroing 0 to 4096 in a
            // 1000-byte file records 1000 zero bytes at offset 0. A range that starts at or past
            // the end records nothing.
            const LONGLONG end = std::min(range->BeyondFinalZero.QuadPart, size.QuadPart);
            if (end > range->FileOffset.QuadPart) {
                Effect effect;
                effect.kind = Effect::Kind::Write;
                effect.inode = inode;
                effect.offset = static_cast<std::uint64_t>(range->FileOffset.QuadPart);
                effect.bytes.assign(static_cast<std::size_t>(end - range->FileOffset.QuadPart), '\0');
                effect.call = "DeviceIoControl(FSCTL_SET_ZERO_DATA)";
                effects_.push_back(std::move(effect));
            }
        }
        ::SetLastError(error);
        return done;
    }

private:
    // What the call changed of the folder's names, as one effect; whether it did.
    bool namesChanged(const char* call) {
        // Callers hold mutex_. Every name seen adds its inode to known_, so files created during
        // the run have their writes, sizes and flushes recorded from then on.
        const Names now = listNames(folder_);
        Effect effect;
        effect.kind = Effect::Kind::Rename;
        effect.call = call;
        for (const auto& [name, inode] : now) {
            known_[inode] = true;
            const auto was = names_.find(name);
            // For example, with names_ {a:5} and now {a:7}, the effect gets (a,7). A name that has
            // disappeared gets (name, nullopt).
            if (was == names_.end() || was->second != inode) effect.names.emplace_back(name, inode);
        }
        for (const auto& [name, inode] : names_)
            if (!now.contains(name)) effect.names.emplace_back(name, std::nullopt);
        // names_ is replaced even when nothing changed. The result tells moveFileEx whether an
        // effect was added.
        names_ = now;
        if (effect.names.empty()) return false;
        effects_.push_back(std::move(effect));
        return true;
    }

    std::filesystem::path folder_;
    // The skipped mode is read from this copy on every flush and every move.
    RecordedRun run_;
    mutable std::mutex mutex_;
    Names names_;                   // as the last call left them
    std::map<Inode, bool> before_;  // files there before the run
    // Entries are added and never removed, so a file stays known after it loses its name.
    std::map<Inode, bool> known_;   // files the folder ever named
    std::vector<Effect> effects_;
    // Taken from the run at construction. It is cleared for good once an old file is set to size
    // 0.
    std::optional<std::uint64_t> room_;
    std::uint64_t used_ = 0;
    bool moved_ = false;  // a move or a replacement done
};

// Each caught call: to the recorder while one lives, else (and for the
// recorder's own calls) straight to Windows.
template <typename Passed, typename Recorded>
auto caught(Passed&& passed, Recorded&& recorded) {
    // insideTheRecorder is per thread and is set while the recorder runs, so any caught call made
    // on that thread during recording goes straight to Windows. Calls from other threads still
    // reach the recorder and wait on its mutex.
    WindowsRecorder* const recorder = recording.load();
    if (recorder == nullptr || insideTheRecorder) return passed();
    insideTheRecorder = true;
    auto answer = recorded(*recorder);
    insideTheRecorder = false;
    return answer;
}

// Each caught function has the same signature and calling convention as the Windows function, so
// its address can sit in the import slot.
HANDLE WINAPI caughtCreateFile(LPCWSTR path, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security,
                               DWORD creation, DWORD flags, HANDLE model) {
    return caught(
        [&] { return real.createFile(path, access, sharing, security, creation, flags, model); },
        [&](WindowsRecorder& r) { return r.createFile(path, access, sharing, security, creation, flags, model); });
}
BOOL WINAPI caughtCloseHandle(HANDLE handle) {
    return caught([&] { return real.closeHandle(handle); }, [&](WindowsRecorder& r) { return r.closeHandle(handle); });
}
BOOL WINAPI caughtWriteFile(HANDLE handle, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED at) {
    return caught([&] { return real.writeFile(handle, data, size, written, at); },
                  [&](WindowsRecorder& r) { return r.writeFile(handle, data, size, written, at); });
}
BOOL WINAPI caughtSetFileInformation(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
    return caught([&] { return real.setFileInformation(handle, kind, information, size); },
                  [&](WindowsRecorder& r) { return r.setFileInformation(handle, kind, information, size); });
}
BOOL WINAPI caughtFlushFileBuffers(HANDLE handle) {
    return caught([&] { return real.flushFileBuffers(handle); },
                  [&](WindowsRecorder& r) { return r.flushFileBuffers(handle); });
}
BOOL WINAPI caughtMoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) {
    return caught([&] { return real.moveFileEx(from, to, flags); },
                  [&](WindowsRecorder& r) { return r.moveFileEx(from, to, flags); });
}
BOOL WINAPI caughtReplaceFile(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                              LPVOID reserved) {
    return caught(
        [&] { return real.replaceFile(replaced, replacement, backup, flags, exclude, reserved); },
        [&](WindowsRecorder& r) { return r.replaceFile(replaced, replacement, backup, flags, exclude, reserved); });
}
BOOL WINAPI caughtCreateHardLink(LPCWSTR name, LPCWSTR existing, LPSECURITY_ATTRIBUTES security) {
    return caught([&] { return real.createHardLink(name, existing, security); },
                  [&](WindowsRecorder& r) { return r.createHardLink(name, existing, security); });
}
BOOL WINAPI caughtDeleteFile(LPCWSTR path) {
    return caught([&] { return real.deleteFile(path); }, [&](WindowsRecorder& r) { return r.deleteFile(path); });
}
BOOL WINAPI caughtDeviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                  LPDWORD returned, LPOVERLAPPED overlapped) {
    return caught([&] { return real.deviceIoControl(handle, code, in, inSize, out, outSize, returned, overlapped); },
                  [&](WindowsRecorder& r) {
                      return r.deviceIoControl(handle, code, in, inSize, out, outSize, returned, overlapped);
                  });
}

template <typename Function>
void patch(const char* name, Function& original, Function replacement) {
    // The replacement must have the original's type. Function is deduced from both arguments.
    void* const was = patchImport(name, reinterpret_cast<void*>(replacement));
    // The seam makes the call, so the program imports it: where it doesn't,
    // the recorder would miss what the call does.
    if (was == nullptr) throw std::runtime_error(std::string("the program doesn't import ") + name);
    // `original` is set only when the import was found and patched.
    original = reinterpret_cast<Function>(was);
}

// Once for the process; calls made while no recorder lives pass straight on.
void catchTheCalls() {
    // The static's initializer runs once per process. Later recorders reuse the same patched
    // slots.
    static const bool caughtOnce = [] {
        // Each patch stores the Windows function in its field of `real`. Until then that field is
        // nullptr.
        patch("CreateFileW", real.createFile, &caughtCreateFile);
        patch("CloseHandle", real.closeHandle, &caughtCloseHandle);
        patch("WriteFile", real.writeFile, &caughtWriteFile);
        patch("SetFileInformationByHandle", real.setFileInformation, &caughtSetFileInformation);
        patch("FlushFileBuffers", real.flushFileBuffers, &caughtFlushFileBuffers);
        patch("MoveFileExW", real.moveFileEx, &caughtMoveFileEx);
        patch("ReplaceFileW", real.replaceFile, &caughtReplaceFile);
        patch("CreateHardLinkW", real.createHardLink, &caughtCreateHardLink);
        patch("DeleteFileW", real.deleteFile, &caughtDeleteFile);
        patch("DeviceIoControl", real.deviceIoControl, &caughtDeviceIoControl);
        return true;
    }();
    // The cast only marks the static as used.
    static_cast<void>(caughtOnce);
}

}  // namespace

std::unique_ptr<Recorder> startRecording(const std::filesystem::path& folder, const RecordedRun& run) {
    // The patches must be in place before the recorder is built, because its constructor lists the
    // folder through real.createFile and real.closeHandle.
    catchTheCalls();
    return std::make_unique<WindowsRecorder>(folder, run);
}

}  // namespace crash_tests
