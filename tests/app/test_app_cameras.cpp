// Cameras as RTSP stacks other than ours serve them, and what their failures show: the GStreamer
// peer and VLC's server, over TCP and over UDP only, read by GStreamer and by libmpv; a refused
// login told from every other failure by the RTSP status alone. Runs in a private network
// namespace (tests/peers/in_netns.sh): a host name that does not resolve is asked of no one.
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <QFile>

#include <functional>

#include "live/connectionstate.h"
#include "live/recording.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "player/rtspreception.h"
#include "player/rtsptransport.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/vlcrtspserver.h"
#include "widgets/tabsheet.h"
#include "windows/frmuserpass.h"

using zelto::test::Component;

namespace {

const int kLongWaitMs = 60000;

struct Reader {
    const char* sName;
    bool bGStreamer;
};
const Reader kReaders[] = {{"GStreamer", true}, {"libmpv", false}};

class CamerasTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_cPeer.ok()) << "the RTSP peer did not start";
        MainWindowTest::SetUp();
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        TRtspTransport::SetMode(TRtspTransport::EMode::Auto);
        TRtspReception::UseGStreamer(true);
    }

    // Opens url in a new tab; every state text its camera reports is kept.
    TConnectionState* Open(const QString& url)
    {
        m_yTexts.clear();
        return OpenKeepingTexts(m_cWindow.get(), url, m_yTexts);
    }

    void CloseTabs()
    {
        while (Tabs(m_cWindow.get())->count() > 0)
            m_cWindow->SBStopClick();
    }

    QString Said() const { return m_yTexts.join(QLatin1Char('|')); }

    // Records the peer's "vga" onto a small disk that is nearly full; makes room once it is.
    void FillTheDiskAndMakeRoom(Tfrmzeltoplayer* w);

    // Has failed, waited and failed again: it goes on trying.
    bool Retried() const
    {
        const qsizetype nFirst = m_yTexts.indexOf(QRegularExpression(QStringLiteral(".*Ново свързване след.*")));
        return nFirst >= 0 && m_yTexts.indexOf(QStringLiteral("Свързване…"), nFirst) > nFirst;
    }

    RtspTestServer m_cPeer;
    QStringList m_yTexts;
};

// A sound track among the stream's (without a sound device libmpv plays none of them).
bool HasSound(TMPVBasePlayer* player)
{
    std::int64_t nTracks = 0;
    player->GetPropertyInt64("track-list/count", nTracks, false);
    for (std::int64_t i = 0; i < nTracks; ++i) {
        std::string sType;
        player->GetPropertyString(("track-list/" + std::to_string(i) + "/type").c_str(), sType, false);
        if (sType == "audio")
            return true;
    }
    return false;
}

// The codecs of a file's streams as ffprobe reads them, in alphabetical order: "h264,pcm_alaw";
// empty when it cannot.
QString CodecsOf(const QString& sFile)
{
    QProcess probe;
    probe.start(
        QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", sFile});
    probe.waitForFinished(30000);
    QStringList yCodecs = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    yCodecs.sort();
    return yCodecs.join(QLatin1Char(','));
}

} // namespace

// Only a 401 or 403 answered to the camera's request opens the login prompt and ends the attempts;
// a camera that is off on a port whose number holds 401, a host named "auth…" that does not
// resolve, and a stream no track of which can be shown each say their own reason and are tried again.
TEST_F(CamerasTest, OnlyTheRtspStatusRefusesALogin)
{
    const struct {
        const char* sWhat;
        std::string sUrl;
        bool bPrompt;
        const char* sReason; // the footer starts with it
    } yCases[] = {
        {"wrong password", m_cPeer.urlWithCredentials("secure", RtspTestServer::kUser, "wrong"), true,
            "Отказан достъп"},
        {"no password", m_cPeer.url("secure"), true, "Отказан достъп"},
        {"off camera on port 14010", "rtsp://viewer:s3cret@127.0.0.1:14010/cam401", false, "Връзката е отказана"},
        {"unresolvable host named auth", "rtsp://viewer:s3cret@authcam.invalid/auth", false,
            "Няма такъв адрес в мрежата"},
        {"unsupported codec", m_cPeer.url("oddcodec"), false,
            "Камерата изпраща поток, който програмата не може да покаже"},
    };
    Tfrmzeltoplayer* w = StartWindow();
    const QLabel* footer = Component<QLabel>(w, "LConnection");
    for (const Reader& reader : kReaders) {
        TRtspReception::UseGStreamer(reader.bGStreamer);
        for (const auto& cCase : yCases) {
            SCOPED_TRACE(std::string(reader.sName) + ": " + cCase.sWhat);
            QString sRefusedText;
            ModalResponder responder([&](QWidget* modal) {
                if (auto* prompt = qobject_cast<TFrmUserPass*>(modal)) {
                    WaitUntil([&] { return footer->text() == QStringLiteral("Отказан достъп"); });
                    sRefusedText = footer->text();
                    QTest::mouseClick(Component<QPushButton>(prompt, "BCancel"), Qt::LeftButton);
                }
            });
            Open(QString::fromStdString(cCase.sUrl));
            if (cCase.bPrompt) {
                ASSERT_TRUE(WaitUntil([&] { return responder.count() > 0 && Tabs(w)->count() == 0; }, kLongWaitMs))
                    << Said().toStdString();
                EXPECT_EQ(sRefusedText, QString::fromUtf8(cCase.sReason));
                continue;
            }
            ASSERT_TRUE(WaitUntil([&] { return Retried(); }, kLongWaitMs)) << Said().toStdString();
            EXPECT_TRUE(Said().contains(QString::fromUtf8(cCase.sReason) + QStringLiteral(". Ново свързване след")))
                << Said().toStdString();
            EXPECT_FALSE(Said().contains(QStringLiteral("Отказан достъп"))) << Said().toStdString();
            EXPECT_EQ(responder.count(), 0);
            CloseTabs();
        }
    }
}

// Each server's streams play on each reader, with sound where the stream has it; VLC's server and
// the peer's UDP mount refuse TCP, which is tried first; a relay's track whose control is relative,
// without a Content-Base, is set up below the address, mount and all, not in place of the mount.
TEST_F(CamerasTest, EveryServerPlaysOnBothReaders)
{
    VlcRtspServer cVlcVideo("camera", VlcRtspServer::kVideoOnly);
    VlcRtspServer cVlcSound("camera", VlcRtspServer::kWithAlaw);
    ASSERT_TRUE(cVlcVideo.ok() && cVlcSound.ok()) << "VLC's RTSP server did not start";
    const struct {
        const char* sWhat;
        std::string sUrl;
        bool bSound;
    } yCases[] = {
        {"peer, video only", m_cPeer.url("vga"), false},
        {"peer, AAC sound", m_cPeer.url("sound"), true},
        {"peer, UDP only", m_cPeer.url("udponly"), false},
        {"peer without Content-Base", m_cPeer.url("relay/nobase"), false},
        {"VLC, video only, UDP only", cVlcVideo.url(), false},
        {"VLC, A-law sound, UDP only", cVlcSound.url(), true},
    };
    Tfrmzeltoplayer* w = StartWindow();
    for (const Reader& reader : kReaders) {
        TRtspReception::UseGStreamer(reader.bGStreamer);
        for (const auto& cCase : yCases) {
            SCOPED_TRACE(std::string(reader.sName) + ": " + cCase.sWhat);
            TConnectionState* connection = Open(QString::fromStdString(cCase.sUrl));
            ASSERT_TRUE(WaitUntil([&] { return connection->State() == TConnectionState::csPlaying; }, kLongWaitMs))
                << Said().toStdString();
            if (cCase.bSound) {
                EXPECT_TRUE(WaitUntil([&] { return HasSound(w->cPlayer); }, kLongWaitMs));
            }
            CloseTabs();
        }
    }
}

// The transport the settings force is the only one tried: UDP plays a camera that takes both, TCP
// fails against one that takes UDP only, and says so.
TEST_F(CamerasTest, AForcedTransportIsTheOneTried)
{
    const struct {
        const char* sWhat;
        TRtspTransport::EMode eMode;
        const char* sMount;
        bool bPlays;
    } yCases[] = {
        {"UDP", TRtspTransport::EMode::Udp, "vga", true},
        {"TCP against UDP only", TRtspTransport::EMode::Tcp, "udponly", false},
    };
    StartWindow();
    for (const Reader& reader : kReaders) {
        TRtspReception::UseGStreamer(reader.bGStreamer);
        for (const auto& cCase : yCases) {
            SCOPED_TRACE(std::string(reader.sName) + ": " + cCase.sWhat);
            TRtspTransport::SetMode(cCase.eMode);
            TConnectionState* connection = Open(QString::fromStdString(m_cPeer.url(cCase.sMount)));
            if (cCase.bPlays) {
                EXPECT_TRUE(WaitUntil([&] { return connection->State() == TConnectionState::csPlaying; }, kLongWaitMs))
                    << Said().toStdString();
            } else {
                ASSERT_TRUE(WaitUntil([&] { return Retried(); }, kLongWaitMs)) << Said().toStdString();
                EXPECT_TRUE(Said().contains(QStringLiteral("Камерата не приема избрания пренос")))
                    << Said().toStdString();
                EXPECT_FALSE(Said().contains(QStringLiteral("На живо"))) << Said().toStdString();
            }
            CloseTabs();
        }
    }
}

// libmpv's recorder cannot put a camera's A-law sound into MP4: the user is told so in Bulgarian,
// with the formats that keep it, and Matroska records picture and sound. The camera is the peer's:
// VLC's server sends sound whose times now and then step back under load, which libmpv's recorder
// takes for a failed write.
TEST_F(CamerasTest, ARecordingWithG711SoundSaysWhichFormatsKeepIt)
{
    TempDir records("zelto-sound-records");
    const QString sDir = QString::fromStdString(records.path());
    Tfrmzeltoplayer* w = StartWindow();
    TRtspReception::UseGStreamer(false);
    TConnectionState* connection = Open(QString::fromStdString(m_cPeer.url("alaw")));
    ASSERT_TRUE(WaitUntil([&] { return connection->State() == TConnectionState::csPlaying; }, kLongWaitMs))
        << Said().toStdString();
    // No sound device here: libmpv plays (and so records) the sound only with its null output.
    w->cPlayer->SetPropertyString("ao", "null");
    w->cPlayer->SetPropertyString("aid", "1");
    ASSERT_TRUE(WaitUntil([&] {
        std::string sCodec;
        w->cPlayer->GetPropertyString("current-tracks/audio/codec", sCodec, false);
        return sCodec == "pcm_alaw";
    }));
    auto* record = Component<QToolButton>(w, "SBRecord");

    QStringList yShown;
    {
        ModalResponder responder(ModalResponder::SaveAs(sDir + QStringLiteral("/cam.mp4"), "All Files (*)"));
        record->click();
        ASSERT_TRUE(
            WaitUntil([&] { return responder.classes().contains(QStringLiteral("QMessageBox")); }, kLongWaitMs));
        for (int i = 0; i < responder.count(); ++i)
            if (responder.classes()[i] == QLatin1String("QMessageBox"))
                yShown << responder.texts()[i];
    }
    ASSERT_EQ(yShown.size(), 1) << yShown.join('|').toStdString();
    EXPECT_TRUE(yShown.first().startsWith(QStringLiteral("Записът не може да започне")))
        << yShown.first().toStdString();
    EXPECT_TRUE(yShown.first().contains(QStringLiteral(".mkv"))) << yShown.first().toStdString();
    EXPECT_FALSE(yShown.first().contains(QStringLiteral("failed"), Qt::CaseInsensitive))
        << yShown.first().toStdString();
    EXPECT_FALSE(record->isChecked());

    const QString sKept = sDir + QStringLiteral("/cam.mkv");
    // Answered until the recording is stopped: a failure of it would otherwise wait for a click.
    ModalResponder responder(ModalResponder::SaveAs(sKept, "All Files (*)"));
    record->click();
    ASSERT_TRUE(WaitUntil([&] { return record->isChecked() && responder.count() > 0; }));
    QTest::qWait(3000);
    Component<QToolButton>(w, "SBStopRecording")->click();
    EXPECT_FALSE(responder.classes().contains(QStringLiteral("QMessageBox")))
        << responder.texts().join('|').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return CodecsOf(sKept) == QLatin1String("h264,pcm_alaw"); }, kLongWaitMs))
        << CodecsOf(sKept).toStdString();
}

// A recording that fills its disk says so with its folder and waits; once the disk has room it goes
// on by itself in a new part, which plays.
TEST_F(CamerasTest, AFullDiskIsSaidAndTheRecordingGoesOnOnceThereIsRoom)
{
    Tfrmzeltoplayer* w = StartWindow();
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.sName);
        TRtspReception::UseGStreamer(reader.bGStreamer);
        FillTheDiskAndMakeRoom(w);
        CloseTabs();
    }
}

void CamerasTest::FillTheDiskAndMakeRoom(Tfrmzeltoplayer* w)
{
    TempDir disk("zelto-small-disk");
    const QString sDisk = QString::fromStdString(disk.path());
    // A small disk of its own, in the test's own mount namespace (see CMakeLists.txt).
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=6m", "tmpfs", sDisk}), 0);
    struct Unmount {
        QString sPath;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {"-l", sPath}); }
    } cUnmount{sDisk};
    // All but a little room taken: the recording's first part takes the rest.
    const QString sFiller = sDisk + QStringLiteral("/filler");
    {
        QFile filler(sFiller);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        ASSERT_EQ(filler.write(QByteArray(4 * 1024 * 1024 + 512 * 1024, 'x')), 4 * 1024 * 1024 + 512 * 1024);
    }
    QStringList yShown;
    const QMetaObject::Connection cShown =
        QObject::connect(w, &Tfrmzeltoplayer::pictureTextShown, [&](const QString& sText) { yShown << sText; });
    TConnectionState* connection = Open(QString::fromStdString(m_cPeer.url("vga")));
    ASSERT_TRUE(WaitUntil([&] { return connection->State() == TConnectionState::csPlaying; }, kLongWaitMs))
        << Said().toStdString();
    auto* record = Component<QToolButton>(w, "SBRecord");
    const auto Shown = [&](const QString& sPart) {
        return std::any_of(yShown.begin(), yShown.end(), [&](const QString& sText) { return sText.contains(sPart); });
    };
    {
        ModalResponder responder(ModalResponder::SaveAs(sDisk + QStringLiteral("/cam.mp4"), "All Files (*)"));
        record->click();
        ASSERT_TRUE(WaitUntil([&] { return Shown(QStringLiteral("Дискът е пълен: ") + sDisk); }, kLongWaitMs))
            << yShown.join('|').toStdString();
        for (int i = 0; i < responder.count(); ++i)
            EXPECT_NE(responder.classes()[i], QStringLiteral("QMessageBox")) << responder.texts()[i].toStdString();
    }
    EXPECT_TRUE(record->isChecked());
    EXPECT_TRUE(ActiveTabData(w)->Recording->IsRecording());

    ASSERT_TRUE(QFile::remove(sFiller));
    const QString sNext = sDisk + QStringLiteral("/cam_2.mp4");
    ASSERT_TRUE(WaitUntil([&] { return Shown(QStringLiteral("Дискът има място")); }, kLongWaitMs))
        << yShown.join('|').toStdString();
    EXPECT_EQ(ActiveTabData(w)->Recording->File(), sNext);
    QTest::qWait(2000);
    Component<QToolButton>(w, "SBStopRecording")->click();
    EXPECT_TRUE(WaitUntil([&] { return CodecsOf(sNext) == QLatin1String("h264"); }, kLongWaitMs))
        << CodecsOf(sNext).toStdString();
    QObject::disconnect(cShown);
}
