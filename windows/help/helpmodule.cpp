// The help window as a module of its own, loaded by the main window the first time it is asked for:
// Qt WebEngine, its largest library, then stays out of the program's start.
#include <QWidget>

#include "windows/help/frmshortcuts.h"

extern "C" Q_DECL_EXPORT void zelto_show_window(QWidget* owner, const QString& /*sDataFolder*/)
{
    TFrmShortcuts::execute(owner);
}
