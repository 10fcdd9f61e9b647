// Steering a moving camera from its tab, on the real main window, against fake cameras inside a
// private network namespace with an X server of its own (in_netns.sh --display). What the camera was
// told is read from the fake camera's own log of PTZ commands.
#include "catalogue/cameraquery.h"
#include "catalogue/streamaddress.h"
#include "mainwindow/frmzeltoplayer.h"
#include "onvif/onvifxml.h"
#include "tests/catalogue/catalogue_ui_fixture.h"
#include "tests/onvif/fakecameras.h"
#include "tests/support/component.h"
#include "tests/support/rtsptestserver.h"
#include "widgets/ptzpad.h"
#include "widgets/tabsheet.h"
#include "widgets/videopanel.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using zelto::test::Component;

namespace {

// A log line names the camera and the command, then gives the pan, tilt and zoom speeds. Left is
// therefore a negative first number, up a positive second and zooming in a positive third.
const QString kMoveLeft = QStringLiteral("cam1 ContinuousMove -0.500 0.000 0.000");

// StartCameras must run before the other helpers, because Play needs its window and rows and Log
// reads through m_cCameras. A test then plays a row, sends events to the picture or the pad, and
// compares the whole command log with the one it expects.
class PtzTest : public CatalogueUiTest {
protected:
    // Starts the window with a catalogue row for each fake camera (named "Camera n", its ONVIF
    // address kept as an import keeps it) and one camera added by hand, "Plain".
    void StartCameras(const QStringList& yOptions, int nCameras = 1)
    {
        ASSERT_TRUE(m_cRtsp.ok());
        // The fake cameras are handed the port of the RTSP server, so that server has to be up
        // first.
        m_cCameras = std::make_unique<FakeCameras>(
            yOptions + QStringList{QStringLiteral("--cameras=%1").arg(nCameras)}, m_cRtsp.port());
        ASSERT_TRUE(m_cCameras->ok());
        std::vector<TestCamera> rows;
        for (int n = 1; n <= nCameras; ++n)
            rows.push_back({QStringLiteral("Camera %1").arg(n), QString::fromStdString(m_cRtsp.url("hd")),
                QStringLiteral("rtsp"), FakeCameras::kUser, FakeCameras::kPassword});
        rows.push_back({QStringLiteral("Plain"), QString::fromStdString(m_cRtsp.url("pal"))});
        StartWith(rows);
        // The rows above carry no ONVIF address, so it is written through the query once the
        // window is up. Locating a row makes it the current one, which edit, setField and post
        // then work on. "Plain" is left without an address.
        for (int n = 1; n <= nCameras; ++n) {
            ASSERT_TRUE(Query().locate(QStringLiteral("Camera %1").arg(n)));
            Query().edit();
            Query().setField(zelto::TCameraField::Onvif, m_cCameras->address(n).toString());
            ASSERT_TRUE(Query().post().ok());
        }
    }
    // Plays the row as the play button does and gives the picture the keys; its tab.
    TTabSheet* Play(const QString& sName)
    {
        // currentRecord reads whichever row is current, so the row must be located first.
        EXPECT_TRUE(Query().locate(sName));
        const zelto::CameraRecord row = Query().currentRecord();
        m_cWindow->PlayFile(zelto::PlayRow(row), row.NAME);
        // The tab is found by its title, which is expected to be the row's name. There is no wait
        // here: the tab has to exist when PlayFile returns, and a null result means that it
        // doesn't.
        QTabWidget* tabs = ::Tabs(m_cWindow.get());
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == sName)
                return TabAt(m_cWindow.get(), i);
        return nullptr;
    }
    static TPtzPad* Pad(const TTabSheet* sheet) { return sheet->findChild<TPtzPad*>(); }
    static bool WaitPadShown(const TTabSheet* sheet)
    {
        // The pad is looked up again at each poll, because it may be created after the tab and is
        // null until then.
        return WaitUntil([&] { return Pad(sheet) && Pad(sheet)->isVisible(); });
    }
    // Qt gives the keyboard focus only to a visible widget in the active window, so the tab is
    // chosen first, then the window activated, then the panel focused. The window system grants
    // activation later, hence the wait of up to 3 seconds.
    void FocusPicture(TTabSheet* sheet)
    {
        ::Tabs(m_cWindow.get())->setCurrentWidget(sheet);
        m_cWindow->activateWindow();
        sheet->VideoPanel()->setFocus();
        WaitUntil([&] { return sheet->VideoPanel()->hasFocus(); }, 3000);
    }
    static void Key(QWidget* to, QEvent::Type eType, int nKey, bool bRepeat = false)
    {
        // sendEvent delivers the event before it returns and takes no ownership, so the event can
        // live on the stack. Going past the window system also lets a test choose the repeat mark
        // and the exact order of events.
        QKeyEvent key(eType, nKey, Qt::NoModifier, QString(), bRepeat);
        QApplication::sendEvent(to, &key);
    }
    QStringList Log() const { return m_cCameras->ptzLog(); }
    bool WaitLog(const QStringList& yExpected) const
    {
        // Waits for enough lines, then demands an exact match from the start of the log. With two
        // lines expected, a third that is already there fails the comparison instead of being
        // passed over.
        return WaitUntil([&] { return Log().size() >= yExpected.size(); }) && Log() == yExpected;
    }

    RtspTestServer m_cRtsp;
    // Declared after the RTSP server, so it is destroyed before the server whose port it was
    // given.
    std::unique_ptr<FakeCameras> m_cCameras;
};

TEST_F(PtzTest, AHeldKeyOrButtonMovesTheCameraOnceAndStopsItWhenLetGo)
{
    StartCameras({});
    TTabSheet* sheet = Play(QStringLiteral("Camera 1"));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(WaitPadShown(sheet));
    if (const QByteArray shot = qgetenv("ZELTO_PTZ_SHOT"); !shot.isEmpty()) {
        // The condition never holds, so this is a plain pause of 1.5 seconds.
        WaitUntil([] { return false; }, 1500); // the first frames
        // Window 0 stands for the whole screen in grabWindow, so the frame's screen position cuts
        // out the main window with its title bar.
        const QRect frame = m_cWindow->frameGeometry();
        QGuiApplication::primaryScreen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .save(QString::fromLocal8Bit(shot));
    }
    const struct {
        int nKey; // or 0 for the button
        const char* sButton;
        const char* sMove;
        bool bRepeatMarked = true; // the window system marks the key's repeats as such
    } cases[] = {
        {Qt::Key_Left, nullptr, "ContinuousMove -0.500 0.000 0.000"},
        {Qt::Key_Up, nullptr, "ContinuousMove 0.000 0.500 0.000"},
        // Repeats that come as plain releases and presses, as X11 gives them when it misses the pair.
        {Qt::Key_Right, nullptr, "ContinuousMove 0.500 0.000 0.000", false},
        {Qt::Key_Down, nullptr, "ContinuousMove 0.000 -0.500 0.000", false},
        {Qt::Key_Plus, nullptr, "ContinuousMove 0.000 0.000 0.500"},
        {Qt::Key_Minus, nullptr, "ContinuousMove 0.000 0.000 -0.500"},
        {0, "BPtzRight", "ContinuousMove 0.500 0.000 0.000"},
        {0, "BPtzDown", "ContinuousMove 0.000 -0.500 0.000"},
    };
    // Grows over all cases, as the camera's log is never cleared: after the third case it holds
    // six lines. A move repeated by mistake in one case therefore shows up as an extra line.
    QStringList expected;
    FocusPicture(sheet);
    QWidget* picture = sheet->VideoPanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sMove);
        if (c.nKey) {
            // A held key repeats as press and release pairs, then is let go.
            Key(picture, QEvent::KeyPress, c.nKey);
            // With the first press and the last release this makes four presses and four releases,
            // yet only one move and one stop may reach the camera.
            for (int i = 0; i < 3; ++i) {
                Key(picture, QEvent::KeyRelease, c.nKey, c.bRepeatMarked);
                Key(picture, QEvent::KeyPress, c.nKey, c.bRepeatMarked);
            }
            // This release never carries the repeat mark. In the unmarked cases it looks just like
            // the earlier ones, and only the lack of a press after it shows that the key was let
            // go.
            Key(picture, QEvent::KeyRelease, c.nKey);
        } else {
            auto* button = Component<QToolButton>(sheet, c.sButton);
            // The release follows at once, and the log must still show the move first and the stop
            // second.
            QTest::mousePress(button, Qt::LeftButton);
            QTest::mouseRelease(button, Qt::LeftButton);
        }
        expected << QStringLiteral("cam1 ") + c.sMove << QStringLiteral("cam1 Stop");
        ASSERT_TRUE(WaitLog(expected)) << Log().join('\n').toStdString();
    }
    // The wheel zooms while the controls are shown, and stops by itself; the volume stays.
    QSignalSpy shown(m_cWindow.get(), &Tfrmzeltoplayer::pictureTextShown);
    // An angle of 120 is one notch of an ordinary wheel, turned away from the user, which must
    // zoom in.
    QWheelEvent wheel(QPointF(10, 10), picture->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picture, &wheel);
    expected << QStringLiteral("cam1 ContinuousMove 0.000 0.000 0.500") << QStringLiteral("cam1 Stop");
    EXPECT_TRUE(WaitLog(expected)) << Log().join('\n').toStdString();
    // A volume change would put its text on the picture, so no signal means that the wheel was
    // used for the zoom alone.
    EXPECT_EQ(shown.count(), 0);
}

TEST_F(PtzTest, AMoveIsStoppedWhenTheFocusTheTabTheConnectionOrTheWindowGoes)
{
    StartCameras({});
    // Played first, so that there is a second tab to switch to while "Camera 1" is moving.
    TTabSheet* plain = Play(QStringLiteral("Plain"));
    TTabSheet* sheet = Play(QStringLiteral("Camera 1"));
    ASSERT_TRUE(plain && sheet);
    ASSERT_TRUE(WaitPadShown(sheet));
    QWidget other;
    auto* box = new QLineEdit(&other);
    // The order matters: the first two leave everything running, the third ends the stream for
    // good and the last takes the window away. The round after the lost stream still expects a
    // move to go out, as the commands don't travel over RTSP.
    const std::pair<const char*, std::function<void()>> interruptions[] = {
        {"focus to another window",
            [&] {
                other.show();
                other.activateWindow();
                box->setFocus();
            }},
        {"another tab", [&] { ::Tabs(m_cWindow.get())->setCurrentWidget(plain); }},
        {"the stream is lost", [&] { m_cRtsp.Kill(); }},
        {"the window closes", [&] { CloseWindow(); }},
    };
    QStringList expected;
    for (const auto& [sWhat, fnInterrupt] : interruptions) {
        SCOPED_TRACE(sWhat);
        // The other window would otherwise keep the activation that the picture needs for the next
        // round.
        other.hide();
        FocusPicture(sheet);
        Key(sheet->VideoPanel(), QEvent::KeyPress, Qt::Key_Left);
        expected << kMoveLeft;
        // The move has to be in the log before the interruption, so that the stop after it can
        // only come from the interruption.
        ASSERT_TRUE(WaitLog(expected)) << Log().join('\n').toStdString();
        fnInterrupt();
        expected << QStringLiteral("cam1 Stop");
        ASSERT_TRUE(WaitLog(expected)) << Log().join('\n').toStdString();
        // After the close there is no tab left to send to. In the earlier rounds this late release
        // ends the key press and must not add a second Stop, which the next comparison would
        // catch.
        if (m_cWindow)
            Key(sheet->VideoPanel(), QEvent::KeyRelease, Qt::Key_Left);
    }
    EXPECT_EQ(Log(), expected);
}

TEST_F(PtzTest, AStopTheCameraDoesNotAnswerIsSentTwiceMoreThenTold)
{
    StartCameras({QStringLiteral("--unanswered=1:Stop")});
    TTabSheet* sheet = Play(QStringLiteral("Camera 1"));
    ASSERT_TRUE(sheet && WaitPadShown(sheet));
    QSignalSpy shown(m_cWindow.get(), &Tfrmzeltoplayer::pictureTextShown);
    FocusPicture(sheet);
    Key(sheet->VideoPanel(), QEvent::KeyPress, Qt::Key_Left);
    Key(sheet->VideoPanel(), QEvent::KeyRelease, Qt::Key_Left);
    // The message comes only after the last try has failed, so waiting for it also waits for all
    // the stops.
    ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.first().first().toString().contains(zelto::onvif::MsgNoAnswer()));
    // One stop and two repeats make three. The lists are joined so that a failure prints readable
    // text.
    EXPECT_EQ(Log().join('\n'), QStringList({kMoveLeft, "cam1 Stop", "cam1 Stop", "cam1 Stop"}).join('\n'));
}

TEST_F(PtzTest, TheCloseSendsTheStopWithoutWaitingForTheAnswer)
{
    StartCameras({QStringLiteral("--unanswered=1:Stop")});
    TTabSheet* sheet = Play(QStringLiteral("Camera 1"));
    ASSERT_TRUE(sheet && WaitPadShown(sheet));
    FocusPicture(sheet);
    Key(sheet->VideoPanel(), QEvent::KeyPress, Qt::Key_Left);
    // The camera must be moving before the close, or there would be nothing to stop.
    ASSERT_TRUE(WaitLog({kMoveLeft}));
    // A close that waited for the answer would see the Stop fail and say so on the picture.
    QSignalSpy shown(m_cWindow.get(), &Tfrmzeltoplayer::pictureTextShown);
    CloseWindow();
    EXPECT_EQ(shown.count(), 0);
    // The fake cameras outlive the window, so their log can still be read after the close.
    EXPECT_TRUE(WaitLog({kMoveLeft, "cam1 Stop"})) << Log().join('\n').toStdString();
}

TEST_F(PtzTest, PresetsAreListedAndReached)
{
    StartCameras({});
    TTabSheet* sheet = Play(QStringLiteral("Camera 1"));
    ASSERT_TRUE(sheet && WaitPadShown(sheet));
    QMenu* menu = Component<QToolButton>(sheet, "BPtzPresets")->menu();
    // The presets have to come from the camera, so the menu may be empty when the pad first shows.
    ASSERT_TRUE(WaitUntil([&] { return menu->actions().size() == 2; }));
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Вход"));
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Паркинг"));
    menu->actions().at(1)->trigger();
    // The second entry, at index 1, must send the camera's own preset token, 2.
    EXPECT_TRUE(WaitLog({QStringLiteral("cam1 GotoPreset 2")})) << Log().join('\n').toStdString();
}

TEST_F(PtzTest, ACameraThatCannotMoveHasNoControlsAndItsArrowsKeepTheirMeaning)
{
    // Camera 1 has an ONVIF device without PTZ; "Plain" was added by hand.
    StartCameras({QStringLiteral("--no-ptz=1")});
    for (const QString& sName : {QStringLiteral("Camera 1"), QStringLiteral("Plain")}) {
        SCOPED_TRACE(sName.toStdString());
        TTabSheet* sheet = Play(sName);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(WaitUntil([&] { return !Pad(sheet); }));
        FocusPicture(sheet);
        // Made after the picture has the focus, so that texts shown while the player starts are
        // not counted.
        QSignalSpy shown(m_cWindow.get(), &Tfrmzeltoplayer::pictureTextShown);
        Key(sheet->VideoPanel(), QEvent::KeyPress, Qt::Key_Down);
        Key(sheet->VideoPanel(), QEvent::KeyRelease, Qt::Key_Down);
        // Exactly one text for the pair: the press changes the volume and the release shows
        // nothing.
        EXPECT_EQ(shown.count(), 1) << "the volume is shown";
    }
    EXPECT_TRUE(Log().isEmpty()) << Log().join('\n').toStdString();
}

TEST_F(PtzTest, AFailedMoveSaysWhyOnThePicture)
{
    StartCameras({QStringLiteral("--silent-from=1:ContinuousMove")});
    TTabSheet* sheet = Play(QStringLiteral("Camera 1"));
    ASSERT_TRUE(sheet && WaitPadShown(sheet));
    QSignalSpy shown(m_cWindow.get(), &Tfrmzeltoplayer::pictureTextShown);
    FocusPicture(sheet);
    Key(sheet->VideoPanel(), QEvent::KeyPress, Qt::Key_Right);
    // The window goes on answering while the camera does not.
    EXPECT_TRUE(m_cWindow->isEnabled());
    Key(sheet->VideoPanel(), QEvent::KeyRelease, Qt::Key_Right);
    // The move fails only when its time runs out, so the text arrives well after the key events.
    ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }));
    const QString sText = shown.first().first().toString();
    EXPECT_TRUE(sText.contains(zelto::onvif::MsgNoAnswer())) << sText.toStdString();
}

} // namespace
