// The capture window as a module of its own, loaded by the main window the first time it is asked
// for: GStreamer stays out of the program's start.
#include <QWidget>

#include "settings/datapaths.h"
#include "windows/capture/frmwebcamera.h"

extern "C" Q_DECL_EXPORT void zelto_show_window(QWidget* owner, const QString& sDataFolder)
{
    // The module carries its own copy of the data folder's rule; it takes the program's answer.
    zelto::DataPaths::setFolderOverride(sDataFolder);
    TFrmWebCamera::execute(owner);
}
