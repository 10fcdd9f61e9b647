#pragma once

class QFileDialog;

namespace zelto {

// Gives the dialog (of Qt's own kind, not the desktop's) icons and types of its entries from their names
// alone, for as long as it lives. Qt's own provider reads the start of every file it lists to tell its
// type, on the window's thread: a file that never answers (as in /proc) would hang the dialog.
void UseNamedFileIcons(QFileDialog* dialog);

} // namespace zelto
