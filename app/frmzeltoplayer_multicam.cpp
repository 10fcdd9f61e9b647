// The players of the four-pane window, which this window owns.
#include "app/frmzeltoplayer.h"

#include "app/videopanel.h"
#include "player/mpvbaseplayer.h"

namespace {

const double kEventWait = 0.5;

} // namespace

// Returns the address of the owning pointer, not the player, so that PlayCam can replace the
// player in place. The name must match exactly: "Cam3" gives &cPlayer3, while "cam3" or "Cam5"
// gives null.
std::unique_ptr<TMPVBasePlayer>* Tfrmzeltoplayer::PaneSlot(const QString& sPane)
{
    const std::pair<const char*, std::unique_ptr<TMPVBasePlayer>*> yPanes[] = {
        {"Cam1", &cPlayer1}, {"Cam2", &cPlayer2}, {"Cam3", &cPlayer3}, {"Cam4", &cPlayer4}};
    for (const auto& pane : yPanes)
        if (sPane == QLatin1String(pane.first))
            return pane.second;
    return nullptr;
}

void Tfrmzeltoplayer::PlayCam(const QString& url, QWidget* Pvideo)
{
    // A null widget or an unknown pane name ends the call before any running player is touched.
    std::unique_ptr<TMPVBasePlayer>* slot = Pvideo ? PaneSlot(Pvideo->objectName()) : nullptr;
    if (!slot)
        return;
    // The old stream stops before the new one starts: a pane never has two players.
    slot->reset();
    *slot = std::make_unique<TMPVBasePlayer>();
    TMPVBasePlayer* player = slot->get();
    // The player receives the pane's native window id as decimal text.
    player->InitPlayer(QString::number(static_cast<qulonglong>(Pvideo->winId())).toStdString(), "", "", "", false,
                       kEventWait, nullptr, nullptr);
    if (HardwareDecoding != QLatin1String("no"))
        player->SetHardwareDecoding(HardwareDecoding.toStdString());
    player->OpenFile(url.toStdString(), true);
}

void Tfrmzeltoplayer::FreePanePlayers()
{
    // Resetting an empty slot does nothing, so this may run repeatedly, and PlayCam can fill the
    // slots again afterwards.
    for (std::unique_ptr<TMPVBasePlayer>* pane : {&cPlayer1, &cPlayer2, &cPlayer3, &cPlayer4})
        pane->reset();
}
