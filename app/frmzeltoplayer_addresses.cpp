// Addresses that come from outside the window's own menus: a second start, a drop.
#include "app/frmzeltoplayer.h"

void Tfrmzeltoplayer::PlayAddresses(const QStringList& yAddresses)
{
    for (const QString& sAddress : yAddresses) {
        PlayFile(sAddress, QString());
        ResumeIfPaused();
    }
}

void Tfrmzeltoplayer::BringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void Tfrmzeltoplayer::TakeHandedOverAddresses(const QStringList& yAddresses)
{
    PlayAddresses(yAddresses);
    BringToFront();
}
