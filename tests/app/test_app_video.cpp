// The picture and sound controls against the RTSP peer: zoom, rotation, aspect, volume and mute,
// full screen with its floating bar, recording and screenshots.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <glib.h>
#include <unistd.h>

#include "app/signalwatcher.h"
#include "live/recording.h"
#include "live/recordingtarget.h"
#include "mainwindow/frmzeltoplayer.h"
#include "mainwindow/screenshotnames.h"
#include "player/mpvbaseplayer.h"
#include "settings/datapaths.h"
#include "settings/registrysettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/succeeded.h"
#include "widgets/tabsheet.h"
#include "widgets/videopanel.h"

using zelto::test::Component;

namespace {

const char* const kVideoFilter = "Video Files (mp4) (*.mp4)";
const char* const kAllFilesFilter = "All Files (*)";

QStringList Ticked(QMenu* menu)
{
    QStringList yNames;
    for (QAction* item : menu->actions())
        if (item->isChecked())
            yNames << item->objectName();
    return yNames;
}

double ReadZoom(TMPVBasePlayer* player)
{
    double fZoom = -100;
    player->GetPropertyDouble("video-zoom", fZoom, false);
    return fZoom;
}

QString ReadText(TMPVBasePlayer* player, const char* sName)
{
    std::string sValue;
    player->GetPropertyString(sName, sValue, false);
    return QString::fromStdString(sValue);
}

std::string ReadAspect(TMPVBasePlayer* player)
{
    std::string sValue;
    player->GetVideoAspect(sValue);
    return sValue;
}

struct Probe {
    QString sFormat;
    int nStreams = 0;
    int nWidth = 0;
    int nHeight = 0;
    double fSeconds = 0;
};

// What ffprobe reads from a recorded file.
Probe ProbeFile(const QString& sPath)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
            QStringLiteral("format=format_name,duration,nb_streams:stream=codec_type,width,height"),
            QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), sPath});
    ffprobe.waitForFinished(30000);
    Probe probe;
    for (const QString& sLine : QString::fromUtf8(ffprobe.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString sKey = sLine.section(QLatin1Char('='), 0, 0);
        const QString sValue = sLine.section(QLatin1Char('='), 1);
        if (sKey == QLatin1String("format_name"))
            probe.sFormat = sValue;
        else if (sKey == QLatin1String("nb_streams"))
            probe.nStreams = sValue.toInt();
        else if (sKey == QLatin1String("width"))
            probe.nWidth = sValue.toInt();
        else if (sKey == QLatin1String("height"))
            probe.nHeight = sValue.toInt();
        else if (sKey == QLatin1String("duration"))
            probe.fSeconds = sValue.toDouble();
    }
    return probe;
}

} // namespace

// Helpers without a stream ----------------------------------------------------------------------------

TEST(VideoControlHelpers, RecordingTargetFollowsTheChosenFilter)
{
    struct Case {
        const char* sChosen;
        bool bVideoFilter;
        const char* sExpected;
    };
    const Case cases[] = {
        {"/data/clip", true, "/data/clip.mp4"},
        {"/data/clip.avi", true, "/data/clip.mp4"},
        {"/data/clip.mp4", true, "/data/clip.mp4"},
        {"/data/my.rec.mkv", true, "/data/my.rec.mp4"},
        {"/da.ta/clip", true, "/da.ta/clip.mp4"},
        {"/data/.hidden", true, "/data/.hidden.mp4"},
        {"/data/clip", false, "/data/clip"},
        {"/data/clip.mkv", false, "/data/clip.mkv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zelto::RecordingTarget(QString::fromUtf8(c.sChosen), c.bVideoFilter), QString::fromUtf8(c.sExpected))
            << c.sChosen;
}

TEST(VideoControlHelpers, RecordingSuggestionIsTheCameraNameFitForAFileWithTheTime)
{
    const QDateTime tWhen(QDate(2024, 3, 15), QTime(13, 45, 9));
    struct Case {
        const char* sTitle;
        const char* sExpected;
    };
    const Case cases[] = {
        {"Двор", "Двор 2024-03-15 13-45-09.mp4"},
        {"Вход/Изход", "Вход Изход 2024-03-15 13-45-09.mp4"},
        {"a\\b\tc\nd", "a b c d 2024-03-15 13-45-09.mp4"},
        {"../..", "Запис 2024-03-15 13-45-09.mp4"},
        {".hidden", "hidden 2024-03-15 13-45-09.mp4"},
        {"Cam 2.1", "Cam 2.1 2024-03-15 13-45-09.mp4"},
        {"", "Запис 2024-03-15 13-45-09.mp4"},
        {"rtsp://admin:***@192.168.1.64:554/Streaming/Channels/101", "192.168.1.64 2024-03-15 13-45-09.mp4"},
        {"rtsp://admin:secret@cam.local/live", "cam.local 2024-03-15 13-45-09.mp4"},
        {"http://[::1]:8080/video", "[::1] 2024-03-15 13-45-09.mp4"},
        {"clip.MKV", "clip 2024-03-15 13-45-09.mp4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zelto::RecordingSuggestion(QString::fromUtf8(c.sTitle), tWhen), QString::fromUtf8(c.sExpected))
            << c.sTitle;
}

// A folder is offered again only while a file can be made in it; permission bits alone let root into /proc,
// where the dialog would hang.
TEST(VideoControlHelpers, TheSaveDialogStartsOnlyInAFolderThatTakesFiles)
{
    const TempDir cTemp("zelto-folders");
    const QString sTemp = QString::fromStdString(cTemp.path());
    const QString sVideos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    ASSERT_TRUE(QDir().mkpath(sVideos));
    const QString sFile = QDir(sTemp).filePath(QStringLiteral("file"));
    ASSERT_TRUE(QFile(sFile).open(QIODevice::WriteOnly));
    const struct {
        QString sLastUsed, sExpected;
    } cases[] = {
        {QString(), sVideos},
        {sTemp, sTemp},
        {QStringLiteral("/proc"), sVideos},
        {QDir(sTemp).filePath(QStringLiteral("gone")), sVideos},
        {sFile, sVideos},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zelto::RecordingStartFolder(c.sLastUsed), c.sExpected) << c.sLastUsed.toStdString();
    EXPECT_EQ(QDir(sTemp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("file")}); // the trial leaves nothing behind
}

TEST(VideoControlHelpers, ScreenShotNamesPackTheTimeAndNeverRepeat)
{
    // 2024-03-15 13:45:59: year 44, month 3, day 15, hour 13, minute 45, 29 two-second steps.
    const QDateTime tWhen(QDate(2024, 3, 15), QTime(13, 45, 59));
    const std::int32_t nExpected = (44 << 25) | (3 << 21) | (15 << 16) | (13 << 11) | (45 << 5) | 29;
    EXPECT_EQ(zelto::PackedDosDateTime(tWhen), nExpected);
    // From 2044 on the top bit is set: the number is written as negative, as a signed 32-bit value.
    EXPECT_LT(zelto::PackedDosDateTime(QDateTime(QDate(2045, 1, 1), QTime(0, 0))), 0);

    TempDir folder("zelto-shots");
    const QString sFolder = QString::fromStdString(folder.path());
    const QString sStem = QStringLiteral("ScreenShot_%1").arg(nExpected);
    zelto::TScreenShotNames names;
    EXPECT_EQ(names.Take(sFolder, tWhen), sStem + QStringLiteral(".png"));
    // Requested and not written yet, then written: either way the name is taken.
    EXPECT_EQ(names.Take(sFolder, tWhen.addSecs(-1)), sStem + QStringLiteral("_2.png"));
    QFile(QDir(sFolder).filePath(sStem + QStringLiteral(".png"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(names.Take(sFolder, tWhen), sStem + QStringLiteral("_3.png"));
    // A file left by an earlier run counts too.
    zelto::TScreenShotNames later;
    EXPECT_EQ(later.Take(sFolder, tWhen), sStem + QStringLiteral("_2.png"));
}

// Zoom, rotation, aspect -------------------------------------------------------------------------------

TEST_F(StreamTest, ZoomStepsKeysAndTypedValues)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("Z"));
    ASSERT_TRUE(WaitPlaying());
    TMPVBasePlayer* player = w->cPlayer;

    for (int i = 0; i < 10; ++i)
        Component<QAction>(w, "Zoom1")->trigger();
    EXPECT_NEAR(ReadZoom(player), 1.0, 1e-6);
    EXPECT_EQ(Ticked(Component<QMenu>(w, "PopupZoom")), QStringList{QStringLiteral("Zoom1")});

    // Shortcuts need the window active; under a busy X server that can take a while.
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == w; }));
    QTest::keyClick(w, Qt::Key_G, Qt::ControlModifier);
    EXPECT_NEAR(ReadZoom(player), 0.9, 1e-6);
    EXPECT_EQ(Ticked(Component<QMenu>(w, "PopupZoom")), QStringList{QStringLiteral("Zoom2")});
    QTest::keyClick(w, Qt::Key_H, Qt::ControlModifier);
    EXPECT_NEAR(ReadZoom(player), 1.0, 1e-6);
    EXPECT_EQ(Ticked(Component<QMenu>(w, "PopupZoom")), QStringList{QStringLiteral("Zoom1")});

    struct Typed {
        const char* sText; // nullptr: the box is cancelled
        bool bError;
        double fZoom;      // after the answer
        const char* sTick; // after the answer
    };
    const Typed cases[] = {
        {"1,5", true, 1.0, "Zoom1"},
        {"abc", true, 1.0, "Zoom1"},
        {"   ", false, 1.0, "Zoom1"},
        {nullptr, false, 1.0, "Zoom1"},
        {" -0.5 ", false, -0.5, "EnterZoom1"},
        {"2.25", false, 2.25, "EnterZoom1"},
    };
    for (const Typed& c : cases) {
        ModalResponder responder([&c](QWidget* modal) {
            auto* box = qobject_cast<QInputDialog*>(modal);
            if (box && c.sText)
                box->setTextValue(QString::fromUtf8(c.sText));
            if (box && !c.sText)
                box->reject();
            else
                ModalResponder::Accept(modal);
        });
        Component<QAction>(w, "EnterZoom1")->trigger();
        ASSERT_GE(responder.count(), 1);
        EXPECT_EQ(responder.texts().first(), QStringLiteral("Zoom "));
        const QStringList yErrors = responder.texts().mid(1);
        EXPECT_EQ(yErrors, c.bError ? QStringList{QStringLiteral("Enter valid zoom")} : QStringList()) << c.sText;
        EXPECT_NEAR(ReadZoom(player), c.fZoom, 1e-6) << (c.sText ? c.sText : "cancel");
        EXPECT_EQ(Ticked(Component<QMenu>(w, "PopupZoom")), QStringList{QString::fromLatin1(c.sTick)})
            << (c.sText ? c.sText : "cancel");
    }

    Component<QAction>(w, "D1")->trigger();
    std::int64_t nZoom = -1;
    EXPECT_EQ(player->GetPropertyInt64("video-zoom", nZoom, false), 0);
    EXPECT_EQ(nZoom, 0);
    EXPECT_EQ(Ticked(Component<QMenu>(w, "PopupZoom")), QStringList{QStringLiteral("D1")});
}

TEST_F(StreamTest, RotationAndAspectItemsSetThePictureAndTickOneItem)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("R"));
    Component<QTimer>(w, "Timer1")->stop(); // the shape probe stays undone: the default aspect is not known yet
    ASSERT_TRUE(WaitPlaying());
    TMPVBasePlayer* player = w->cPlayer;

    const std::pair<QAction*, const char*> rotations[] = {{Component<QAction>(w, "Rotate90clockwise1"), "90"},
        {Component<QAction>(w, "Rotate180clockwise1"), "180"}, {Component<QAction>(w, "Rotate270clockwise1"), "270"},
        {Component<QAction>(w, "NormalPosition1"), "0"}};
    for (const auto& rotation : rotations) {
        rotation.first->trigger();
        EXPECT_EQ(ReadText(player, "video-rotate"), QString::fromLatin1(rotation.second));
        EXPECT_EQ(Ticked(Component<QMenu>(w, "PopupRotate")), QStringList{rotation.first->objectName()});
    }

    struct Aspect {
        const char* sItem;
        const char* sRead; // the shape as the player reads it back afterwards
    };
    const Aspect aspects[] = {{"N41", "1.333333"}, {"N21", "2.350000"}, {"N11", "1.000000"}, {"N1491", "1.600000"},
        {"A1", "1.777778"}, {"N541", "1.375000"}};
    for (const Aspect& aspect : aspects) {
        QAction* item = Component<QMenu>(w, "PopupAspectRatio")->findChild<QAction*>(QString::fromLatin1(aspect.sItem));
        ASSERT_NE(item, nullptr) << aspect.sItem;
        item->trigger();
        // libmpv applies the shape with the next picture.
        EXPECT_TRUE(WaitUntil([&] { return ReadAspect(player) == aspect.sRead; }, 5000))
            << aspect.sItem << " reads " << ReadAspect(player);
        EXPECT_EQ(Ticked(Component<QMenu>(w, "PopupAspectRatio")), QStringList{QString::fromLatin1(aspect.sItem)});
    }

    // After the probe the default is the stream's own shape, written as it measured it.
    Component<QTimer>(w, "Timer1")->start();
    ASSERT_TRUE(WaitUntil([&] { return !Component<QTimer>(w, "Timer1")->isActive(); }));
    EXPECT_EQ(ActiveTabData(w)->DefaultAspect, QStringLiteral("1.777778"));
    Component<QAction>(w, "A1")->trigger();
    EXPECT_EQ(ReadAspect(player), "1.777778");
    EXPECT_EQ(Ticked(Component<QMenu>(w, "PopupAspectRatio")), QStringList{QStringLiteral("A1")});
}

// Sound ----------------------------------------------------------------------------------------------------

TEST_F(StreamTest, VolumeBarAndMuteButton)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("V"));
    ASSERT_TRUE(WaitPlaying());
    TMPVBasePlayer* player = w->cPlayer;
    auto muteIcon = [&] { return Component<QToolButton>(w, "SBMute")->property("iconName").toString(); };
    // The user moves the bar to nPos, at a pace the player's reports keep up with.
    auto moveBar = [&](int nPos) {
        Component<QScrollBar>(w, "SBVolume")->setSliderPosition(nPos); // as a drag does: the bar reports a move
        if (nPos > 0) {
            ASSERT_TRUE(WaitUntil([&] { return player->Volume() == nPos; })) << nPos;
        }
    };

    moveBar(50);
    EXPECT_FALSE(player->Mute());
    EXPECT_EQ(muteIcon(), QStringLiteral("speaker"));

    // Straight to 0: nothing is written, and the last reported volume (50) says "not muted".
    moveBar(0);
    EXPECT_EQ(player->Volume(), 50);
    EXPECT_FALSE(player->Mute());
    EXPECT_EQ(muteIcon(), QStringLiteral("speaker"));

    // Down through 1 to 0: muted, the volume stays at 1.
    for (int nPos : {20, 5, 2, 1, 0})
        moveBar(nPos);
    ASSERT_TRUE(WaitUntil([&] { return player->Mute(); }));
    EXPECT_EQ(player->Volume(), 1);
    EXPECT_EQ(muteIcon(), QStringLiteral("SpeakerMute"));

    // Up again in one jump: unmuted, whatever the player reported last.
    moveBar(30);
    EXPECT_EQ(muteIcon(), QStringLiteral("speaker"));
    EXPECT_TRUE(WaitUntil([&] { return !player->Mute(); }));

    // The mute button: muting puts the bar at 0; unmuting always gives volume 100.
    Component<QToolButton>(w, "SBMute")->click();
    ASSERT_TRUE(WaitUntil([&] { return player->Mute(); }));
    EXPECT_EQ(muteIcon(), QStringLiteral("SpeakerMute"));
    EXPECT_EQ(Component<QScrollBar>(w, "SBVolume")->value(), 0);
    Component<QToolButton>(w, "SBMute")->click();
    ASSERT_TRUE(WaitUntil([&] { return !player->Mute() && player->Volume() == 100; }));
    EXPECT_EQ(muteIcon(), QStringLiteral("speaker"));
}

// Full screen -------------------------------------------------------------------------------------------

TEST_F(StreamTest, FullScreenByDoubleClickAndEscWithTheFloatingBar)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("F"));
    ASSERT_TRUE(WaitPlaying());
    TVideoPanel* panel = ActiveTab(w)->VideoPanel();
    auto layout = [&] {
        return QStringList{Component<QWidget>(w, "PanelCameras")->isVisible() ? "cameras" : "-",
            Component<QFrame>(w, "PHead")->isVisible() ? "head" : "-",
            Component<QFrame>(w, "PFoter")->isVisible() ? "footer" : "-", Tabs(w)->tabBar()->isVisible() ? "tabs" : "-",
            w->windowFlags().testFlag(Qt::FramelessWindowHint) ? "borderless" : "border",
            w->isMaximized() ? "maximised" : "normal",
            Tabs(w)->palette().color(QPalette::Window) == Qt::black ? "black" : "face"};
    };
    const QStringList yWindowed{"cameras", "head", "footer", "tabs", "border", "normal", "face"};

    // Without a window manager nothing resizes a maximised window: it covers the screen from the start.
    w->setGeometry(0, 0, 1920, 1080);
    QTest::mouseDClick(panel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(layout(), (QStringList{"-", "-", "-", "-", "borderless", "maximised", "black"}));
    ASSERT_TRUE(WaitUntil([&] { return panel->height() == 1080; }));
    w->Scale = 1.0;
    struct Move {
        int nY;
        bool bShown; // afterwards
    };
    const Move moves[] = {
        {1001, true}, {950, true}, {880, true}, {879, false}, {1000, false}, {950, false}, {1079, true}};
    for (const Move& move : moves) {
        QTest::mouseMove(panel, QPoint(400, move.nY));
        ASSERT_TRUE(WaitUntil([&] { return Component<QWidget>(w, "FSBar")->isVisible() == move.bShown; })) << move.nY;
    }
    const QWidget* fsBar = Component<QWidget>(w, "FSBar");
    EXPECT_EQ(fsBar->geometry(), QRect(0, 1080 - fsBar->height(), 1920, fsBar->height()));
    EXPECT_TRUE(Component<QToolButton>(w, "FSBarPlay")->isChecked());
    EXPECT_FALSE(Component<QToolButton>(w, "FSBarPause")->isChecked());
    EXPECT_TRUE(Component<QToolButton>(w, "FSBarStop")->isEnabled());

    // Esc leaves full screen, also when typed over the bar (a window of its own), and the bar goes too.
    QTest::keyClick(Component<QToolButton>(w, "FSBarPause"), Qt::Key_Escape);
    EXPECT_EQ(layout(), yWindowed);
    EXPECT_FALSE(Component<QWidget>(w, "FSBar")->isVisible());

    // The toolbar button toggles too; a double-click on the picture leaves.
    Component<QToolButton>(w, "SBFullScreen")->click();
    EXPECT_EQ(layout().mid(0, 5), (QStringList{"-", "-", "-", "-", "borderless"}));
    QTest::mouseDClick(panel, Qt::LeftButton);
    EXPECT_EQ(layout(), yWindowed);
}

// Recording -------------------------------------------------------------------------------------------------

class RecordingTest : public StreamTest {
protected:
    // GStreamer's word that a file's branch got frames before the stream's events fails the test.
    void SetUp() override
    {
        StreamTest::SetUp();
        s_nFlowBeforeEvents = 0;
        m_nLogHandler = g_log_set_handler(
            "GStreamer", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
            [](const gchar* sDomain, GLogLevelFlags eLevel, const gchar* sMessage, gpointer) {
                if (sMessage && std::strstr(sMessage, "data flow before")) {
                    ++s_nFlowBeforeEvents;
                }
                g_log_default_handler(sDomain, eLevel, sMessage, nullptr);
            },
            nullptr);
    }
    void TearDown() override
    {
        StreamTest::TearDown();
        g_log_remove_handler("GStreamer", m_nLogHandler);
        EXPECT_EQ(s_nFlowBeforeEvents.load(), 0);
    }
    // Plays the HD stream, records it into sFile through the save dialog with sFilter for about nMs.
    Tfrmzeltoplayer* StartRecording(const QString& sFile, const char* sFilter, int nMs = 3000)
    {
        Tfrmzeltoplayer* w = StartWindow();
        w->PlayFile(Url("hd"), QStringLiteral("Rec"));
        EXPECT_TRUE(WaitPlaying());
        Record(w, sFile, sFilter);
        QTest::qWait(nMs);
        return w;
    }
    // Records the active tab into sFile through the save dialog with sFilter.
    static void Record(Tfrmzeltoplayer* w, const QString& sFile, const char* sFilter)
    {
        {
            ModalResponder responder(ModalResponder::SaveAs(sFile, sFilter));
            Component<QToolButton>(w, "SBRecord")->click();
        }
        EXPECT_TRUE(Component<QToolButton>(w, "SBRecord")->isChecked());
    }
    static inline std::atomic<int> s_nFlowBeforeEvents{0};
    guint m_nLogHandler = 0;
    QString Target(const char* sName) const { return QDir(QString::fromStdString(m_cData->path())).filePath(sName); }
    // Parts of a few seconds, so that a test sees several; read when the window starts.
    static void UseShortSegments()
    {
        ASSERT_TRUE(Succeeded(zelto::RegistrySettings().WriteRegRecordSegmentSeconds(3)));
    }
    // A closed part: ffprobe reads a second or more of the whole picture from it.
    static void ExpectComplete(const QString& sPart)
    {
        const Probe probe = ProbeFile(sPart);
        EXPECT_GE(probe.fSeconds, 1.0) << sPart.toStdString();
        EXPECT_EQ(probe.nWidth, 1280) << sPart.toStdString();
        EXPECT_EQ(probe.nHeight, 720) << sPart.toStdString();
    }
};

// Without a stop, a recording moves on into its next file each time a segment's length has passed;
// the files it leaves behind are closed and play while it goes on, and the buttons do not move.
TEST_F(RecordingTest, ARecordingGoesOnInSegmentsEachClosedComplete)
{
    UseShortSegments();
    Tfrmzeltoplayer* w = StartRecording(Target("seg"), kVideoFilter, 0);
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(Target("seg_3.mp4")); }, 30000));
    EXPECT_TRUE(Component<QToolButton>(w, "SBRecord")->isChecked());
    EXPECT_FALSE(Component<QToolButton>(w, "SBStopRecording")->isChecked());
    EXPECT_TRUE(ActiveTabData(w)->Recording->File().startsWith(Target("seg_")));
    ExpectComplete(Target("seg.mp4"));
    ExpectComplete(Target("seg_2.mp4"));
    const QString sLast = ActiveTabData(w)->Recording->File();
    Component<QToolButton>(w, "SBStopRecording")->click();
    EXPECT_FALSE(Component<QToolButton>(w, "SBRecord")->isChecked());
    EXPECT_TRUE(ActiveTabData(w)->Recording->File().isEmpty());
    // Stopped, it starts no further part and the last one stops growing.
    const QStringList yParts = QDir(Target("")).entryList(QDir::Files);
    ASSERT_TRUE(WaitUntil([&] { return !ProbeFile(sLast).sFormat.isEmpty(); })); // closed
    const qint64 nLastSize = QFileInfo(sLast).size();
    QTest::qWait(4000); // longer than a segment
    EXPECT_EQ(QDir(Target("")).entryList(QDir::Files), yParts);
    EXPECT_EQ(QFileInfo(sLast).size(), nLastSize);
}

// The other side of the test below, in a process of its own: records into $ZELTO_RECORD_INTO/seg
// in short parts until it is killed.
TEST_F(RecordingTest, RecordsUntilKilled)
{
    const QString sFolder = qEnvironmentVariable("ZELTO_RECORD_INTO");
    if (sFolder.isEmpty())
        GTEST_SKIP() << "started by AKilledProgramLeavesItsClosedSegmentsPlayable";
    UseShortSegments();
    StartRecording(QDir(sFolder).filePath(QStringLiteral("seg")), kVideoFilter, 0);
    for (;;)
        QTest::qWait(1000);
}

// Killed with the program, a recording loses only the part it was writing.
TEST_F(RecordingTest, AKilledProgramLeavesItsClosedSegmentsPlayable)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZELTO_RECORD_INTO"), Target(""));
    // Whatever the killed process leaves in its temporary folders goes with this test's folder.
    QDir().mkpath(Target("tmp"));
    environment.insert(QStringLiteral("TMPDIR"), Target("tmp"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RecordingTest.RecordsUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    const bool bThirdPart = WaitUntil([&] { return QFileInfo::exists(Target("seg_3.mp4")); }, 60000);
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished();
    ASSERT_TRUE(bThirdPart) << "the recording never went on into a third file";
    ExpectComplete(Target("seg.mp4"));
    ExpectComplete(Target("seg_2.mp4"));
}

// Each way of ending a recording leaves a complete file. Closing a recording tab, or the program while
// a tab records, asks first: Cancel leaves it all as it was, recording on, OK closes. After a
// termination signal nobody is asked and the file is finished all the same.
TEST_F(RecordingTest, EachWayOfEndingLeavesACompletePlayableFile)
{
    enum class End { StopRecording, CloseItem, TabButton, StopButton, Quit, Signal };
    const char* const sTabQuestion = "Този таб записва. Да се спре ли записът и да се затвори табът?";
    struct Case {
        const char* sFile;
        End eEnd;
        const char* sQuestion; // none: the recording ends without one
    };
    const Case cases[] = {
        {"stop", End::StopRecording, nullptr},
        {"tab", End::CloseItem, sTabQuestion},
        {"tabbutton", End::TabButton, sTabQuestion},
        {"stopbutton", End::StopButton, sTabQuestion},
        {"quit", End::Quit, "Тече запис. Да се спре ли записът и да се затвори програмата?"},
        {"signal", End::Signal, nullptr},
    };
    const auto fnAnswer = [](QMessageBox::StandardButton eButton) {
        return [eButton](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->button(eButton)->click();
        };
    };
    for (const Case& c : cases) {
        const QString sFile = Target(c.sFile) + QStringLiteral(".mp4");
        Tfrmzeltoplayer* w = StartRecording(Target(c.sFile), kVideoFilter);
        if (c.eEnd == End::Signal)
            zelto::CloseOnTerminationSignals(w);
        EXPECT_EQ(ActiveTabData(w)->Recording->File(), sFile);
        const std::function<void()> fnEnd = [&] {
            switch (c.eEnd) {
            case End::StopRecording:
                Component<QToolButton>(w, "SBStopRecording")->click();
                break;
            case End::CloseItem:
                Component<QAction>(w, "C1")->trigger();
                break;
            case End::TabButton:
                emit Tabs(w)->tabCloseRequested(0);
                break;
            case End::StopButton:
                Component<QToolButton>(w, "SBStop")->click();
                break;
            case End::Quit:
                Component<QToolButton>(w, "SBExit")->click();
                break;
            case End::Signal:
                std::raise(SIGTERM);
                break;
            }
        };
        if (c.sQuestion) {
            ModalResponder cancel(fnAnswer(QMessageBox::Cancel));
            fnEnd();
            EXPECT_EQ(cancel.texts(), QStringList{QString::fromUtf8(c.sQuestion)}) << c.sFile;
            EXPECT_TRUE(w->isVisible()) << c.sFile;
            EXPECT_EQ(Tabs(w)->count(), 1) << c.sFile;
            EXPECT_EQ(ActiveTabData(w)->Recording->File(), sFile) << c.sFile;
            EXPECT_TRUE(Component<QToolButton>(w, "SBRecord")->isChecked()) << c.sFile;
        }
        {
            ModalResponder ok(fnAnswer(QMessageBox::Ok));
            fnEnd();
            if (c.eEnd == End::Signal) {
                ASSERT_TRUE(WaitUntil([&] { return !w->isVisible(); }));
            }
            EXPECT_EQ(ok.texts(), c.sQuestion ? QStringList{QString::fromUtf8(c.sQuestion)} : QStringList()) << c.sFile;
        }
        if (c.eEnd == End::StopRecording) {
            EXPECT_FALSE(Component<QToolButton>(w, "SBRecord")->isChecked());
            EXPECT_TRUE(Component<QToolButton>(w, "SBStopRecording")->isChecked());
        } else {
            EXPECT_EQ(Tabs(w)->count(), 0) << c.sFile;
            EXPECT_EQ(w->isVisible(), c.eEnd != End::Quit && c.eEnd != End::Signal) << c.sFile;
        }
        // The file is complete once libmpv has let go of it; the stop button keeps the player running.
        ASSERT_TRUE(WaitUntil([&] { return ProbeFile(sFile).fSeconds >= 2.0; }, 15000)) << c.sFile;
        const Probe probe = ProbeFile(sFile);
        EXPECT_TRUE(probe.sFormat.contains(QLatin1String("mp4"))) << probe.sFormat.toStdString();
        EXPECT_EQ(probe.nStreams, 1);
        EXPECT_EQ(probe.nWidth, 1280);
        EXPECT_EQ(probe.nHeight, 720);
        CloseWindow();
    }
}

// While the active tab records, the footer counts the time in red and the picture carries a mark;
// a tab that does not record shows no time, and both go with the stop.
QStringList Alarms(const QList<QByteArray>& yLines); // with the program's log, below

TEST_F(RecordingTest, TheFooterCountsTheRecordingAndThePictureIsMarked)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("Rec"));
    ASSERT_TRUE(WaitPlaying());
    QLabel* time = Component<QLabel>(w, "LRecording");
    EXPECT_FALSE(time->isVisible());
    QSignalSpy marks(w, &Tfrmzeltoplayer::recordingMarkShown);
    Record(w, Target("timed"), kVideoFilter);
    EXPECT_TRUE(time->isVisible());
    EXPECT_EQ(time->text(), QStringLiteral("REC 00:00"));
    EXPECT_EQ(marks.count(), 1);
    EXPECT_TRUE(!marks.isEmpty() && marks.last().at(0).toBool());
    ASSERT_TRUE(WaitUntil([&] { return time->text() == QStringLiteral("REC 00:02"); }));

    w->PlayFile(Url("vga"), QStringLiteral("Other"));
    EXPECT_FALSE(time->isVisible());
    Tabs(w)->setCurrentIndex(0);
    EXPECT_TRUE(time->isVisible());
    EXPECT_TRUE(time->text().startsWith(QStringLiteral("REC 00:0")));

    Component<QToolButton>(w, "SBStopRecording")->click();
    EXPECT_FALSE(time->isVisible());
    EXPECT_EQ(marks.count(), 2);
    EXPECT_FALSE(marks.last().at(0).toBool());
    // libmpv took both the mark and its removal.
    QFile log(DataFile(QStringLiteral("zelto.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(Alarms(log.readAll().split('\n')).join(QLatin1Char('\n')).toStdString(), "");
}

// A tab records into one file at a time: while it records, REC stays down and its hint names the file
// and how to stop; pressed again it stops, without a second save dialog. Another tab's REC is its own.
TEST_F(RecordingTest, RecPressedWhileRecordingStopsTheRecordingItShows)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("Rec"));
    ASSERT_TRUE(WaitPlaying());
    QToolButton* rec = Component<QToolButton>(w, "SBRecord");
    ASSERT_TRUE(QDir().mkpath(Target("rec")));
    const QString sFile = Target("rec/once.mp4");
    const QString sIdleHint = QStringLiteral("Запис");
    const QString sRecordingHint = QStringLiteral("Записва в %1.\nНатиснете отново или „Стоп на записа“, за да спрете.")
                                       .arg(QDir::toNativeSeparators(sFile));
    EXPECT_EQ(rec->toolTip().toStdString(), sIdleHint.toStdString());
    Record(w, Target("rec/once"), kVideoFilter);
    EXPECT_EQ(rec->toolTip().toStdString(), sRecordingHint.toStdString());

    w->PlayFile(Url("vga"), QStringLiteral("Other"));
    ASSERT_TRUE(WaitPlaying());
    EXPECT_FALSE(rec->isChecked());
    EXPECT_EQ(rec->toolTip().toStdString(), sIdleHint.toStdString());
    Tabs(w)->setCurrentIndex(0);
    EXPECT_TRUE(rec->isChecked());
    EXPECT_EQ(rec->toolTip().toStdString(), sRecordingHint.toStdString());
    QTest::qWait(2000);

    {
        ModalResponder responder([](QWidget* modal) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        rec->click();
        QTest::qWait(500); // room for a dialog, which must not come
        EXPECT_EQ(responder.classes(), QStringList());
    }
    EXPECT_FALSE(rec->isChecked());
    EXPECT_TRUE(Component<QToolButton>(w, "SBStopRecording")->isChecked());
    EXPECT_EQ(rec->toolTip().toStdString(), sIdleHint.toStdString());
    EXPECT_TRUE(ActiveTabData(w)->Recording->File().isEmpty());
    EXPECT_FALSE(Component<QLabel>(w, "LRecording")->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return ProbeFile(sFile).fSeconds >= 1.0; }, 15000));
    EXPECT_EQ(QDir(Target("rec")).entryList(QDir::Files), QStringList{QStringLiteral("once.mp4")});
}

TEST_F(RecordingTest, AllFilesKeepsTheChosenName)
{
    // A name with an extension other than .mp4 records in that format, into exactly that name.
    Tfrmzeltoplayer* w = StartRecording(Target("clip.mkv"), kAllFilesFilter, 2500);
    EXPECT_EQ(ActiveTabData(w)->Recording->File(), Target("clip.mkv"));
    Component<QToolButton>(w, "SBStopRecording")->click();
    ASSERT_TRUE(WaitUntil([&] { return ProbeFile(Target("clip.mkv")).fSeconds >= 1.0; }, 15000));
    EXPECT_TRUE(ProbeFile(Target("clip.mkv")).sFormat.contains(QLatin1String("matroska")));
    EXPECT_FALSE(QFileInfo::exists(Target("clip.mp4")));
}

// A file libmpv cannot make or write releases the record button and says why, once.
TEST_F(RecordingTest, AFailedRecordingIsReportedOnce)
{
    const QString sFull = Target("full.mp4");
    ASSERT_EQ(symlink("/dev/full", sFull.toLocal8Bit().constData()), 0);
    struct Case {
        QString sFile;
        const char* sFilter;
        const char* sReason;
    };
    const char* const sNeedsExtension = "Форматът на записа се избира по разширението на името на файла: "
                                        "дайте име с разширение, например .mp4 или .mkv.";
    const Case cases[] = {
        {QStringLiteral("/proc/zelto_record.mp4"), kVideoFilter,
            "Файлът на записа не може да бъде създаден: проверете папката и правото да се пише в нея."},
        {sFull, kVideoFilter,
            "Записът не може да започне: дискът е пълен или форматът на файла не побира потока на камерата. "
            "Звук G.711 (A-law, µ-law) се пази в .mkv и .mov, не в .mp4."},
        // libmpv picks the format by the extension; without one, or with one it does not know, there
        // is nothing to record into.
        {Target("noextension"), kAllFilesFilter, sNeedsExtension},
        {Target("clip.zzz"), kAllFilesFilter, sNeedsExtension},
    };
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("Rec"));
    ASSERT_TRUE(WaitPlaying());
    for (const Case& c : cases) {
        QStringList yShown; // message boxes other than Qt's question about replacing a file, in Bulgarian
        {
            ModalResponder responder(ModalResponder::SaveAs(c.sFile, c.sFilter));
            Component<QToolButton>(w, "SBRecord")->click();
            ASSERT_TRUE(WaitUntil([&] { return !Component<QToolButton>(w, "SBRecord")->isChecked(); }, 15000))
                << c.sReason;
            QTest::qWait(1000); // room for a second report, which must not come
            for (int i = 0; i < responder.count(); ++i)
                if (responder.classes()[i] == QLatin1String("QMessageBox") &&
                    !responder.texts()[i].contains(QStringLiteral("вече съществува")))
                    yShown << responder.texts()[i];
        }
        std::string sRecorded;
        w->cPlayer->GetPropertyString("stream-record", sRecorded, false);
        EXPECT_EQ(sRecorded, "");
        EXPECT_TRUE(ActiveTabData(w)->Recording->File().isEmpty());
        EXPECT_EQ(yShown, QStringList{QString::fromUtf8(c.sReason) + QLatin1Char('\n') + c.sFile});
    }
    EXPECT_EQ(Tabs(w)->count(), 1); // nothing else happened to the tab
}

// The dialog offers the camera's name with the time, only the name selected, in the Videos folder at
// first and afterwards in the folder the last recording went into.
TEST_F(RecordingTest, TheSaveDialogOffersTheCameraNameInTheFolderUsedLast)
{
    const QString sVideos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    ASSERT_TRUE(QDir().mkpath(sVideos));
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("Двор/Вход"));
    ASSERT_TRUE(WaitPlaying());
    struct Offer {
        QString sFolder, sName, sSelected;
    };
    // Opens the dialog and cancels it, keeping what it offered.
    auto offered = [&] {
        Offer offer;
        ModalResponder responder([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog)
                return;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            offer = {dialog->directory().absolutePath(), edit->text(), edit->selectedText()};
            dialog->reject();
        });
        Component<QToolButton>(w, "SBRecord")->click();
        EXPECT_FALSE(Component<QToolButton>(w, "SBRecord")->isChecked());
        return offer;
    };

    const Offer first = offered();
    EXPECT_EQ(first.sFolder, QDir(sVideos).absolutePath());
    EXPECT_TRUE(first.sName.startsWith(QStringLiteral("Двор Вход 20"))) << first.sName.toStdString();
    EXPECT_TRUE(first.sName.endsWith(QStringLiteral(".mp4"))) << first.sName.toStdString();
    EXPECT_EQ(first.sSelected + QStringLiteral(".mp4"), first.sName);

    const QString sElsewhere = Target("elsewhere");
    ASSERT_TRUE(QDir().mkpath(sElsewhere));
    {
        ModalResponder responder(
            ModalResponder::SaveAs(QDir(sElsewhere).filePath(QStringLiteral("rec")), kVideoFilter));
        Component<QToolButton>(w, "SBRecord")->click();
    }
    ASSERT_TRUE(Component<QToolButton>(w, "SBRecord")->isChecked());
    Component<QToolButton>(w, "SBStopRecording")->click();
    EXPECT_EQ(offered().sFolder, QDir(sElsewhere).absolutePath());

    // Gone into /proc, whose files never end, the dialog lists it without reading them.
    bool bListed = false;
    {
        ModalResponder responder([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog)
                return;
            QSignalSpy loaded(dialog->findChild<QFileSystemModel*>(), &QFileSystemModel::directoryLoaded);
            dialog->setDirectory(QStringLiteral("/proc"));
            bListed = loaded.wait(10000);
            QTest::qWait(500); // the entries' types are asked for as they come in
            dialog->reject();
        });
        Component<QToolButton>(w, "SBRecord")->click();
    }
    EXPECT_TRUE(bListed);
}

TEST_F(StreamTest, RecordAndStopRecordingWithoutATabSpringBack)
{
    Tfrmzeltoplayer* w = StartWindow();
    for (QToolButton* button : {Component<QToolButton>(w, "SBRecord"), Component<QToolButton>(w, "SBStopRecording")}) {
        button->setEnabled(true);
        button->click();
        EXPECT_FALSE(button->isChecked()) << button->objectName().toStdString();
    }
}

// Screenshots -------------------------------------------------------------------------------------------------

TEST_F(StreamTest, ScreenShotsGoIntoTheScreenshotsFolderAndNeverReplaceEachOther)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("S"));
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer->CurrentSeconds() > 1.0; }));
    const QDir folder(DataFile(QStringLiteral("screenshots")));
    auto shots = [&] { return folder.entryList({QStringLiteral("ScreenShot_*.png")}, QDir::Files); };
    QSignalSpy pictureTexts(w, &Tfrmzeltoplayer::pictureTextShown);

    Component<QToolButton>(w, "SBScreenShot")->click();
    Component<QToolButton>(w, "SBScreenShot")->click();
    ASSERT_TRUE(WaitUntil([&] { return shots().size() == 2; }));
    QStringList yNames = shots();
    yNames.sort();
    EXPECT_TRUE(yNames[0].startsWith(QLatin1String("ScreenShot_")));
    // The picture says which file and where.
    QStringList yTexts;
    for (const QList<QVariant>& shown : pictureTexts)
        yTexts << shown.at(0).toString();
    yTexts.sort();
    QStringList yExpected;
    for (const QString& sName : yNames)
        yExpected << sName + QStringLiteral("\nв папка ") + DataFile(QStringLiteral("screenshots"));
    EXPECT_EQ(yTexts, yExpected);
    for (const QString& sName : yNames) {
        QImage picture;
        ASSERT_TRUE(WaitUntil([&] { return picture.load(folder.filePath(sName)); })) << sName.toStdString();
        EXPECT_EQ(picture.size(), QSize(1280, 720));
        // The test pattern's bars: far from black.
        EXPECT_GT(qGray(picture.pixel(100, 100)), 100) << sName.toStdString();
    }
}

// The notice is drawn into the picture itself, not only asked for: the top left of the still test
// pattern changes over thousands of pixels, far more than the caption's one letter shown at the start.
TEST_F(StreamTest, TheScreenshotNoticeIsDrawnOnThePicture)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("S"));
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer->CurrentSeconds() > 1.0; }));
    TVideoPanel* panel = ActiveTab(w)->VideoPanel();
    const auto topLeft = [&] {
        const QImage picture = panel->screen()->grabWindow(panel->winId()).toImage();
        return picture.copy(0, 0, picture.width() / 2, picture.height() / 3);
    };
    const QImage before = topLeft();
    ASSERT_FALSE(before.isNull());
    Component<QToolButton>(w, "SBScreenShot")->click();
    int nChanged = 0;
    EXPECT_TRUE(WaitUntil([&] {
        const QImage after = topLeft();
        nChanged = 0;
        for (int y = 0; y < after.height() && y < before.height(); ++y)
            for (int x = 0; x < after.width() && x < before.width(); ++x)
                nChanged += qAbs(qGray(after.pixel(x, y)) - qGray(before.pixel(x, y))) > 64;
        return nChanged > 3000;
    })) << nChanged
        << " pixels changed";
}

// A screenshot that could not be taken names no file on the picture: it says why, and leaves no file.
TEST_F(StreamTest, AScreenshotNotTakenSaysSoOnThePicture)
{
    const char* const sNoPicture = "Снимката на екрана не е направена: още няма картина.";
    const char* const sNotWritten = "Снимката на екрана не е направена: папката %1 не приема файлове.";
    struct Case {
        const char* sName;
        const char* sMount; // none: a camera that never answers
        bool bUnwritableFolder;
        const char* sShown;
    };
    const Case cases[] = {
        {"no picture yet", nullptr, false, sNoPicture},
        {"a folder that takes no files", "hd", true, sNotWritten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        const QString sFolder = DataFile(QStringLiteral("screenshots"));
        if (c.bUnwritableFolder) {
            // Not even root makes files in /proc.
            ASSERT_EQ(symlink("/proc", sFolder.toLocal8Bit().constData()), 0);
        }
        Tfrmzeltoplayer* w = StartWindow();
        w->PlayFile(c.sMount ? Url(c.sMount) : QStringLiteral("rtsp://127.0.0.1:1/never"), QStringLiteral("S"));
        if (c.sMount) {
            ASSERT_TRUE(WaitPlaying());
        }
        QSignalSpy pictureTexts(w, &Tfrmzeltoplayer::pictureTextShown);
        ModalResponder responder(ModalResponder::Accept);
        Component<QToolButton>(w, "SBScreenShot")->click();
        ASSERT_EQ(pictureTexts.count(), 1);
        EXPECT_EQ(pictureTexts.first().at(0).toString().toStdString(),
            QString::fromUtf8(c.sShown).arg(sFolder).toStdString());
        EXPECT_EQ(responder.count(), 0);
        if (!c.bUnwritableFolder) {
            EXPECT_EQ(QDir(sFolder).entryList(QDir::Files), QStringList());
        }
        CloseWindow();
        if (c.bUnwritableFolder)
            QFile::remove(sFolder);
        else
            QDir(sFolder).removeRecursively();
    }
}

TEST_F(StreamTest, AScreenshotsFolderThatCannotBeMadeIsReported)
{
    // A plain file where the folder should be.
    QFile blocker(DataFile(QStringLiteral("screenshots")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("S"));
    ASSERT_TRUE(WaitPlaying());
    ModalResponder responder(ModalResponder::Accept);
    Component<QToolButton>(w, "SBScreenShot")->click();
    ASSERT_EQ(responder.count(), 1);
    EXPECT_TRUE(responder.texts().first().endsWith(QLatin1Char('\n') + DataFile(QStringLiteral("screenshots"))))
        << responder.texts().first().toStdString();
    EXPECT_TRUE(QFileInfo(DataFile(QStringLiteral("screenshots"))).isFile());
}

// Stands in for the file manager: records the folders it would have shown.
class FolderCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> yOpened;
public slots:
    void open(const QUrl& url) { yOpened << url; }
};

TEST_F(MainWindowTest, TheScreenshotsFolderItemMakesTheFolderAndOpensIt)
{
    FolderCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    Tfrmzeltoplayer* w = StartWindow();
    const QString sFolder = DataFile(QStringLiteral("screenshots"));
    ASSERT_FALSE(QFileInfo::exists(sFolder));
    // Offered in the help menu after its own items, without a tab.
    const QList<QAction*> yItems = Component<QMenu>(w, "PopupAbout")->actions();
    ASSERT_EQ(yItems.size(), 4);
    EXPECT_EQ(yItems[0]->objectName(), QStringLiteral("N9"));
    EXPECT_EQ(yItems[1]->objectName(), QStringLiteral("N10"));
    EXPECT_EQ(yItems[3], Component<QAction>(w, "OpenScreenShots1"));
    EXPECT_EQ(yItems[3]->text(), QStringLiteral("Папка със снимките на екрана"));
    yItems[3]->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(QFileInfo(sFolder).isDir());
    EXPECT_EQ(catcher.yOpened, QList<QUrl>{QUrl::fromLocalFile(sFolder)});
}

// The program's log -------------------------------------------------------------------------------------------

// The lines of the program's log that read as a fault: errors, libmpv's notes on names it is dropping, and
// its advice against the video output the program chose for this machine.
QStringList Alarms(const QList<QByteArray>& yLines)
{
    QStringList yAlarms;
    for (const QByteArray& line : yLines) {
        const QString sLine = QString::fromUtf8(line);
        const QString sLevel = sLine.section(QLatin1Char(' '), 1, 1);
        if (sLevel == QLatin1String("error") || sLevel == QLatin1String("fatal") ||
            sLine.contains(QLatin1String("deprecated"), Qt::CaseInsensitive) ||
            sLine.contains(QLatin1String("was replaced")) || sLine.contains(QLatin1String("bad performance")))
            yAlarms << sLine;
    }
    return yAlarms;
}

// A camera that plays well leaves nothing in the log that reads as a fault, so that a real one stands out:
// it has no duration, and its shape is read and set through the aspect menu. Its failure is logged. One
// player's libmpv lines come in order, so whatever the play logged is in before the failure.
TEST_F(StreamTest, APlayingCameraLogsNoFaultAndAFailingOneDoes)
{
    ASSERT_TRUE(Succeeded(zelto::RegistrySettings().WriteRegSingleTab(true))); // one tab, one player
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("L"));
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer->CurrentSeconds() > 3.0; }));
    ASSERT_TRUE(WaitUntil([&] { return !Component<QTimer>(w, "Timer1")->isActive(); })); // the shape is read
    for (const char* sItem : {"N41", "A1"})
        Component<QMenu>(w, "PopupAspectRatio")->findChild<QAction*>(QString::fromLatin1(sItem))->trigger();
    EXPECT_EQ(Ticked(Component<QMenu>(w, "PopupAspectRatio")), QStringList{QStringLiteral("A1")});

    w->PlayFile(QStringLiteral("rtsp://127.0.0.1:1/nothing"), QStringLiteral("L"));
    QList<QByteArray> yLines;
    qsizetype nFailure = -1;
    ASSERT_TRUE(WaitUntil([&] {
        QFile log(DataFile(QStringLiteral("zelto.log")));
        yLines = log.open(QIODevice::ReadOnly) ? log.readAll().split('\n') : QList<QByteArray>();
        nFailure = std::find_if(yLines.cbegin(), yLines.cend(), [](const QByteArray& line) {
            return line.contains("127.0.0.1:1");
        }) - yLines.cbegin();
        return nFailure < yLines.size();
    }));
    EXPECT_EQ(Alarms(yLines.mid(0, nFailure)).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(Alarms(yLines.mid(nFailure, 1)).size(), 1) << yLines[nFailure].constData();
}

#include "test_app_video.moc"
