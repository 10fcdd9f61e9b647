// Playback tabs: one tab, one video panel and one player per playing address.
#include "mainwindow/frmzeltoplayer.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <thread>
#include <vector>

#include "catalogue/ui/cameralist.h"
#include "live/connectionstate.h"
#include "live/loginrefusals.h"
#include "live/recording.h"
#include "player/mpvbaseplayer.h"
#include "player/mpvnames.h"
#include "player/videooutputs.h"
#include "settings/logcategories.h"
#include "settings/urluserinfo.h"
#include "widgets/tabsheet.h"
#include "widgets/togglegroup.h"
#include "widgets/uitexts.h"
#include "widgets/videopanel.h"

namespace {

const double kEventWait = 0.5;

// Trailing blanks and control characters of a remembered address do not count in the look-up.
QString trimRight(const QString& sText)
{
    int nEnd = sText.size();
    while (nEnd > 0 && sText.at(nEnd - 1).unicode() <= ' ')
        --nEnd;
    return sText.left(nEnd);
}

void untickAll(QMenu* menu)
{
    for (QAction* item : menu->actions())
        item->setChecked(false);
}

} // namespace

TTabSheet* Tfrmzeltoplayer::TabAt(int nIndex) const
{
    return qobject_cast<TTabSheet*>(cxPageVideo->widget(nIndex));
}

TTabSheet* Tfrmzeltoplayer::ActiveTab() const
{
    return qobject_cast<TTabSheet*>(cxPageVideo->currentWidget());
}

void Tfrmzeltoplayer::ResetVideoMenus()
{
    untickAll(PopupAspectRatio);
    A1->setChecked(true);
    untickAll(PopupZoom);
    D1->setChecked(true);
    untickAll(PopupRotate);
    NormalPosition1->setChecked(true);
}

void Tfrmzeltoplayer::SetCaptionForPlay(const QString& url, const QString& Title)
{
    setWindowTitle(Title.isEmpty() ? zelto::UrlUserInfo(url).masked() : Title);
}

void Tfrmzeltoplayer::ResetCaption()
{
    setWindowTitle(zelto::UiTexts::ProgramName());
}

TTabSheet* Tfrmzeltoplayer::FindTabByUrl(const QString& url) const
{
    for (int i = cxPageVideo->count() - 1; i >= 0; --i) {
        TTabSheet* sheet = TabAt(i);
        if (sheet && trimRight(sheet->RememberedUrl) == url)
            return sheet;
    }
    return nullptr;
}

void Tfrmzeltoplayer::PlayFile(const QString& url, const QString& Title)
{
    ResetVideoMenus();
    SetCaptionForPlay(url, Title);
    if (TTabSheet* existing = FindTabByUrl(url)) {
        cxPageVideo->setCurrentWidget(existing);
        LoadFile();
        RetryConnectionNow(existing);
        return;
    }
    // Before the catalogue is open the camera's name is not known yet: the history waits for it.
    if (m_bPlayingFirst)
        m_yPlayedFirst.append(url);
    else
        RecordPlay(url, Title);
    if (SingleTab && GetPlayerFromActiveTab()) {
        ReuseActiveTab(url, Title);
        return;
    }
    CreateTab(url, Title);
}

void Tfrmzeltoplayer::StartPlaybackControls()
{
    Timer1->start();
    m_cPlayGroup->press(SBPlay);
    SetMuteIcon(false);
    SBVolume->setValue(100);
}

void Tfrmzeltoplayer::ReuseActiveTab(const QString& url, const QString& Title)
{
    TTabSheet* sheet = ActiveTab();
    cxPageVideo->setTabText(cxPageVideo->currentIndex(), Title);
    sheet->RememberedUrl = url;
    TTabData* data = sheet->Data.get();
    data->Filename = url;
    data->Title = Title;
    data->FileFailure.clear();
    TMPVBasePlayer* player = data->Player.get();
    if (HardwareDecoding != QLatin1String("no"))
        player->SetHardwareDecoding(HardwareDecoding.toStdString());
    ConnectPlayerCallbacks(player, data->PlayerId, false);
    data->Connection->Open(url);
    UpdatePtz();
    StartPlaybackControls();
    if (cPlayer)
        cPlayer->Mute(false);
    DisableEnableControls(true);
    LoadFile();
}

void Tfrmzeltoplayer::CreateTab(const QString& url, const QString& Title)
{
    auto* sheet = new TTabSheet(TabSerial, url);
    {
        // The page is not the active one yet and has no data: nothing to report on its arrival.
        const QSignalBlocker quiet(cxPageVideo);
        cxPageVideo->addTab(sheet, Title);
    }
    sheet->Data = std::make_unique<TTabData>(url, Title);
    TTabData* data = sheet->Data.get();
    TVideoPanel* panel = sheet->VideoPanel();
    // A click on the picture takes the keys away from the search box, so Space pauses again.
    panel->setFocusPolicy(Qt::ClickFocus);
    connect(panel, &TVideoPanel::doubleClicked, this, &Tfrmzeltoplayer::PVideoDblClick);
    connect(panel, &TVideoPanel::mouseMoved, this, [this, panel](int nX, int nY) { FSBarMouseMove(panel, nX, nY); });

    data->Player = std::make_unique<TMPVBasePlayer>();
    data->PlayerId = TLoginRefusals::NewPlayerId();
    TMPVBasePlayer* player = data->Player.get();
    data->Connection = std::make_unique<TConnectionState>(player);
    data->Recording = std::make_unique<TRecording>(player, RecordSegmentSeconds);
    WatchRecording(data->Recording.get(), player);
    player->InitPlayer(panel->windowHandleText().toStdString(), "", "", "", false, kEventWait, nullptr, nullptr);
    static const bool s_bOutputLogged = [] {
        qCInfo(zelto::lcPlayer).noquote() << QString::fromStdString(TVideoOutputs::Reason());
        return true;
    }();
    (void)s_bOutputLogged;
    if (HardwareDecoding != QLatin1String("no"))
        player->SetHardwareDecoding(HardwareDecoding.toStdString());
    ConnectPlayerCallbacks(player, data->PlayerId, true);
    WatchConnection(sheet);
    data->Connection->Open(url);

    StartPlaybackControls();
    DisableEnableControls(true);
    cxPageVideo->setCurrentIndex(cxPageVideo->count() - 1);
    LoadFile();
    UpdatePtz();
    ++TabSerial;
    if (!FSBar)
        CreateFSBar();
}

TTabData* Tfrmzeltoplayer::GetTabData()
{
    if (cxPageVideo->count() == 0)
        return nullptr;
    TTabSheet* sheet = ActiveTab();
    return sheet ? sheet->Data.get() : nullptr;
}

TMPVBasePlayer* Tfrmzeltoplayer::GetPlayerFromActiveTab()
{
    TTabData* data = GetTabData();
    return data ? data->Player.get() : nullptr;
}

void Tfrmzeltoplayer::LoadFile()
{
    TTabSheet* sheet = ActiveTab();
    if (!sheet)
        return;
    cPlayer = sheet->Data ? sheet->Data->Player.get() : nullptr;
    ShowConnectionText();
    ShowRecordingTime();
    DecodeShownTabOnly();
}

void Tfrmzeltoplayer::CloseActiveTab()
{
    TTabSheet* sheet = ActiveTab();
    if (!sheet)
        return;
    if (cPlayer && sheet->Data && cPlayer == sheet->Data->Player.get())
        cPlayer = nullptr; // never left pointing at a freed player, not even for a moment
    sheet->FreeData();
    {
        const QSignalBlocker quiet(cxPageVideo);
        cxPageVideo->removeTab(cxPageVideo->indexOf(sheet));
    }
    delete sheet;
    if (cxPageVideo->count() == 0)
        DisableAllUI();
    else if (cxPageVideo->currentIndex() != 0)
        cxPageVideo->setCurrentIndex(0);
    else if (!cxPageVideo->signalsBlocked())
        cxPageVideoChange(); // the tab control moved to index 0 unannounced while the old tab went
    cPlayer = nullptr;
}

QList<TTabSheet*> Tfrmzeltoplayer::AllTabs() const
{
    QList<TTabSheet*> ySheets;
    for (int i = 0; i < cxPageVideo->count(); ++i)
        if (TTabSheet* sheet = TabAt(i))
            ySheets << sheet;
    return ySheets;
}

bool Tfrmzeltoplayer::CloseAgreed(const QList<TTabSheet*>& ySheets, const QString& sQuestion)
{
    // After a termination signal nobody answers: the recordings end and their files are finished.
    if (m_bUnattended)
        return true;
    const bool bRecording = std::any_of(ySheets.begin(), ySheets.end(), [](const TTabSheet* sheet) {
        return sheet && sheet->Data && sheet->Data->Recording && sheet->Data->Recording->IsRecording();
    });
    return !bRecording ||
        QMessageBox::question(this, windowTitle(), sQuestion, QMessageBox::Ok | QMessageBox::Cancel,
            QMessageBox::Cancel) == QMessageBox::Ok;
}

bool Tfrmzeltoplayer::TabCloseAgreed(TTabSheet* sheet)
{
    return CloseAgreed({sheet}, tr("Този таб записва. Да се спре ли записът и да се затвори табът?"));
}

void Tfrmzeltoplayer::CloseTab(QWidget* Tab)
{
    if (!Tab)
        return;
    cxPageVideo->setCurrentWidget(Tab);
    CloseActiveTab();
}

void Tfrmzeltoplayer::C1Click()
{
    if (!TabCloseAgreed(ActiveTab()))
        return;
    CloseTab(cxPageVideo->currentWidget());
    if (cxPageVideo->count() > 0) {
        cPlayer = GetPlayerFromActiveTab();
        LoadFile();
        SyncUIWithPlayer();
    } else {
        DisableAllUI();
        ResetCaption();
    }
}

void Tfrmzeltoplayer::FreeAllTabPlayers()
{
    // Stop every stream first, so no decoder keeps the processor busy while the others shut down;
    // then free the players side by side. Each waits for its own event thread and libmpv core, and
    // all of them are gone before any tab (and so any native window they draw into) goes.
    std::vector<std::unique_ptr<TMPVBasePlayer>> players;
    for (int i = 0; i < cxPageVideo->count(); ++i) {
        TTabSheet* sheet = TabAt(i);
        if (!sheet || !sheet->Data || !sheet->Data->Player)
            continue;
        sheet->Data->Connection.reset(); // it watches the player that goes now
        sheet->Data->Recording.reset();
        sheet->Data->Player->Stop();
        players.push_back(std::move(sheet->Data->Player));
    }
    cPlayer = nullptr;
    std::vector<std::thread> freeing;
    freeing.reserve(players.size());
    for (std::unique_ptr<TMPVBasePlayer>& player : players)
        freeing.emplace_back([owned = std::move(player)]() mutable { owned.reset(); });
    for (std::thread& thread : freeing)
        thread.join();
}

void Tfrmzeltoplayer::Close1Click()
{
    FreeAllTabPlayers();
    {
        // Every tab goes: switching through them on the way only to sync the controls is wasted work.
        const QSignalBlocker quiet(cxPageVideo);
        for (int i = cxPageVideo->count() - 1; i >= 0; --i)
            CloseTab(cxPageVideo->widget(i));
    }
    DisableAllUI();
    ResetCaption();
    cPlayer = nullptr;
}

void Tfrmzeltoplayer::c2Click()
{
    QWidget* keep = cxPageVideo->currentWidget();
    QList<TTabSheet*> yOthers = AllTabs();
    yOthers.removeAll(keep);
    if (!CloseAgreed(
            yOthers, tr("Някой от другите табове записва. Да се спрат ли записите и да се затворят табовете?")))
        return;
    for (int i = cxPageVideo->count() - 1; i >= 0; --i) {
        QWidget* page = cxPageVideo->widget(i);
        if (page != keep)
            CloseTab(page);
    }
    if (keep)
        cxPageVideo->setCurrentWidget(keep);
    cPlayer = GetPlayerFromActiveTab();
    LoadFile();
    SyncUIWithPlayer();
}

void Tfrmzeltoplayer::cxPageVideoCanCloseEx(int ATabIndex, bool& ACanClose)
{
    TTabSheet* sheet = TabAt(ATabIndex);
    if (!TabCloseAgreed(sheet)) {
        ACanClose = false;
        return;
    }
    if (sheet && sheet->Data) {
        if (cPlayer == sheet->Data->Player.get())
            cPlayer = nullptr;
        sheet->FreeData();
    }
    cPlayer = nullptr;
    cPlayer = GetPlayerFromActiveTab();
    LoadFile();
    SyncUIWithPlayer();
    ACanClose = true;
}

void Tfrmzeltoplayer::cxPageVideoChange()
{
    if (cxPageVideo->count() > 0) {
        LoadFile();
        if (TTabData* data = GetTabData())
            SetCaptionForPlay(data->Filename, data->Title);
        SyncUIWithPlayer();
        UpdatePtz();
    } else {
        cPlayer = nullptr;
        DisableAllUI();
        ResetCaption();
    }
    ShowConnectionText();
    DecodeShownTabOnly();
    if (m_cCameraList)
        m_cCameraList->SelectCurrentRowOnly(); // rows played together no longer all look like the shown one
}
