#include "catalogue/ui/frmwall.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMetaObject>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>

#include "catalogue/cameramodel.h"
#include "catalogue/streamaddress.h"
#include "catalogue/ui/cataloguehost.h"
#include "live/connectionstate.h"
#include "live/loginrefusals.h"
#include "player/mpvbaseplayer.h"
#include "player/mpvnames.h"
#include "settings/datapaths.h"
#include "settings/logcategories.h"
#include "widgets/screenfit.h"
#include "widgets/videopanel.h"
#include "widgets/windowmanager.h"
#include "windows/frmuserpass.h"

using zelto::EWallLayout;
using zelto::EWallStream;
using zelto::TBookmark;
using zelto::WallLayouts;

namespace {

const int kMaxPanes = 16;
const int kFrame = 3; // the selected pane's frame, and the wall's edge around the panes
const int kSwitchWaitMs = 10000;
const int kNoteMs = 8000;
const int kStreamCheckMs = 300;
const double kEventWait = 0.5;
// A pane's panel, its native window and its player's thread take some milliseconds each to make.
const int kStreamsOpenedPerTurn = 4;
// The least size of a wall: a stored one-pixel place still leaves the panes of 2x2 a picture and a name.
const QSize kLeastSize(320, 180);
// Farther than any screen reaches: a stored place beyond it is no place, and sums of it do not overflow.
const int kFar = 1 << 20;

// The first row with the name wins when several share it; -1 when there is none.
int indexOfName(const zelto::TCameraQuery& query, const QString& sName)
{
    for (int i = 0; i < query.recordCount(); ++i)
        if (query.record(i).NAME == sName)
            return i;
    return -1;
}

} // namespace

const char* const TfrmWall::kCamerasMime = zelto::kCamerasMime;
// Kept apart from the camera format so that a drop can tell a pane being moved from cameras coming
// off the list.
const char* const TfrmWall::kPaneMime = "application/x-zelto-wall-pane";

// A player being made off the UI thread for one stream of a pane. Whoever holds the player owns it:
// its thread until it is handed over, then the pane; an abandoned one is destroyed by its thread.
struct TWallPlayerStart {
    // The same id as the stream's; OnPlayerStarted and AbandonStart match the two by it, so no
    // pointer to the stream is kept here.
    std::uint64_t Id = 0;
    TVideoPanel* Panel = nullptr; // touched on the UI thread only
    std::thread Thread;
    std::mutex Lock;
    bool Abandoned = false;                // under Lock
    std::unique_ptr<TMPVBasePlayer> Ready; // under Lock: made, not yet handed over
};

// A pane ------------------------------------------------------------------------------------------

TWallPane::TWallPane(TfrmWall* wall, int nIndex) : QFrame(wall), m_cWall(wall), m_nIndex(nIndex)
{
    setObjectName(QStringLiteral("Pane%1").arg(nIndex + 1));
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    m_cSwitchTimeout.setSingleShot(true);
    m_cSwitchTimeout.setInterval(kSwitchWaitMs);
    connect(&m_cSwitchTimeout, &QTimer::timeout, this, &TWallPane::GiveUpSwitch);
    m_cNoteTimer.setSingleShot(true);
    m_cNoteTimer.setInterval(kNoteMs);
    connect(&m_cNoteTimer, &QTimer::timeout, this, [this] {
        m_sNote.clear();
        ShowText();
    });
}

// When the wall deletes its child panes, ~TfrmWall has already emptied both streams, so these
// calls return at once and do not reach members of the wall that are gone.
TWallPane::~TWallPane()
{
    FreeStream(m_cComing);
    FreeStream(m_cShown);
}

// Answers Main for a pane that shows nothing, so the result alone does not prove that a stream is
// open.
EWallStream TWallPane::ShownStream() const
{
    return m_cShown ? m_cShown->Stream : EWallStream::Main;
}

// False also while the player is still starting, since the connection is only made in Adopt.
bool TWallPane::IsPlaying() const
{
    return m_cShown && m_cShown->Connection && m_cShown->Connection->State() == TConnectionState::csPlaying;
}

// Refreshes the cached name whenever the row can be found. The handler of rowRemoved counts on the
// cache: the row is gone by then, and the last known name is what SetMissing strikes out.
QString TWallPane::CameraName() const
{
    if (IsMissing())
        return m_sMissingName;
    const zelto::TCameraQuery& query = m_cWall->Query();
    const int nIndex = m_nCamera ? query.indexOfBookmark(m_nCamera) : -1;
    // While the catalogue reads its rows again, the pane keeps the name it had.
    if (nIndex >= 0)
        m_sCameraName = query.record(nIndex).NAME;
    else if (!m_nCamera)
        m_sCameraName.clear();
    return m_sCameraName;
}

void TWallPane::SetCamera(TBookmark nCamera)
{
    if (nCamera == m_nCamera && !IsMissing())
        return;
    Clear();
    m_nCamera = nCamera;
    m_cWall->ApplyStreamsSoon();
    ShowText();
}

// Clear comes first because it wipes the missing name too. It also zeroes the bookmark, so
// ApplyStream opens nothing for this pane.
void TWallPane::SetMissing(const QString& sName)
{
    Clear();
    m_sMissingName = sName;
    ShowText();
}

// The typed login goes with the camera: kept, it would be put into the address of the next one
// placed here.
void TWallPane::Clear()
{
    m_cSwitchTimeout.stop();
    FreeStream(m_cComing);
    FreeStream(m_cShown);
    m_nCamera = 0;
    m_sMissingName.clear();
    m_sUser.clear();
    m_sPassword.clear();
    m_sNote.clear();
    ShowText();
    update();
}

bool TWallPane::ApplyStream()
{
    if (!m_nCamera || IsMissing() || !isVisibleTo(m_cWall) || m_bAsking)
        return false;
    if (m_cWall->Query().indexOfBookmark(m_nCamera) < 0)
        return false;
    const EWallStream eWant = m_cWall->StreamFor(this);
    if (!m_cShown || !IsPlaying()) {
        // Nothing worth keeping on screen: the new stream goes straight in.
        if (m_cShown && m_cShown->Stream == eWant)
            return false;
        m_cSwitchTimeout.stop();
        FreeStream(m_cComing);
        FreeStream(m_cShown);
        m_cShown = OpenStream(eWant);
        ShowText();
        return true;
    }
    if (m_cShown->Stream == eWant) {
        m_cSwitchTimeout.stop();
        FreeStream(m_cComing);
        return false;
    }
    if (m_cComing && m_cComing->Stream == eWant)
        return false;
    FreeStream(m_cComing);
    // Behind the shown picture until it has one of its own.
    m_cComing = OpenStream(eWant);
    m_cSwitchTimeout.start();
    return true;
}

std::unique_ptr<TWallPane::TStream> TWallPane::OpenStream(EWallStream eStream)
{
    const zelto::TCameraQuery& query = m_cWall->Query();
    const zelto::CameraRecord& row = query.record(query.indexOfBookmark(m_nCamera));
    QString sUrl = eStream == EWallStream::Sub ? zelto::PlaySubStream(row) : zelto::PlayRow(row);
    if (!m_sUser.isEmpty())
        sUrl = zelto::AddCredentialsToURL(sUrl, m_sUser, m_sPassword);

    auto stream = std::make_unique<TStream>();
    stream->Stream = eStream;
    stream->Url = sUrl;
    stream->Panel = new TVideoPanel(this);
    stream->Panel->LeaveToPlayer();
    stream->Panel->setGeometry(rect().adjusted(kFrame, kFrame, -kFrame, -kFrame));
    // A stream coming in for the shown one goes behind it: the player fills its window black at once.
    // Qt orders its widgets, but restacks no native window for stackUnder, nor for raise on the widget
    // already on top of its siblings: the shown one's native window is raised itself.
    if (m_cShown)
        stream->Panel->stackUnder(m_cShown->Panel);
    stream->Panel->show();
    if (QWindow* shown = m_cShown ? m_cShown->Panel->windowHandle() : nullptr)
        shown->raise();
    stream->Id = TLoginRefusals::NewPlayerId();
    m_cWall->StartPlayer(*stream);
    return stream;
}

// Ends the start: from here on the pane owns the player. Errors that came early are replayed only
// once the connection watches the address, and the hidden state set meanwhile is passed on. The
// signal may capture the bare stream pointer because the stream owns the connection and takes it
// along. After OnRefused the stream may be freed, since AskLogin frees both, so nothing may use it
// after that call.
void TWallPane::Adopt(TStream* stream, std::unique_ptr<TMPVBasePlayer> started)
{
    stream->Player = std::move(started);
    stream->Connection = std::make_unique<TConnectionState>(stream->Player.get());
    connect(stream->Connection.get(), &TConnectionState::textChanged, this, [this, stream] { OnStreamState(stream); });
    stream->Connection->Watch(stream->Url);
    for (const QString& sText : std::exchange(stream->EarlyErrors, {}))
        stream->Connection->ReportError(sText);
    stream->Connection->SetHidden(stream->Hidden);
    // A coming stream stays muted and untold here; SwapIn gives it the pane's sound and text when
    // it becomes the shown one.
    if (stream == m_cShown.get()) {
        // Players start muted; the selected pane is heard.
        if (!m_bMuted)
            SetMuted(false);
        ShowText();
    }
    // Last: it may ask for the login.
    if (stream->RefusedEarly)
        m_cWall->OnRefused(stream->Id);
}

// Remembered in the stream as well, because a layout change can come before there is a connection;
// Adopt then applies it.
void TWallPane::SetHidden(TStream* stream, bool bHidden)
{
    stream->Hidden = bHidden;
    if (stream->Connection)
        stream->Connection->SetHidden(bHidden);
}

// Leaves the pointer null and accepts a null one. The connection was built on the player and goes
// first; the panel goes last, as the player draws into it. For a stream still starting, the panel
// is only hidden: OnPlayerStarted deletes it after the thread is done with the player.
void TWallPane::FreeStream(std::unique_ptr<TStream>& stream)
{
    if (!stream)
        return;
    if (!stream->Player) {
        // Still starting: its thread destroys the player, and its panel goes after it.
        stream->Panel->hide();
        m_cWall->AbandonStart(stream->Id);
        stream.reset();
        return;
    }
    stream->Connection.reset();
    stream->Player->Stop();
    stream->Player.reset();
    delete stream->Panel;
    stream.reset();
}

// Null once the stream has been freed, which is how a late notice for it comes to nothing.
TWallPane::TStream* TWallPane::StreamOfId(std::uint64_t nId)
{
    for (TStream* stream : {m_cShown.get(), m_cComing.get()})
        if (stream && stream->Id == nId)
            return stream;
    return nullptr;
}

// Handles each change of a stream's connection. The first frame of the coming stream swaps it in,
// that of the shown one is announced, and the corner text follows the shown stream only.
void TWallPane::OnStreamState(TStream* stream)
{
    const TConnectionState::EState eState = stream->Connection->State();
    // Read by the progress callback set in Listen. It is true only while connecting, so a playing
    // stream does not fill the UI thread's queue with a notice for each step of progress.
    stream->AwaitingPicture->store(eState == TConnectionState::csConnecting);
    // A stream that connects again has a new first frame, and it is announced again.
    if (eState == TConnectionState::csConnecting)
        stream->FirstFrame = false;
    if (eState == TConnectionState::csPlaying && !stream->FirstFrame) {
        stream->FirstFrame = true;
        if (stream == m_cComing.get()) {
            SwapIn();
            return;
        }
        emit m_cWall->paneFirstFrame(m_nIndex);
    }
    // Freeing it here would destroy the connection in the middle of its own signal; the zero timer
    // runs after that signal has returned.
    if (stream == m_cComing.get() && eState == TConnectionState::csLoginRefused) {
        // The shown stream goes on; the new one is given up at once, once its connection has
        // finished telling of it.
        QTimer::singleShot(0, this, &TWallPane::GiveUpSwitch);
        return;
    }
    if (stream == m_cShown.get())
        ShowText();
}

// The new panel is raised before the old stream is freed, so there is a picture on screen
// throughout. The pane's pointers are set before the freeing too, and the new player, muted since
// its start, gets the pane's sound setting.
void TWallPane::SwapIn()
{
    m_cSwitchTimeout.stop();
    m_cComing->Panel->raise();
    std::unique_ptr<TStream> old = std::move(m_cShown);
    m_cShown = std::move(m_cComing);
    FreeStream(old);
    SetMuted(m_bMuted);
    ShowText();
    emit m_cWall->paneFirstFrame(m_nIndex);
}

// Reached when the wait runs out and after a refused login; whichever comes second finds no coming
// stream and returns. The shown stream is untouched. The next ApplyStream may try the same stream
// again, since nothing here records that it failed.
void TWallPane::GiveUpSwitch()
{
    if (!m_cComing)
        return;
    const EWallStream eFailed = m_cComing->Stream;
    FreeStream(m_cComing);
    m_sNote = eFailed == EWallStream::Sub ? tr("Подпотокът не показа картина до 10 с: остава основният")
                                          : tr("Основният поток не показа картина до 10 с: остава подпотокът");
    m_cNoteTimer.start();
    ShowText();
}

// Joins name and state as "Gate — state" and puts a note on a second line. A state without a name
// is left out.
void TWallPane::ShowText()
{
    const QString sName = CameraName();
    QString sState;
    // With no connection yet the player is still starting, and the text for that is taken from the
    // connection's own translations.
    if (m_cShown)
        sState = m_cShown->Connection ? m_cShown->Connection->Text() : TConnectionState::tr("Свързване…");
    QString sText = sState.isEmpty() || sName.isEmpty() ? sName : QStringLiteral("%1 — %2").arg(sName, sState);
    if (!m_sNote.isEmpty())
        sText += QLatin1Char('\n') + m_sNote;
    // Sent even when the text has not changed: after a swap or a new start the player is another
    // one and has never been given it. The signal and the repaint below do wait for a change.
    if (m_cShown && m_cShown->Player)
        m_cShown->Player->ShowCornerText(sText.toStdString(), TMPVBasePlayer::kUnwaited);
    if (sText == m_sText)
        return;
    m_sText = sText;
    update();
    emit m_cWall->paneTextShown(m_nIndex, sText);
}

void TWallPane::SetSelected(bool bSelected)
{
    if (bSelected == m_bSelected)
        return;
    m_bSelected = bSelected;
    update();
}

// Remembered even without a player, so that Adopt and SwapIn can apply it to one that comes later.
// A coming player is not touched and stays muted.
void TWallPane::SetMuted(bool bMuted)
{
    m_bMuted = bMuted;
    if (m_cShown && m_cShown->Player)
        m_cShown->Player->SetPropertyBool(mpvname::kMute, bMuted, TMPVBasePlayer::kUnwaited);
}

// The handled events return true and so do not travel on to the wall, where a double-click would
// switch full screen and a right-click would open the menu without a pane.
bool TWallPane::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_cWall->Select(m_nIndex);
        // A negative point means that no drag can start from this press.
        m_cPressAt = mouse->button() == Qt::LeftButton ? mouse->position().toPoint() : QPoint(-1, -1);
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton) || m_cPressAt.x() < 0 || !m_nCamera ||
            (mouse->position().toPoint() - m_cPressAt).manhattanLength() < QApplication::startDragDistance())
            return true;
        // Cleared before exec, which runs its own event loop: moves that arrive during or after
        // the drag cannot start a second one.
        m_cPressAt = QPoint(-1, -1);
        auto* drag = new QDrag(this);
        drag->setMimeData(m_cWall->PaneDragData(m_nIndex));
        drag->exec(Qt::MoveAction);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // On the enlarged pane the second double-click passes -1, which brings the layout back.
        m_cWall->Enlarge(m_cWall->Enlarged() == m_nIndex ? -1 : m_nIndex);
        return true;
    case QEvent::ContextMenu:
        m_cWall->ShowMenu(m_nIndex, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default:
        return QFrame::event(event);
    }
}

void TWallPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_bSelected) {
        // The pen is 6 wide and centred on the widget's edge, so about 3 of it falls inside: the
        // strip that the panel, inset by kFrame, leaves free.
        painter.setPen(QPen(palette().color(QPalette::Highlight), kFrame * 2));
        painter.drawRect(rect());
    }
    // The panel covers the middle as soon as there is a stream, also while that is starting; the
    // hint is for a pane without one.
    if (m_cShown)
        return;
    QFont font = painter.font();
    font.setStrikeOut(IsMissing());
    painter.setFont(font);
    painter.setPen(IsMissing() ? Qt::gray : Qt::darkGray);
    painter.drawText(
        rect(), Qt::AlignCenter | Qt::TextWordWrap, IsMissing() ? m_sMissingName : tr("Пуснете камера тук от списъка"));
}

void TWallPane::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    for (TStream* stream : {m_cShown.get(), m_cComing.get()})
        if (stream)
            stream->Panel->setGeometry(rect().adjusted(kFrame, kFrame, -kFrame, -kFrame));
}

void TWallPane::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(QLatin1String(TfrmWall::kCamerasMime)) || data->hasFormat(QLatin1String(TfrmWall::kPaneMime)))
        event->acceptProposedAction();
}

// A pane dropped within its own wall trades places with this one. From another wall only its
// camera is taken, and the pane there stays as it was.
void TWallPane::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(QLatin1String(TfrmWall::kPaneMime))) {
        QDataStream in(data->data(QLatin1String(TfrmWall::kPaneMime)));
        quintptr nWall = 0;
        int nPane = -1;
        TBookmark nCamera = 0;
        in >> nWall >> nPane >> nCamera;
        // The address says which wall the drag came from; it is compared and not followed. The
        // values are read in the order PaneDragData wrote them.
        if (nWall == reinterpret_cast<quintptr>(m_cWall))
            m_cWall->SwapPanes(nPane, m_nIndex);
        else if (nCamera)
            m_cWall->PlaceCameras({nCamera}, m_nIndex);
    } else {
        // Several cameras fill the panes from this one on: three dropped on pane 2 go to 2, 3 and
        // 4.
        m_cWall->PlaceCameras(zelto::DecodeCameras(data->data(QLatin1String(TfrmWall::kCamerasMime))), m_nIndex);
    }
    event->acceptProposedAction();
}

// The wall ----------------------------------------------------------------------------------------

TfrmWall::TfrmWall(TCatalogueHost* owner, EWallLayout eLayout)
    : QWidget(owner ? owner->HostWindow() : nullptr, Qt::Window), m_cOwner(owner), m_eLayout(eLayout)
{
    setObjectName(QStringLiteral("frmWall"));
    setWindowTitle(tr("Стена"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette black = palette();
    black.setColor(QPalette::Window, QColor(24, 24, 24));
    setPalette(black);
    setAutoFillBackground(true);
    for (int i = 0; i < kMaxPanes; ++i)
        m_yPanes.append(new TWallPane(this, i));
    m_cStreamCheck.setSingleShot(true);
    m_cStreamCheck.setInterval(kStreamCheckMs);
    connect(&m_cStreamCheck, &QTimer::timeout, this, &TfrmWall::ApplySomeStreams);
    m_cNextStreams.setSingleShot(true);
    m_cNextStreams.setInterval(0);
    connect(&m_cNextStreams, &QTimer::timeout, this, &TfrmWall::ApplySomeStreams);
    connect(&TLoginRefusals::Shared(), &TLoginRefusals::refused, this, &TfrmWall::OnRefused);
    connect(&TLoginRefusals::Shared(), &TLoginRefusals::addressFailed, this, &TfrmWall::OnAddressFailed);
    zelto::TCameraQuery& query = Query();
    connect(&query, &zelto::TCameraQuery::rowChanged, this, &TfrmWall::RefreshNames);
    connect(&query, &zelto::TCameraQuery::rowRemoved, this, [this] {
        // A camera deleted from the catalogue leaves its pane empty, its name struck out.
        for (TWallPane* pane : m_yPanes)
            if (pane->Camera() && Query().indexOfBookmark(pane->Camera()) < 0)
                pane->SetMissing(pane->CameraName());
    });
    connect(&query, &zelto::TCameraQuery::reset, this, &TfrmWall::RefreshNames);
    connect(&query, &zelto::TCameraQuery::refreshed, this, &TfrmWall::RefreshNames);
    setMinimumSize(kLeastSize);
    resize(1280, 720);
    // Wholly on its screen, the frame and the close button too, wherever it was put.
    new TScreenFit(this, TScreenFit::EAnchor::Own);
    Select(0);
    LayOut();
}

// Ends the players in parallel, so that closing takes about as long as the slowest one and not the
// sum of all. Each thread, ending or starting, is joined before the members and the child panels
// go, because the starting ones use the wall and the players draw into the panels.
TfrmWall::~TfrmWall()
{
    // The players go before the panes' panels they draw into, side by side: each takes a while to end.
    std::vector<std::unique_ptr<TMPVBasePlayer>> yPlayers;
    for (TWallPane* pane : m_yPanes)
        for (std::unique_ptr<TWallPane::TStream>* stream : {&pane->m_cComing, &pane->m_cShown}) {
            if (*stream && (*stream)->Player) {
                (*stream)->Connection.reset();
                yPlayers.push_back(std::move((*stream)->Player));
            }
            // With its player moved out, the stream looks to FreeStream like one still starting:
            // its panel is hidden but not deleted. It stays a child of the pane and so outlives
            // the threads that end the players.
            pane->FreeStream(*stream);
        }
    std::vector<std::thread> yEnds;
    for (std::unique_ptr<TMPVBasePlayer>& player : yPlayers)
        yEnds.emplace_back([ended = std::move(player)]() mutable { ended.reset(); });
    // Players still starting are abandoned by now: their threads destroy them.
    for (const std::shared_ptr<TWallPlayerStart>& start : m_yStarts)
        start->Thread.join();
    for (std::thread& end : yEnds)
        end.join();
    // Made before they were abandoned, their hand-over not yet taken.
    m_yStarts.clear();
}

// The callbacks may run on a thread of the player, so they take only the id and copies of the text
// along and leave the rest to PostNotice. They are set before the file is opened, so that nothing
// said while opening is lost.
void TfrmWall::Listen(TMPVBasePlayer* player, std::uint64_t nId, std::shared_ptr<std::atomic<bool>> bAwaiting)
{
    player->OnStateChged([this, nId](TMPVBasePlayer* cSender, TMPVPlayerState eState) {
        if (cSender && eState == mpsPlay)
            PostNotice([nId] { TLoginRefusals::Shared().Played(nId); });
    });
    player->OnErrorMessage(
        [this, nId](TMPVBasePlayer*, const std::string& sPrefix, std::int32_t, const std::string& sMsg) {
            const QString sFrom = QString::fromStdString(sPrefix);
            const QString sText = QString::fromStdString(sMsg);
            PostNotice([this, nId, sFrom, sText] {
                // A line that the shared refusals take as theirs is not reported to the connection
                // as well.
                if (TLoginRefusals::Shared().ErrorLine(nId, sFrom, sText))
                    return;
                for (TWallPane* pane : m_yPanes)
                    if (TWallPane::TStream* found = pane->StreamOfId(nId)) {
                        // Before the hand-over there is no connection to tell; the texts wait in
                        // the stream until Adopt replays them in order.
                        if (found->Connection)
                            found->Connection->ReportError(sText);
                        else
                            found->EarlyErrors << sText;
                    }
            });
        });
    // The first frame swaps a coming stream in: it is not left to the connection's next poll.
    player->OnProgress([this, nId, bAwaiting = std::move(bAwaiting)](TMPVBasePlayer*, double, double) {
        // Tested here, off the UI thread, to spare a posted notice. The flag is shared, so it can
        // still be read after the stream has been freed.
        if (bAwaiting->load())
            PostNotice([this, nId] {
                for (TWallPane* pane : m_yPanes)
                    if (TWallPane::TStream* found = pane->StreamOfId(nId); found && found->Connection)
                        found->Connection->PictureMoved();
            });
    });
}

void TfrmWall::StartPlayer(const TWallPane::TStream& stream)
{
    auto start = std::make_shared<TWallPlayerStart>();
    start->Id = stream.Id;
    start->Panel = stream.Panel;
    const std::string sWindow = stream.Panel->windowHandleText().toStdString();
    const std::string sUrl = stream.Url.toStdString();
    std::shared_ptr<std::atomic<bool>> bAwaiting = stream.AwaitingPicture;
    TWallPlayerStart* raw = start.get();
    // libmpv's creation and start take a good part of a second each under load; the panes' players
    // start side by side, and the UI thread only takes them over. The wall joins the thread before
    // it goes, so `this` and `raw` outlive it.
    start->Thread = std::thread([this, raw, sWindow, sUrl, bAwaiting] {
        auto player = std::make_unique<TMPVBasePlayer>();
        // No on-screen controls: a pane gives libmpv no mouse, so they could never show, yet their
        // script would run in every pane.
        player->InitPlayer(sWindow, "", "", "", true, kEventWait, nullptr, nullptr);
        player->Mute(true);
        // What the player tells before it is handed over waits for its stream on the UI thread.
        Listen(player.get(), raw->Id, bAwaiting);
        bool bWanted = false;
        {
            std::lock_guard<std::mutex> guard(raw->Lock);
            bWanted = !raw->Abandoned;
        }
        if (bWanted)
            player->OpenFile(sUrl, true);
        {
            std::lock_guard<std::mutex> guard(raw->Lock);
            if (!raw->Abandoned)
                raw->Ready = std::move(player);
        }
        // An abandoned one ends here, its panel still there to draw into.
        player.reset();
        const std::uint64_t nStarted = raw->Id;
        m_cNotices.Post([this, nStarted] { OnPlayerStarted(nStarted); });
    });
    m_yStarts.push_back(std::move(start));
}

// Takes over from the starting thread, also when the start was abandoned: the panel that
// FreeStream left hidden has to be deleted here.
void TfrmWall::OnPlayerStarted(std::uint64_t nId)
{
    const auto it = std::find_if(m_yStarts.begin(), m_yStarts.end(),
        [nId](const std::shared_ptr<TWallPlayerStart>& start) { return start->Id == nId; });
    if (it == m_yStarts.end())
        return;
    // A copy keeps the start alive past the erase. The thread must be joined before the start
    // goes, as destroying a joinable std::thread ends the program.
    const std::shared_ptr<TWallPlayerStart> start = *it;
    m_yStarts.erase(it);
    start->Thread.join();
    std::unique_ptr<TMPVBasePlayer> player;
    bool bAbandoned = false;
    {
        std::lock_guard<std::mutex> guard(start->Lock);
        player = std::move(start->Ready);
        bAbandoned = start->Abandoned;
    }
    // The player goes to the pane that still holds the id, whether its stream is shown or coming.
    if (!bAbandoned)
        for (TWallPane* pane : m_yPanes)
            if (TWallPane::TStream* stream = pane->StreamOfId(nId)) {
                pane->Adopt(stream, std::move(player));
                return;
            }
    // Given up after it was made: the player goes before its panel.
    player.reset();
    delete start->Panel;
}

// Only sets the flag and returns without waiting; the thread or OnPlayerStarted does the
// destroying. An id that is no longer starting is ignored, which ~TfrmWall makes use of.
void TfrmWall::AbandonStart(std::uint64_t nId)
{
    for (const std::shared_ptr<TWallPlayerStart>& start : m_yStarts)
        if (start->Id == nId) {
            std::lock_guard<std::mutex> guard(start->Lock);
            start->Abandoned = true;
        }
}

zelto::TCameraQuery& TfrmWall::Query() const
{
    return m_cOwner->CameraModel()->query();
}

int TfrmWall::PaneCount() const
{
    return WallLayouts::paneCount(m_eLayout);
}

// Null for an index out of range, which lets callers pass the -1 of a menu opened on the wall's
// frame.
TWallPane* TfrmWall::Pane(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_yPanes.size() ? m_yPanes[nIndex] : nullptr;
}

void TfrmWall::SetLayout(EWallLayout eLayout)
{
    m_eLayout = eLayout;
    m_nEnlarged = -1;
    CloseGaps();
    LayOut();
    emit changed();
}

void TfrmWall::CloseGaps()
{
    // A camera gone from the catalogue keeps its place: its pane still names it.
    const TWallPane* selected = Pane(m_nSelected);
    std::stable_partition(
        m_yPanes.begin(), m_yPanes.end(), [](const TWallPane* pane) { return pane->Camera() || pane->IsMissing(); });
    for (int i = 0; i < m_yPanes.size(); ++i)
        if (m_yPanes[i]->m_nIndex != i)
            Renumber(i);
    Select(std::max(0, static_cast<int>(m_yPanes.indexOf(selected))));
}

void TfrmWall::Renumber(int nPane)
{
    TWallPane* pane = m_yPanes[nPane];
    pane->m_nIndex = nPane;
    pane->setObjectName(QStringLiteral("Pane%1").arg(nPane + 1));
    emit paneTextShown(nPane, pane->Text());
}

void TfrmWall::LayOut()
{
    // The strip left around the panes is where the wall itself gets double-clicks and the context
    // menu.
    const QRect cArea = rect().adjusted(kFrame, kFrame, -kFrame, -kFrame);
    for (TWallPane* pane : m_yPanes) {
        const int i = pane->Index();
        // With pane 2 of a layout of four enlarged, only 2 is visible. Panes 0, 1 and 3 are hidden
        // but still in the layout, so their streams go on, marked as hidden, and are there at once
        // when the enlargement ends.
        const bool bShown = m_nEnlarged < 0 ? i < PaneCount() : i == m_nEnlarged;
        if (bShown) {
            // One pixel off each side leaves a gap of two between neighbours.
            pane->setGeometry(m_nEnlarged >= 0 ? cArea
                                               : WallLayouts::paneRect(m_eLayout, i, cArea.size())
                                                     .translated(cArea.topLeft())
                                                     .adjusted(1, 1, -1, -1));
            pane->show();
        } else {
            pane->hide();
        }
        const bool bInLayout = i < PaneCount();
        if (!bInLayout) {
            // Kept in its place for a larger layout, but not played.
            pane->m_cSwitchTimeout.stop();
            pane->FreeStream(pane->m_cComing);
            pane->FreeStream(pane->m_cShown);
        }
        for (TWallPane::TStream* stream : {pane->m_cShown.get(), pane->m_cComing.get()})
            if (stream)
                pane->SetHidden(stream, !bShown);
    }
    // Restarted by every call, so a row of resizes leads to one choice of streams.
    m_cStreamCheck.start();
}

// Measures the pane in real screen pixels: 640 wide at a scale of 1.5 counts as 960. A substream
// of blanks counts as none.
EWallStream TfrmWall::StreamFor(const TWallPane* pane) const
{
    const zelto::TCameraQuery& query = Query();
    const int nIndex = query.indexOfBookmark(pane->Camera());
    const bool bHasSub = nIndex >= 0 && !query.record(nIndex).SUBSTREAM.trimmed().isEmpty();
    return zelto::ChooseWallStream(
        qRound(pane->width() * pane->devicePixelRatioF()), m_nEnlarged == pane->Index(), bHasSub);
}

// What does not fit is dropped: five cameras from pane 14 on fill 14 and 15, and three are left
// out. Panes beyond the current layout take their camera too, but play nothing until a larger
// layout shows them.
void TfrmWall::PlaceCameras(const QList<TBookmark>& yCameras, int nFirst)
{
    for (int i = 0; i < yCameras.size() && nFirst + i < kMaxPanes; ++i)
        m_yPanes[nFirst + i]->SetCamera(yCameras[i]);
    emit changed();
}

void TfrmWall::SwapPanes(int nFrom, int nTo)
{
    if (nFrom == nTo || !Pane(nFrom) || !Pane(nTo))
        return;
    // The cameras change places; the panes stay where the layout puts them.
    std::swap(m_yPanes[nFrom], m_yPanes[nTo]);
    for (int n : {nFrom, nTo})
        Renumber(n);
    Select(nTo);
    LayOut();
    emit changed();
}

void TfrmWall::RemoveCamera(int nPane)
{
    if (TWallPane* pane = Pane(nPane)) {
        pane->Clear();
        emit changed();
    }
}

// Takes the selected rows, or the first rows of the list when fewer than two are selected: a
// single one is usually just the current row. With four panes and three rows, panes 0 to 2 are
// filled and 3 is cleared; with twenty rows the first four are used. Panes beyond the layout keep
// their cameras.
void TfrmWall::FillFromList()
{
    const zelto::TCameraQuery& query = Query();
    QList<int> yRows;
    if (QTreeView* list = m_cOwner->CameraTree())
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            yRows.append(index.row());
    // The selection comes in no promised order; sorted, the panes follow the list.
    std::sort(yRows.begin(), yRows.end());
    if (yRows.size() < 2) {
        yRows.clear();
        for (int i = 0; i < std::min(PaneCount(), query.recordCount()); ++i)
            yRows.append(i);
    }
    QList<TBookmark> yCameras;
    for (int nRow : yRows)
        yCameras.append(query.bookmarkAt(nRow));
    for (int i = yCameras.size(); i < PaneCount(); ++i)
        m_yPanes[i]->Clear();
    PlaceCameras(yCameras.mid(0, PaneCount()));
}

void TfrmWall::Enlarge(int nPane)
{
    if (nPane >= PaneCount() || (nPane >= 0 && !Pane(nPane)->Camera()))
        nPane = -1;
    if (nPane == m_nEnlarged)
        return;
    m_nEnlarged = nPane;
    if (nPane >= 0)
        Select(nPane);
    LayOut();
    // A double-click is no resize to let settle: the other stream starts opening at once.
    m_cStreamCheck.stop();
    ApplySomeStreams();
}

void TfrmWall::ApplyStreamsSoon()
{
    if (!m_cNextStreams.isActive())
        m_cNextStreams.start();
}

void TfrmWall::ApplySomeStreams()
{
    int nOpened = 0;
    for (TWallPane* pane : m_yPanes) {
        if (nOpened == kStreamsOpenedPerTurn) {
            ApplyStreamsSoon();
            return;
        }
        if (pane->ApplyStream())
            ++nOpened;
    }
}

void TfrmWall::Select(int nPane)
{
    m_nSelected = nPane;
    // Only the selected pane is heard.
    for (TWallPane* pane : m_yPanes) {
        pane->SetSelected(pane->Index() == nPane);
        pane->SetMuted(pane->Index() != nPane);
    }
}

void TfrmWall::SetFullScreen(bool bOn)
{
    if (bOn && !m_bFullScreen)
        m_cNormalGeometry = geometry();
    m_bFullScreen = bOn;
    // The state the window manager last told can be one it has left since, at the request just
    // before: the window is taken out of it first, so that the change is asked for in any case.
    if (isVisible() && isFullScreen() == bOn)
        setWindowState(windowState() ^ Qt::WindowFullScreen);
    if (bOn) {
        // A window manager puts the wall over its screen itself, and keeps its place for the way back.
        // Asked for by hand as well, the screen's place would first be given to the framed window, and
        // the full screen after it, at the same place, would leave Qt with the frame it had. Bare X puts
        // it nowhere: there the place is asked for, before full screen, as a window manager that comes
        // later would take a place asked for after it as the framed window's.
        if (QScreen* current = screen(); current && !TWindowManager::PutsFullScreen(this))
            setGeometry(current->geometry());
        showFullScreen();
    } else {
        showNormal();
        if (m_cNormalGeometry.isValid())
            setGeometry(m_cNormalGeometry);
    }
    emit changed();
}

// Plays the main stream even when the pane shows the sub one, and passes on the login typed for
// this pane, so that the tab need not ask again.
void TfrmWall::OpenInTab(int nPane)
{
    const TWallPane* pane = Pane(nPane);
    const zelto::TCameraQuery& query = Query();
    const int nIndex = pane ? query.indexOfBookmark(pane->Camera()) : -1;
    if (nIndex < 0)
        return;
    const zelto::CameraRecord row = query.record(nIndex);
    QString sUrl = zelto::PlayRow(row);
    if (!pane->m_sUser.isEmpty())
        sUrl = zelto::AddCredentialsToURL(sUrl, pane->m_sUser, pane->m_sPassword);
    m_cOwner->PlayInTab(sUrl, row.NAME);
}

void TfrmWall::Screenshot(int nPane)
{
    TWallPane* pane = Pane(nPane);
    if (!pane || !pane->m_cShown || !pane->m_cShown->Player)
        return;
    const QString sFolder = zelto::DataPaths::file(QStringLiteral("screenshots"));
    if (!QDir().mkpath(sFolder)) {
        const QString sReport = tr("Папката за снимки не може да бъде създадена: %1").arg(sFolder);
        zelto::logFailure(zelto::lcPlayer(), sReport);
        pane->m_sNote = sReport;
    } else {
        QString sName =
            pane->CameraName() + QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_hhmmss_zzz"));
        // A slash in a camera's name would be read as a folder: "Gate/East" becomes "Gate_East".
        // The milliseconds in the time keep two shots within one second apart.
        sName.replace(QLatin1Char('/'), QLatin1Char('_'));
        const QString sFile = QDir(sFolder).filePath(sName + QStringLiteral(".png"));
        pane->m_cShown->Player->ScreenShotToFile(sFile.toStdString(), std::string());
        pane->m_sNote = sFile;
    }
    // The note, a file name or the failure, stands under the pane's text until the timer clears
    // it; a new one starts the wait again.
    pane->m_cNoteTimer.start();
    pane->ShowText();
}

// Writes the wall's address, the pane and its bookmark, 0 for none, in the order dropEvent reads
// them. The bookmark serves a drop on another wall, where the pane's number means nothing.
QMimeData* TfrmWall::PaneDragData(int nPane) const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << reinterpret_cast<quintptr>(this) << nPane << (Pane(nPane) ? Pane(nPane)->Camera() : TBookmark(0));
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(kPaneMime), data);
    return mime;
}

// For -1 or an empty pane the camera's own actions are left out and the wall's remain.
void TfrmWall::ShowMenu(int nPane, const QPoint& cGlobal)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupWall"));
    const TWallPane* pane = Pane(nPane);
    if (pane && pane->Camera()) {
        connect(
            menu.addAction(tr("Махни от стената")), &QAction::triggered, this, [this, nPane] { RemoveCamera(nPane); });
        connect(menu.addAction(tr("Отвори в раздел")), &QAction::triggered, this, [this, nPane] { OpenInTab(nPane); });
        connect(menu.addAction(tr("Снимка")), &QAction::triggered, this, [this, nPane] { Screenshot(nPane); });
        menu.addSeparator();
    }
    QMenu* layouts = menu.addMenu(tr("Изглед"));
    for (EWallLayout eLayout : WallLayouts::all()) {
        QAction* item = layouts->addAction(tr(WallLayouts::label(eLayout)));
        item->setCheckable(true);
        item->setChecked(eLayout == m_eLayout);
        connect(item, &QAction::triggered, this, [this, eLayout] { SetLayout(eLayout); });
    }
    connect(menu.addAction(tr("Запълни от списъка")), &QAction::triggered, this, &TfrmWall::FillFromList);
    connect(menu.addAction(tr("Запази като…")), &QAction::triggered, this, [this] { emit saveAsAsked(this); });
    if (!m_yNamedLayouts.isEmpty()) {
        QMenu* named = menu.addMenu(tr("Запазени стени"));
        for (const QString& sName : m_yNamedLayouts)
            connect(named->addAction(sName), &QAction::triggered, this,
                [this, sName] { emit namedLayoutAsked(this, sName); });
    }
    menu.addSeparator();
    QAction* full = menu.addAction(tr("На цял екран (F11)"));
    full->setCheckable(true);
    full->setChecked(m_bFullScreen);
    connect(full, &QAction::triggered, this, [this](bool bOn) { SetFullScreen(bOn); });
    menu.exec(cGlobal);
}

void TfrmWall::PostNotice(std::function<void()> fnNotice)
{
    if (QThread::currentThread() == thread()) {
        fnNotice();
        return;
    }
    m_cNotices.Post(std::move(fnNotice));
}

// One unreachable address can concern several panes, so the search goes on after the first match,
// through shown and coming streams alike.
void TfrmWall::OnAddressFailed(const QString& sEndpoint, const QString& sMsg)
{
    for (TWallPane* pane : m_yPanes)
        for (TWallPane::TStream* stream : {pane->m_cShown.get(), pane->m_cComing.get()})
            if (stream && stream->Connection && stream->Connection->TriesToReach(sEndpoint)) {
                stream->Connection->ReportError(sMsg);
                TLoginRefusals::Shared().Explained(stream->Id);
            }
}

// Marks the refused stream and asks for a login if it is the shown one. A refused coming stream
// brings no prompt, as the pane still has a picture; OnStreamState gives it up.
void TfrmWall::OnRefused(std::uint64_t nId)
{
    for (TWallPane* pane : m_yPanes) {
        TWallPane::TStream* stream = pane->StreamOfId(nId);
        if (!stream)
            continue;
        if (!stream->Connection) {
            // Refused before it was handed over: told again then.
            stream->RefusedEarly = true;
            return;
        }
        stream->Connection->RefuseLogin();
        if (stream == pane->m_cComing.get() || pane->m_bAsking || m_yPendingLogins.contains(pane))
            return;
        // The prompt runs its own event loop, so other refusals arrive here while it is open.
        if (m_bPromptOpen) {
            // One prompt at a time; each refused pane gets its own afterwards.
            m_yPendingLogins.append(pane);
            return;
        }
        AskLogin(pane);
        // Read afresh each time round, because more panes may be added while the next prompt is
        // open.
        while (!m_yPendingLogins.isEmpty())
            if (TWallPane* next = m_yPendingLogins.takeFirst())
                AskLogin(next);
        return;
    }
}

void TfrmWall::AskLogin(TWallPane* refused)
{
    QPointer<TWallPane> pane = refused;
    const QString sName = pane->CameraName();
    int nResult;
    QString sUser, sPassword;
    {
        pane->m_bAsking = true;
        m_bPromptOpen = true;
        TFrmUserPass prompt(this);
        // The prompt names the camera it asks for: the walls show many at once.
        prompt.setWindowTitle(tr("Вход в камерата „%1“").arg(sName));
        if (pane->m_cShown)
            prompt.ShowRefusalOf(pane->m_cShown->Url);
        nResult = prompt.exec();
        sUser = prompt.UserName();
        sPassword = prompt.Password();
        m_bPromptOpen = false;
    }
    if (!pane)
        return;
    pane->m_bAsking = false;
    if (nResult == TFrmUserPass::mrCancel)
        return; // the pane stays refused, and says so
    pane->m_sUser = sUser;
    pane->m_sPassword = sPassword;
    pane->FreeStream(pane->m_cComing);
    pane->FreeStream(pane->m_cShown);
    pane->ApplyStream();
}

void TfrmWall::RefreshNames()
{
    for (TWallPane* pane : m_yPanes)
        pane->ShowText();
}

// Goes through all the panes, also those beyond the layout, so that their cameras come back with a
// larger one. A missing camera keeps its old id and name, and a name not found in the hash is
// stored with id 0.
zelto::TStoredWall TfrmWall::Stored(const QHash<QString, qint64>& hIdOfName) const
{
    zelto::TStoredWall cWall;
    cWall.eLayout = m_eLayout;
    for (const TWallPane* pane : m_yPanes) {
        const QString sName = pane->CameraName();
        cWall.yPanes.append(
            {pane->IsMissing() ? pane->m_nMissingId : (sName.isEmpty() ? 0 : hIdOfName.value(sName)), sName});
    }
    // Only empty panes at the end are cut, since the place in the list is the pane's index: a
    // camera, a gap and a camera are stored as three entries.
    while (!cWall.yPanes.isEmpty() && cWall.yPanes.last().sName.isEmpty())
        cWall.yPanes.removeLast();
    cWall.sScreen = screen() ? screen()->name() : QString();
    // In full screen the size from before is stored, so that leaving it after a restore gives a
    // normal window again.
    cWall.cGeometry = m_bFullScreen && m_cNormalGeometry.isValid() ? m_cNormalGeometry : geometry();
    cWall.bFullScreen = m_bFullScreen;
    return cWall;
}

void TfrmWall::Restore(const zelto::TStoredWall& cWall, const QHash<qint64, QString>& hNameOfId)
{
    m_eLayout = cWall.eLayout;
    const zelto::TCameraQuery& query = Query();
    for (int i = 0; i < kMaxPanes; ++i) {
        TWallPane* pane = m_yPanes[i];
        const zelto::TStoredPane stored = i < cWall.yPanes.size() ? cWall.yPanes[i] : zelto::TStoredPane();
        if (!stored.nCameraId && stored.sName.isEmpty()) {
            pane->Clear();
            continue;
        }
        const int nIndex = indexOfName(query, hNameOfId.value(stored.nCameraId));
        if (stored.nCameraId && nIndex >= 0) {
            pane->SetCamera(query.bookmarkAt(nIndex));
        } else {
            pane->SetMissing(stored.sName);
            pane->m_nMissingId = stored.nCameraId;
        }
    }
    if (cWall.cGeometry.isValid()) {
        const QRect cPlace = FittedPlace(cWall.cGeometry, cWall.sScreen);
        setGeometry(cPlace);
        m_cNormalGeometry = cPlace;
    }
    LayOut();
}

QRect TfrmWall::FittedPlace(const QRect& cStored, const QString& sScreen) const
{
    const QRect cBounded(std::clamp(cStored.x(), -kFar, kFar), std::clamp(cStored.y(), -kFar, kFar),
        std::clamp(cStored.width(), 0, kFar), std::clamp(cStored.height(), 0, kFar));
    QScreen* target = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == sScreen)
            target = screen;
    if (!target)
        target = QGuiApplication::screenAt(cBounded.center());
    if (!target)
        target = QGuiApplication::primaryScreen();
    if (!target)
        return cBounded.intersected(QRect(0, 0, kFar, kFar));
    const QMargins frame = TScreenFit::FrameMargins(this);
    return TScreenFit::FitFrame(cBounded.marginsAdded(frame), minimumSize().grownBy(frame), target->availableGeometry())
        .marginsRemoved(frame);
}

// Sent before the base class handles the event, while the panes still hold their cameras and the
// wall can be stored.
void TfrmWall::closeEvent(QCloseEvent* event)
{
    emit closing(this);
    QWidget::closeEvent(event);
}

void TfrmWall::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F11) {
        SetFullScreen(!m_bFullScreen);
    } else if (event->key() == Qt::Key_Escape) {
        // One step at a time: the first Escape ends the enlargement, the next one leaves full
        // screen.
        if (m_nEnlarged >= 0)
            Enlarge(-1);
        else if (m_bFullScreen)
            SetFullScreen(false);
    } else {
        QWidget::keyPressEvent(event);
    }
}

// LayOut sets the geometry of the panes and not of the wall, so this does not call itself.
void TfrmWall::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
    emit changed();
}

void TfrmWall::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    emit changed();
}

void TfrmWall::mouseDoubleClickEvent(QMouseEvent*)
{
    // The wall's frame, between and around the panes.
    SetFullScreen(!m_bFullScreen);
}

void TfrmWall::contextMenuEvent(QContextMenuEvent* event)
{
    ShowMenu(-1, event->globalPos());
}
