// A camera tab says what its camera does and reconnects by itself: the RTSP peer killed,
// started again on its port, stopped and continued, or never there.
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "catalogue/ui/frmmulticam.h"
#include "live/connectionstate.h"
#include "live/recording.h"
#include "live/recordingtarget.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/testclip.h"
#include "widgets/iconlists.h"
#include "widgets/tabsheet.h"
#include "windows/frmuserpass.h"

using zelto::test::Component;

namespace {

const int kLongWaitMs = 60000;

void Pump(int nMs)
{
    QTest::qWait(nMs);
}

// Each test gets a peer of its own: they kill and stop it.
class ConnectionTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_cServer.ok()) << "the RTSP peer did not start";
        MainWindowTest::SetUp();
    }

    // Opens url in a new tab and records every state text its camera reports.
    TConnectionState* Open(const QString& url) { return OpenKeepingTexts(m_cWindow.get(), url, m_yTexts); }

    bool SaidSomething(const QString& sPart) const
    {
        for (const QString& sText : m_yTexts)
            if (sText.contains(sPart))
                return true;
        return false;
    }

    static bool WaitState(TConnectionState* connection, TConnectionState::EState eState, int nTimeoutMs = kLongWaitMs)
    {
        return WaitUntil([&] { return connection->State() == eState; }, nTimeoutMs);
    }

    TTabData* DataOf(int nIndex) const { return TabAt(m_cWindow.get(), nIndex)->Data.get(); }

    RtspTestServer m_cServer;
    QStringList m_yTexts;
};

} // namespace

TEST(ConnectionRules, ReasonsAndBackoff)
{
    const std::pair<const char*, TConnectionState::EReason> yCases[] = {
        {"tcp: Connection to tcp://127.0.0.1:1?timeout=0 failed: Connection refused", TConnectionState::crRefused},
        {"rtsp: method DESCRIBE failed: 404 Not Found", TConnectionState::crNotFound},
        {"rtsp: method DESCRIBE failed: 401 Unauthorized", TConnectionState::crLogin},
        {"tcp: Connection to tcp://10.1.1.1:554 failed: No route to host", TConnectionState::crUnreachable},
        {"tcp: Connection to tcp://10.1.1.1:554 failed: Network is unreachable", TConnectionState::crUnreachable},
        {"tcp: Connection to tcp://10.1.1.1:554 failed: Host is unreachable", TConnectionState::crUnreachable},
        {"Failed to resolve hostname cam.local: Name or service not known", TConnectionState::crNoSuchHost},
        {"Failed to resolve hostname authcam.invalid: Temporary failure in name resolution",
            TConnectionState::crNoSuchHost},
        {"tcp: Connection to tcp://10.1.1.1:554 failed: Connection timed out", TConnectionState::crTimedOut},
        {"rtsp: no data for 10 s: the connection timed out", TConnectionState::crTimedOut},
        {"avformat_open_input() failed", TConnectionState::crNone},
        // A refused login is the status of an answer, nothing else.
        {"rtsp: method SETUP failed: 403 Forbidden", TConnectionState::crLogin},
        {"rtsp: method PLAY failed: 401 Unauthorized", TConnectionState::crLogin},
        {"tcp: Connection to tcp://127.0.0.1:14010?timeout=0 failed: Connection refused", TConnectionState::crRefused},
        {"Failed to open rtsp://authcam.invalid/auth.", TConnectionState::crNone},
        {"profile-level-id field value is not a valid number: 4d401f", TConnectionState::crNone},
        {"rtsp: method SETUP failed: 461 Unsupported transport", TConnectionState::crTransport},
        {"rtsp: the server ended the stream", TConnectionState::crEnded},
        {"No video or audio streams selected.\n", TConnectionState::crUnsupported},
        {"rtsp://127.0.0.1:8554/cam401: No video or audio streams selected.", TConnectionState::crNone},
    };
    for (const auto& [sMsg, eReason] : yCases)
        EXPECT_EQ(TConnectionState::ReasonOf(QString::fromLatin1(sMsg)), eReason) << sMsg;
    QList<int> yDelays;
    for (int i = 0; i < 8; ++i)
        yDelays << TConnectionState::BackoffSeconds(i);
    EXPECT_EQ(yDelays, QList<int>({1, 2, 4, 8, 16, 30, 30, 30}));
}

// The codec of the first video stream of a file, as ffprobe reads it; empty when it cannot.
QString VideoCodecOf(const QString& sFile)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
        {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name", "-of", "csv=p=0", sFile});
    probe.waitForFinished(30000);
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

TEST(ConnectionRules, RecordingGoesOnIntoTheFirstFreePart)
{
    TempDir dir("zelto-parts");
    const QString sFirst = QString::fromStdString(dir.path()) + QStringLiteral("/cam.v1.mp4");
    EXPECT_EQ(zelto::RecordingContinuation(sFirst), QString::fromStdString(dir.path()) + "/cam.v1_2.mp4");
    QFile(QString::fromStdString(dir.path()) + "/cam.v1_2.mp4").open(QIODevice::WriteOnly);
    EXPECT_EQ(zelto::RecordingContinuation(sFirst), QString::fromStdString(dir.path()) + "/cam.v1_3.mp4");
    EXPECT_EQ(zelto::RecordingContinuation(QStringLiteral("/tmp/.hidden")), QStringLiteral("/tmp/.hidden_2"));
}

// The camera dies while it records, and comes back on its port: the tab plays again and the
// recording has gone on into a second file, both of them complete.
TEST_F(ConnectionTest, CameraThatDiesIsReopenedWhenItComesBack)
{
    Tfrmzeltoplayer* w = StartWindow();
    TConnectionState* connection = Open(QString::fromStdString(m_cServer.url("vga")));
    ASSERT_TRUE(WaitState(connection, TConnectionState::csPlaying));
    EXPECT_EQ(Component<QLabel>(w, "LConnection")->text(), QStringLiteral("На живо"));
    TempDir records("zelto-records");
    const QString sFirst = QString::fromStdString(records.path()) + QStringLiteral("/cam.mp4");
    DataOf(0)->Recording->Start(sFirst);
    Pump(2000);

    m_cServer.Kill();
    ASSERT_TRUE(WaitState(connection, TConnectionState::csWaiting));
    EXPECT_TRUE(Component<QLabel>(w, "LConnection")->text().contains(QStringLiteral("Ново свързване след")));
    ASSERT_TRUE(m_cServer.Restart());
    ASSERT_TRUE(WaitState(connection, TConnectionState::csPlaying));

    EXPECT_TRUE(SaidSomething(QStringLiteral("Връзката е прекъсната"))) << m_yTexts.join('|').toStdString();
    EXPECT_TRUE(SaidSomething(QStringLiteral("Ново свързване след"))) << m_yTexts.join('|').toStdString();
    EXPECT_EQ(Component<QLabel>(w, "LConnection")->text(), QStringLiteral("На живо"));
    EXPECT_EQ(Tabs(w)->count(), 1);

    Pump(2000);
    Component<QToolButton>(w, "SBStopRecording")->click();
    const QString sSecond = QString::fromStdString(records.path()) + QStringLiteral("/cam_2.mp4");
    EXPECT_EQ(VideoCodecOf(sFirst), QStringLiteral("h264"));
    EXPECT_EQ(VideoCodecOf(sSecond), QStringLiteral("h264"));
}

// Recording through the button into "recF" while a "recF_2.mp4" of an earlier run is there; the
// camera drops twice: the recording goes on into the free names, and Stop ends it in the last one.
TEST_F(ConnectionTest, StopEndsARecordingWhicheverFileItHasReached)
{
    TempDir records("zelto-records");
    const QString sDir = QString::fromStdString(records.path());
    const auto RecordFile = [&](const char* sName) { return sDir + QLatin1Char('/') + QLatin1String(sName); };
    QFile(RecordFile("recF_2.mp4")).open(QIODevice::WriteOnly);
    Tfrmzeltoplayer* w = StartWindow();
    TConnectionState* connection = Open(QString::fromStdString(m_cServer.url("vga")));
    ASSERT_TRUE(WaitState(connection, TConnectionState::csPlaying));
    {
        ModalResponder responder(ModalResponder::SaveAs(RecordFile("recF"), "Video Files (mp4) (*.mp4)"));
        Component<QToolButton>(w, "SBRecord")->click();
    }
    for (int nDrop = 0; nDrop < 2; ++nDrop) {
        Pump(1500);
        m_cServer.Kill();
        ASSERT_TRUE(WaitState(connection, TConnectionState::csWaiting));
        ASSERT_TRUE(m_cServer.Restart());
        ASSERT_TRUE(WaitState(connection, TConnectionState::csPlaying));
    }
    Pump(1500);
    EXPECT_TRUE(Component<QToolButton>(w, "SBRecord")->isChecked());
    EXPECT_EQ(DataOf(0)->Recording->File(), RecordFile("recF_4.mp4"));

    Component<QToolButton>(w, "SBStopRecording")->click();
    EXPECT_FALSE(Component<QToolButton>(w, "SBRecord")->isChecked());
    EXPECT_TRUE(DataOf(0)->Recording->File().isEmpty());
    std::string sRecording = "unread";
    w->cPlayer->GetPropertyString("stream-record", sRecording, false);
    EXPECT_EQ(sRecording, "");
    for (const char* sName : {"recF.mp4", "recF_3.mp4", "recF_4.mp4"})
        EXPECT_TRUE(WaitUntil([&] { return VideoCodecOf(RecordFile(sName)) == QLatin1String("h264"); })) << sName;
    EXPECT_EQ(QFileInfo(RecordFile("recF_2.mp4")).size(), 0);
}

// A hanging camera: its frozen picture is marked, and stays so (never live again without new
// pictures), a new connection to it gives up, and it plays again once it answers.
TEST_F(ConnectionTest, HangingCameraIsMarkedGivenUpOnAndRecovers)
{
    Tfrmzeltoplayer* w = StartWindow();
    TConnectionState* connection = Open(QString::fromStdString(m_cServer.url("vga")));
    ASSERT_TRUE(WaitState(connection, TConnectionState::csPlaying));
    Pump(2000);

    m_cServer.Suspend();
    ASSERT_TRUE(WaitState(connection, TConnectionState::csStalled));
    EXPECT_TRUE(Component<QLabel>(w, "LConnection")->text().startsWith(QStringLiteral("Няма нов кадър от")));
    const qsizetype nStalled = m_yTexts.size();
    ASSERT_TRUE(WaitUntil([&] { return SaidSomething(QStringLiteral("Камерата не отговаря")); }, kLongWaitMs))
        << m_yTexts.join('|').toStdString();
    EXPECT_FALSE(m_yTexts.mid(nStalled).contains(QStringLiteral("На живо"))) << m_yTexts.join('|').toStdString();

    m_cServer.Continue();
    ASSERT_TRUE(WaitState(connection, TConnectionState::csPlaying));
}

TEST_F(ConnectionTest, FailuresAreNamedAndPlayTriesAgainAtOnce)
{
    Tfrmzeltoplayer* w = StartWindow();
    const QLabel* state = Component<QLabel>(w, "LConnection");
    const std::pair<QString, QString> yCases[] = {
        {QStringLiteral("rtsp://viewer:s3cret@127.0.0.1:1/none"), QStringLiteral("Връзката е отказана")},
        {QString::fromStdString(m_cServer.url("none")), QStringLiteral("Адресът не е намерен")},
    };
    for (const auto& [sUrl, sReason] : yCases) {
        SCOPED_TRACE(sUrl.toStdString());
        TConnectionState* connection = Open(sUrl);
        ASSERT_TRUE(WaitState(connection, TConnectionState::csWaiting));
        EXPECT_TRUE(state->text().startsWith(sReason)) << state->text().toStdString();
        EXPECT_FALSE(state->text().contains(QStringLiteral("s3cret")));
        // libmpv's invitation to drop files is not what a failed camera shows.
        std::string sScriptOpts;
        w->cPlayer->GetPropertyString("script-opts", sScriptOpts, false);
        EXPECT_NE(sScriptOpts.find("osc-idlescreen=no"), std::string::npos);

        // Wait for a pause long enough to see Play cut it short.
        ASSERT_TRUE(WaitUntil([&] { return state->text().endsWith(QStringLiteral("след 4 с")); }, kLongWaitMs));
        w->PlayFile(sUrl, QStringLiteral("Камера"));
        EXPECT_EQ(connection->State(), TConnectionState::csConnecting);
        w->SBStopClick();
        EXPECT_EQ(Tabs(w)->count(), 0);
        EXPECT_TRUE(Component<QLabel>(w, "LConnection")->text().isEmpty());
    }
}

// Only the tab that is seen decodes its picture; the others keep their connection and get their
// picture back when shown.
TEST_F(ConnectionTest, HiddenTabsDecodeNoPicture)
{
    Tfrmzeltoplayer* w = StartWindow();
    const auto PictureWidth = [](TMPVBasePlayer* player) {
        std::int64_t nWidth = 0;
        player->GetPropertyInt64("video-params/w", nWidth, false);
        return nWidth;
    };
    TConnectionState* first = Open(QString::fromStdString(m_cServer.url("vga")));
    ASSERT_TRUE(WaitState(first, TConnectionState::csPlaying));
    TMPVBasePlayer* firstPlayer = w->cPlayer;
    ASSERT_TRUE(WaitUntil([&] { return PictureWidth(firstPlayer) == 640; }));

    TConnectionState* second = Open(QString::fromStdString(m_cServer.url("pal")));
    ASSERT_TRUE(WaitState(second, TConnectionState::csPlaying));
    ASSERT_TRUE(WaitUntil([&] { return PictureWidth(w->cPlayer) == 720; }));
    std::string sTrack;
    firstPlayer->GetPropertyString("vid", sTrack, false);
    EXPECT_EQ(sTrack, "no");
    EXPECT_EQ(PictureWidth(firstPlayer), 0);
    EXPECT_EQ(first->State(), TConnectionState::csPlaying);

    Tabs(w)->setCurrentIndex(0);
    ASSERT_TRUE(WaitUntil([&] { return PictureWidth(firstPlayer) == 640; }));
    w->cPlayer->GetPropertyString("vid", sTrack, false);
    EXPECT_NE(sTrack, "no");
    EXPECT_EQ(PictureWidth(DataOf(1)->Player.get()), 0);
}

// A pane of the four-pane window reconnects as a tab does.
TEST_F(ConnectionTest, PaneCameraIsReopenedWhenItComesBack)
{
    Tfrmzeltoplayer* w = StartWindow();
    auto* multicam = new TfrmMulticam(w);
    QWidget* pane = multicam->findChild<QWidget*>(QStringLiteral("Cam1"));
    ASSERT_NE(pane, nullptr);
    QStringList yShown;
    QObject::connect(w, &Tfrmzeltoplayer::paneTextShown, [&](const QString& sPane, const QString& sText) {
        if (sPane == QLatin1String("Cam1"))
            yShown << sText;
    });
    w->PlayCam(QString::fromStdString(m_cServer.url("vga")), pane, QStringLiteral("Двор"));
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer1 && w->cPlayer1->CurrentSeconds() > 1.0; }));
    m_cServer.Kill();
    // Opened again (and failing while the camera is away), then playing once it is back; the pane
    // names its camera all along.
    const QString sWaiting = QStringLiteral("Двор — Връзката е прекъсната. Ново свързване след ");
    ASSERT_TRUE(WaitUntil([&] { return !yShown.isEmpty() && yShown.last().startsWith(sWaiting); }, kLongWaitMs))
        << yShown.join('|').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer1->GetState() == mpsLoading; }, kLongWaitMs));
    ASSERT_TRUE(m_cServer.Restart());
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer1->GetState() == mpsPlay; }, kLongWaitMs));
    EXPECT_TRUE(WaitUntil([&] { return yShown.last() == QStringLiteral("Двор — На живо"); }, kLongWaitMs))
        << yShown.join('|').toStdString();
    w->FreePanePlayers();
}

// What the tab at nIndex shows: the name of its state icon ("" without one, "?" for another picture) and
// its tooltip.
struct TabLook {
    std::string sIcon;
    std::string sToolTip;
};

TabLook LookOfTab(Tfrmzeltoplayer* w, int nIndex)
{
    const QIcon icon = Tabs(w)->tabIcon(nIndex);
    TabLook look{icon.isNull() ? "" : "?", Tabs(w)->tabToolTip(nIndex).toStdString()};
    const zelto::SvgIconList states = zelto::SvgIconList::TabStateIcons();
    for (const QString& sName : states.names())
        if (!icon.isNull() && icon.pixmap(16, 16).toImage() == states.icon(sName).pixmap(16, 16).toImage())
            look.sIcon = sName.toStdString();
    return look;
}

// A camera's tab shows what the camera does by its icon, seen or not, and says it in its tooltip as the
// footer does; a file's tab has neither. The camera goes through its states with the real peer.
TEST_F(ConnectionTest, TheTabShowsWhatItsCameraDoes)
{
    TempDir clips("zelto-tabstate");
    const QString sClip = QString::fromStdString(MakeTestClip(clips.path()));
    ASSERT_FALSE(sClip.isEmpty());
    Tfrmzeltoplayer* w = StartWindow();
    const QLabel* footer = Component<QLabel>(w, "LConnection");
    TConnectionState* camera = nullptr;
    struct Step {
        const char* sWhat;
        std::function<void()> fnDo;
        TConnectionState::EState eState; // waited for
        const char* sIcon;
    };
    const Step steps[] = {
        {"opened", [&] { camera = Open(QString::fromStdString(m_cServer.url("vga"))); }, TConnectionState::csConnecting,
            "tab-connecting"},
        {"playing", [] {}, TConnectionState::csPlaying, "tab-live"},
        {"hanging", [&] { m_cServer.Suspend(); }, TConnectionState::csStalled, "tab-stalled"},
        {"answering again", [&] { m_cServer.Continue(); }, TConnectionState::csPlaying, "tab-live"},
        {"killed", [&] { m_cServer.Kill(); }, TConnectionState::csWaiting, "tab-stalled"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sWhat);
        step.fnDo();
        ASSERT_TRUE(WaitState(camera, step.eState));
        const TabLook look = LookOfTab(w, 0);
        EXPECT_EQ(look.sIcon, step.sIcon);
        EXPECT_EQ(look.sToolTip, footer->text().toStdString());
        EXPECT_NE(look.sToolTip, "");
    }

    // A file: no state of its own; the camera's tab behind it goes on showing its camera's.
    w->PlayFile(sClip, QStringLiteral("Файл"));
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer->CurrentSeconds() > 0.5; }));
    EXPECT_EQ(LookOfTab(w, 1).sIcon, "");
    EXPECT_EQ(LookOfTab(w, 1).sToolTip, "");
    ASSERT_TRUE(m_cServer.Restart());
    ASSERT_TRUE(WaitState(camera, TConnectionState::csPlaying));
    EXPECT_EQ(LookOfTab(w, 0).sIcon, "tab-live");
    EXPECT_EQ(LookOfTab(w, 0).sToolTip, "На живо");

    // A refused login, as its tab shows while the prompt waits for an answer (cancelled: the tab goes).
    TabLook refused;
    ModalResponder responder([&](QWidget* modal) {
        if (auto* prompt = qobject_cast<TFrmUserPass*>(modal)) {
            // The prompt comes with the refusal; the camera counts as refused once its open has ended.
            EXPECT_TRUE(
                WaitUntil([&] { return ActiveTab(w)->Data->Connection->State() == TConnectionState::csLoginRefused; }));
            refused = LookOfTab(w, Tabs(w)->currentIndex());
            QTest::mouseClick(Component<QPushButton>(prompt, "BCancel"), Qt::LeftButton);
        }
    });
    w->PlayFile(
        QString::fromStdString(m_cServer.urlWithCredentials("secure", "viewer", "wrong")), QStringLiteral("Вход"));
    ASSERT_TRUE(WaitUntil([&] { return responder.count() > 0 && Tabs(w)->count() == 2; }, kLongWaitMs));
    EXPECT_EQ(refused.sIcon, "tab-refused");
    EXPECT_EQ(refused.sToolTip, "Отказан достъп");
}

// A tab behind another follows its camera all the same: it says the camera went and opens it
// again once it is back, without being shown.
TEST_F(ConnectionTest, AHiddenTabReconnectsByItself)
{
    Tfrmzeltoplayer* w = StartWindow();
    TConnectionState* hidden = Open(QString::fromStdString(m_cServer.url("vga")));
    ASSERT_TRUE(WaitState(hidden, TConnectionState::csPlaying));
    TConnectionState* shown = Open(QString::fromStdString(m_cServer.url("pal")));
    ASSERT_TRUE(WaitState(shown, TConnectionState::csPlaying));
    ASSERT_TRUE(hidden->IsHidden());

    m_cServer.Kill();
    ASSERT_TRUE(WaitState(hidden, TConnectionState::csWaiting));
    EXPECT_EQ(LookOfTab(w, 0).sIcon, "tab-stalled");
    ASSERT_TRUE(m_cServer.Restart());
    ASSERT_TRUE(WaitState(hidden, TConnectionState::csPlaying));
    EXPECT_EQ(LookOfTab(w, 0).sIcon, "tab-live");
    EXPECT_EQ(LookOfTab(w, 0).sToolTip, "На живо");
    EXPECT_EQ(Tabs(w)->currentIndex(), 1);
    EXPECT_TRUE(hidden->IsHidden());
}
