// Player notices handed over to the UI thread, the controls kept in line with the current player,
// the picture-shape probe, and play / pause / stop.
#include "mainwindow/frmzeltoplayer.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <cmath>

#include "live/connectionstate.h"
#include "live/loginrefusals.h"
#include "mainwindow/filefailure.h"
#include "player/mpvbaseplayer.h"
#include "player/mpvnames.h"
#include "settings/logcategories.h"
#include "widgets/ratiolabel.h"
#include "widgets/tabsheet.h"
#include "widgets/togglegroup.h"
#include "widgets/uitexts.h"

namespace {

const int kCaptionShowMs = 4000;
const int kPauseNoticeMs = 2000;
// 24 * 60 * 60 * 1000 is 86,400,000 ms, one day, which still fits a 32-bit int.
const int kFileFailureShowMs = 24 * 60 * 60 * 1000;

// Menu texts carry "&" before their shortcut letter, so "&Zoom" becomes "Zoom" and can be compared
// with a plain label. The text is taken by value, so the caller's string stays as it was.
QString withoutAmpersands(QString sText)
{
    return sText.remove(QLatin1Char('&'));
}

// A failed read counts as false, so a player that cannot tell whether it is paused is treated as
// playing.
bool readBool(TMPVBasePlayer* player, const char* sName)
{
    bool bValue = false;
    if (player->GetPropertyBool(sName, bValue, false) != 0)
        return false;
    return bValue;
}

// A failed read gives 0. Timer1Timer relies on this: a width or height of 0 means that the size is
// not known.
std::int64_t readInt64(TMPVBasePlayer* player, const char* sName)
{
    std::int64_t nValue = 0;
    if (player->GetPropertyInt64(sName, nValue, false) != 0)
        return 0;
    return nValue;
}

// A failed read gives an empty string, which matches none of the values the callers compare it
// with.
QString readString(TMPVBasePlayer* player, const char* sName)
{
    std::string sValue;
    if (player->GetPropertyString(sName, sValue, false) != 0)
        return QString();
    return QString::fromStdString(sValue);
}

QString readAspect(TMPVBasePlayer* player)
{
    std::string sValue;
    if (player->GetVideoAspect(sValue) != 0)
        return QString();
    return QString::fromStdString(sValue);
}

} // namespace

// Hand-over ------------------------------------------------------------------------------------

void Tfrmzeltoplayer::ConnectPlayerCallbacks(TMPVBasePlayer* player, std::uint64_t nId, bool bErrorToo)
{
    // The callbacks carry the player's id, not its address: a freed player's address may be
    // taken by a new one before its last notices have run.
    player->OnStateChged([this, nId](TMPVBasePlayer* cSender, TMPVPlayerState eState) {
        if (!cSender)
            return;
        PostNotice([this, nId, eState] { OnStateNotice(nId, eState); });
    });
    if (!bErrorToo)
        return;
    player->OnErrorMessage(
        [this, nId](TMPVBasePlayer*, const std::string& sPrefix, std::int32_t, const std::string& sMsg) {
            // Both texts arrive as references, so the notice takes its own copies: it may run
            // after this callback has returned.
            const QString sFrom = QString::fromStdString(sPrefix);
            const QString sText = QString::fromStdString(sMsg);
            PostNotice([this, nId, sFrom, sText] { OnErrorNotice(nId, sFrom, sText); });
        });
}

// On the window's own thread the notice runs at once, before this call returns. From another
// thread it is queued, so the caller must not count on its effects yet.
void Tfrmzeltoplayer::PostNotice(std::function<void()> fnNotice)
{
    if (QThread::currentThread() == thread()) {
        fnNotice();
        return;
    }
    m_cNotices.Post(std::move(fnNotice));
}

// Returns null once the tab is gone, and callers then drop the notice. A tab found here has both
// Data and Player, so they may be used without another check.
TTabSheet* Tfrmzeltoplayer::TabOfPlayer(std::uint64_t nId) const
{
    for (int i = 0; i < cxPageVideo->count(); ++i) {
        TTabSheet* sheet = TabAt(i);
        if (sheet && sheet->Data && sheet->Data->Player && sheet->Data->PlayerId == nId)
            return sheet;
    }
    return nullptr;
}

TTabSheet* Tfrmzeltoplayer::TabOfPlayer(const TMPVBasePlayer* player) const
{
    // Testing the player in the loop condition keeps a null argument from matching a tab whose own
    // Player is still null.
    for (int i = 0; player && i < cxPageVideo->count(); ++i) {
        TTabSheet* sheet = TabAt(i);
        if (sheet && sheet->Data && sheet->Data->Player.get() == player)
            return sheet;
    }
    return nullptr;
}

void Tfrmzeltoplayer::OnStateNotice(std::uint64_t nId, TMPVPlayerState eState)
{
    // Told before the tab is looked up, so an id that belongs to no tab is passed on too.
    if (eState == mpsPlay)
        TLoginRefusals::Shared().Played(nId);
    if (TTabSheet* sheet = TabOfPlayer(nId))
        ApplyPlayerStateChanged(sheet->Data->Player.get(), eState);
}

void Tfrmzeltoplayer::OnErrorNotice(std::uint64_t nId, const QString& sPrefix, const QString& sMsg)
{
    // The login check sees each line first; a line it claims goes no further, so it is neither
    // reported to the connection nor shown as a file failure.
    if (TLoginRefusals::Shared().ErrorLine(nId, sPrefix, sMsg))
        return;
    // A closed tab's player has nothing left to retry.
    if (TTabSheet* sheet = TabOfPlayer(nId)) {
        if (RecordingErrorConsumed(sheet, sMsg))
            return;
        if (sheet->Data->Connection)
            sheet->Data->Connection->ReportError(sMsg);
        // Only a connection that is not live gets the failure text. A line without a recognised
        // reason gives an empty string, which ShowFileFailure ignores.
        if (sheet->Data->Connection && !sheet->Data->Connection->IsLive())
            ShowFileFailure(sheet, FileFailureReason(sMsg));
        // Keep this last: it may open the login prompt, and cancelling that closes the tab, after
        // which sheet must not be used.
        ApplyPlayerStateError(sheet->Data->Player.get(), sMsg);
    }
}

void Tfrmzeltoplayer::ShowFileFailure(TTabSheet* sheet, const QString& sReason)
{
    // The first line that names the cause wins; libmpv follows it with general ones.
    if (sReason.isEmpty() || !sheet->Data->FileFailure.isEmpty())
        return;
    const QString sText = tr("Файлът не може да бъде възпроизведен: %1").arg(sReason);
    // Stored before ShowConnectionText runs, because that reads it from here. Being non-empty, it
    // also shuts out the later lines.
    sheet->Data->FileFailure = sText;
    zelto::logFailure(zelto::lcPlayer(), sText);
    // It stays on the picture instead of libmpv's idle screen until the tab plays something else.
    sheet->Data->Player->ShowText(sText.toStdString(), kFileFailureShowMs);
    emit pictureTextShown(sText);
    if (sheet == ActiveTab())
        ShowConnectionText();
}

void Tfrmzeltoplayer::RefuseLogin(std::uint64_t nId)
{
    if (TTabSheet* sheet = TabOfPlayer(nId)) {
        // The connection is marked as refused before the prompt opens, since the prompt blocks
        // here and may end with the tab closed.
        if (sheet->Data->Connection)
            sheet->Data->Connection->RefuseLogin();
        LoginRefused(sheet);
    }
}

void Tfrmzeltoplayer::AddressFailed(const QString& sEndpoint, const QString& sMsg)
{
    // The search does not stop at the first match, as several tabs may be trying to reach the same
    // endpoint.
    for (int i = 0; i < cxPageVideo->count(); ++i) {
        TTabSheet* sheet = TabAt(i);
        if (sheet && sheet->Data && sheet->Data->Connection && sheet->Data->Connection->TriesToReach(sEndpoint)) {
            sheet->Data->Connection->ReportError(sMsg);
            TLoginRefusals::Shared().Explained(sheet->Data->PlayerId);
        }
    }
    // The four panes hear no lines of their players; FFmpeg's name the pane all the same.
    for (const auto& pane : m_cPaneConnections)
        if (pane.second && pane.second->TriesToReach(sEndpoint))
            pane.second->ReportError(sMsg);
}

void Tfrmzeltoplayer::ApplyPlayerStateChanged(TMPVBasePlayer* player, TMPVPlayerState eState)
{
    if (eState != mpsPlay || !player)
        return;
    player->ShowText(windowTitle().toStdString(), kCaptionShowMs);
    emit playerCaptionShown(windowTitle());
}

// Controls in line with the player --------------------------------------------------------------

void Tfrmzeltoplayer::TickAspectItem(const QString& sLabel)
{
    // Everything is unticked first, so a label that matches no item leaves the menu without a
    // tick.
    for (QAction* item : PopupAspectRatio->actions())
        item->setChecked(false);
    for (QAction* item : PopupAspectRatio->actions()) {
        if (withoutAmpersands(item->text()).compare(sLabel, Qt::CaseInsensitive) == 0) {
            item->setChecked(true);
            break;
        }
    }
    // The default item is ticked directly, whatever its menu text says.
    if (sLabel == zelto::UiTexts::ByDefault())
        A1->setChecked(true);
}

QString Tfrmzeltoplayer::AspectInForce(const TTabData* data)
{
    // The measured shape is what the default sets; it is no choice of the user's.
    return data->ChosenAspect.isEmpty() ? zelto::UiTexts::ByDefault() : data->ChosenAspect;
}

void Tfrmzeltoplayer::SyncUIWithPlayer()
{
    if (!cPlayer)
        return;
    const bool bPause = readBool(cPlayer, mpvname::kPause);
    SBPause->setChecked(bPause);
    SBPlay->setChecked(!bPause);

    SBVolume->setValue(static_cast<int>(readInt64(cPlayer, mpvname::kVolume)));
    const bool bMute = readBool(cPlayer, mpvname::kMute);
    SetMuteIcon(bMute);
    // While muted the slider ends at 0 whatever the player's volume is: with a volume of 70 it is
    // set to 70 and then to 0.
    if (bMute)
        SBVolume->setValue(0);

    const TTabData* data = GetTabData();
    // The tab's stored choice counts only if the current player is that tab's own; otherwise the
    // label comes from the aspect the player reports.
    TickAspectItem(
        data && data->Player.get() == cPlayer ? AspectInForce(data) : zelto::AspectLabel(readAspect(cPlayer)));

    double fZoom = 0;
    if (cPlayer->GetPropertyDouble(mpvname::kVideoZoom, fZoom, false) != 0)
        fZoom = 0;
    for (QAction* item : PopupZoom->actions())
        item->setChecked(false);
    // NaN has to be tested first: each comparison with it is false, so it would fall through to
    // the last branch and tick Zoom2. mpv's zoom is logarithmic, with 0 as the normal size, so
    // 0.0005 still ticks D1, 1 ticks Zoom1 and -1 ticks Zoom2.
    if (std::isnan(fZoom))
        EnterZoom1->setChecked(true);
    else if (std::fabs(fZoom) < 0.001)
        D1->setChecked(true);
    else if (fZoom > 0)
        Zoom1->setChecked(true);
    else
        Zoom2->setChecked(true);

    const QString sRotate = readString(cPlayer, mpvname::kVideoRotate);
    for (QAction* item : PopupRotate->actions())
        item->setChecked(false);
    const std::pair<const char*, QAction*> rotations[] = {
        {"0", NormalPosition1}, {"90", Rotate90clockwise1}, {"180", Rotate180clockwise1}, {"270", Rotate270clockwise1}};
    // The rotation is compared as text: "90" ticks Rotate90clockwise1, while an unlisted value or
    // a failed read ticks nothing.
    for (const auto& rotation : rotations)
        if (sRotate == QLatin1String(rotation.first))
            rotation.second->setChecked(true);
}

void Tfrmzeltoplayer::Timer1Timer()
{
    // The timer keeps running until playback has passed one second; the negated test also keeps
    // waiting if the position is NaN.
    if (!cPlayer || !(cPlayer->CurrentSeconds() > 1.0))
        return;
    if (readString(cPlayer, mpvname::kVideo) != QLatin1String("no")) {
        const QString sAspect = readAspect(cPlayer);
        const std::int64_t nWidth = readInt64(cPlayer, mpvname::kWidth);
        const std::int64_t nHeight = readInt64(cPlayer, mpvname::kHeight);
        TTabData* data = GetTabData();
        QString sLabel = sAspect;
        if (data) {
            // If either dimension is 0 or less, the aspect the player reports is stored instead of
            // one worked out from the size.
            data->DefaultAspect = (nWidth <= 0 || nHeight <= 0) ? sAspect : zelto::AspectRatioText(nWidth, nHeight);
            // The measured shape is only stored; the menu shows the user's choice, or the default
            // if there is none.
            sLabel = AspectInForce(data);
        }
        TickAspectItem(sLabel);
    }
    // One measurement is enough, and the timer stops even when the video track is switched off.
    Timer1->stop();
}

// Play, pause, stop ---------------------------------------------------------------------------------

void Tfrmzeltoplayer::ResumeIfPaused()
{
    if (cPlayer && readBool(cPlayer, mpvname::kPause)) {
        cPlayer->Resume();
        // Must follow Resume, because ShowConnectionText asks the player whether it is paused and
        // would otherwise still show the pause text.
        ShowConnectionText();
    }
}

bool Tfrmzeltoplayer::ActivePlayerPaused()
{
    return cPlayer && readBool(cPlayer, mpvname::kPause);
}

void Tfrmzeltoplayer::PauseOrResume()
{
    if (!cPlayer)
        return;
    if (!readBool(cPlayer, mpvname::kPause)) {
        SBPauseClick();
        return;
    }
    ResumeIfPaused();
    m_cPlayGroup->press(SBPlay);
}

void Tfrmzeltoplayer::SBPauseClick()
{
    if (!cPlayer)
        return;
    cPlayer->Pause();
    m_cPlayGroup->press(SBPause);
    ShowConnectionText();
    ShowOnPicture(tr("Пауза"), kPauseNoticeMs);
}

void Tfrmzeltoplayer::SBStopClick()
{
    // If closing is not agreed to, nothing has been touched yet and the tab plays on.
    if (!TabCloseAgreed(ActiveTab()))
        return;
    CloseActiveTab();
    // Counted after the close: with a tab left, the window is brought in line with it; with none
    // left, the controls are disabled and the caption reset.
    if (cxPageVideo->count() > 0) {
        LoadFile();
        SyncUIWithPlayer();
        SBPlay->setEnabled(true);
    } else {
        DisableAllUI();
        ResetCaption();
    }
}
