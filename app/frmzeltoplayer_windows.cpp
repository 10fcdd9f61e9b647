// The help window and the local capture window, opened from the main window.
#include "app/frmzeltoplayer.h"

#include "windows/frmshortcuts.h"
#include "windows/frmwebcamera.h"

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
