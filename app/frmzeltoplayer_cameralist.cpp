// The camera list beside the tabs.
#include "app/frmzeltoplayer.h"

void Tfrmzeltoplayer::SetUpCameraList()
{
}

void Tfrmzeltoplayer::P1Click()
{
}
