// The help window and the local capture window, opened from the main window; each lives in a module
// of its own, loaded the first time.
#include "mainwindow/frmzeltoplayer.h"

#include "mainwindow/windowmodules.h"

void Tfrmzeltoplayer::N9Click()
{
    zelto::ShareOpenGLWithTheWebEngine();
    zelto::ShowModuleWindow("zelto-help", this);
}

void Tfrmzeltoplayer::AHelpExecute()
{
    N9Click();
}

void Tfrmzeltoplayer::SBWebCamClick()
{
    zelto::ShowModuleWindow("zelto-capture", this);
}
