// The players of the four-pane window, which this window owns.
#include "mainwindow/frmzeltoplayer.h"

#include "catalogue/ui/frmmulticam.h"
#include "live/connectionstate.h"
#include "player/mpvbaseplayer.h"
#include "widgets/videopanel.h"

namespace {

const double kEventWait = 0.5;

} // namespace

std::unique_ptr<TMPVBasePlayer>* Tfrmzeltoplayer::PaneSlot(const QString& sPane)
{
    const std::pair<const char*, std::unique_ptr<TMPVBasePlayer>*> yPanes[] = {
        {"Cam1", &cPlayer1}, {"Cam2", &cPlayer2}, {"Cam3", &cPlayer3}, {"Cam4", &cPlayer4}};
    for (const auto& pane : yPanes)
        if (sPane == QLatin1String(pane.first))
            return pane.second;
    return nullptr;
}

void Tfrmzeltoplayer::PlayCam(const QString& url, QWidget* Pvideo, const QString& sName)
{
    std::unique_ptr<TMPVBasePlayer>* slot = Pvideo ? PaneSlot(Pvideo->objectName()) : nullptr;
    if (!slot)
        return;
    // The old stream stops before the new one starts: a pane never has two players.
    m_cPaneConnections.erase(slot);
    slot->reset();
    *slot = std::make_unique<TMPVBasePlayer>();
    TMPVBasePlayer* player = slot->get();
    player->InitPlayer(QString::number(static_cast<qulonglong>(Pvideo->winId())).toStdString(), "", "", "", false,
        kEventWait, nullptr, nullptr);
    if (HardwareDecoding != QLatin1String("no"))
        player->SetHardwareDecoding(HardwareDecoding.toStdString());
    // A pane reconnects as a tab does, and shows its state on the picture (it has no footer).
    std::unique_ptr<TConnectionState>& connection = m_cPaneConnections[slot];
    connection = std::make_unique<TConnectionState>(player);
    // Four panes look alike: each names its camera, with the state a tab's footer would show.
    const QString sPane = Pvideo->objectName();
    auto showName = [this, player, sPane, sName](const QString& sState) {
        const QString sText = sState.isEmpty() ? sName : QStringLiteral("%1 — %2").arg(sName, sState);
        player->ShowCornerText(sText.toStdString());
        emit paneTextShown(sPane, sText);
    };
    showName(QString());
    connect(connection.get(), &TConnectionState::textChanged, this, showName);
    connection->Open(url);
}

void Tfrmzeltoplayer::FreePanePlayers()
{
    m_cPaneConnections.clear();
    for (std::unique_ptr<TMPVBasePlayer>* pane : {&cPlayer1, &cPlayer2, &cPlayer3, &cPlayer4})
        pane->reset();
}

TfrmMulticam* Tfrmzeltoplayer::Multicam() const
{
    return frmMulticam;
}

void Tfrmzeltoplayer::SetMulticam(TfrmMulticam* multicam)
{
    frmMulticam = multicam;
}
