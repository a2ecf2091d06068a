#pragma once

class QFileDialog;

namespace window {

// Qt's own file dialog speaks Russian with Qt's translation, but not all of
// it: its sizes read "91 байты" (one word for every number) and a folder's
// type "Folder" (a text the translation lacks). The dialog's sizes are the
// program's own, with the right plural, and a folder's type Russian. A
// desktop's own dialog has no such list: nothing changes there.
void russianSizesAndKinds(QFileDialog& dialog);

}  // namespace window
