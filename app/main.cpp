#include <QApplication>

#include <iostream>

#include "app/frmzeltoplayer.h"
#include "app/processsetup.h"
#include "app/singleinstancelock.h"
#include "catalogue/frmcamerasettings.h"

int main(int argc, char* argv[])
{
    // Held to the end of the process. A second start by the same user ends here, silently; a lock
    // that cannot be taken for any other reason is reported, and the program runs on.
    zelto::SingleInstanceLock instanceLock;
    const zelto::SingleInstanceLock::Outcome eLock = instanceLock.acquire();
    instanceLock.Report(std::cerr, eLock);
    if (eLock == zelto::SingleInstanceLock::Outcome::HeldByAnother)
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
