#include <QApplication>

#include "app/frmzeltoplayer.h"
#include "app/processsetup.h"
#include "app/singleinstancelock.h"
#include "catalogue/frmcamerasettings.h"

int main(int argc, char* argv[])
{
    // Held to the end of the process; a second start by the same user ends here, silently.
    zelto::SingleInstanceLock instanceLock;
    if (!instanceLock.acquire())
        return 0;

    QApplication app(argc, argv);
    zelto::SetUpApplication();

    Tfrmzeltoplayer frmzeltoplayer;
    // The catalogue editor lives hidden for the whole run; it needs the catalogue to be open.
    if (frmzeltoplayer.DatabaseOpen())
        new TFrmCameraSettings(&frmzeltoplayer);
    frmzeltoplayer.show();
    return app.exec();
}
