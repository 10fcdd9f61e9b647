// The help window and the local capture window, opened from the main window.
#include "mainwindow/frmzeltoplayer.h"

#include "windows/capture/frmwebcamera.h"
#include "windows/help/frmshortcuts.h"

void Tfrmzeltoplayer::N9Click()
{
    TFrmShortcuts::execute(this);
}

void Tfrmzeltoplayer::AHelpExecute()
{
    N9Click();
}

void Tfrmzeltoplayer::SBWebCamClick()
{
    TFrmWebCamera::execute(this);
}
