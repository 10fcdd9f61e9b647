// The player's keys and the wheel over the picture against the RTSP peer, and the keys a text box,
// a spin box or the camera list keeps for itself.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <cmath>
#include <functional>

#include "catalogue/cameraquery.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/succeeded.h"
#include "tests/support/tempdir.h"
#include "tests/support/testclip.h"
#include "widgets/tabsheet.h"
#include "widgets/videopanel.h"

using zelto::test::Component;

namespace {

// Takes a null player and reads GetPropertyBool's 0 as success; no player or a failed read both
// count as not paused, so the checks can call it even after the last tab has gone.
bool Paused(TMPVBasePlayer* player)
{
    bool bPaused = false;
    return player && player->GetPropertyBool("pause", bPaused, false) == 0 && bPaused;
}

// Judged by the header panel being hidden. isVisibleTo(w) asks whether the panel would show if the
// window did, so a closed window doesn't count as full screen.
bool FullScreen(Tfrmzeltoplayer* w)
{
    return !Component<QFrame>(w, "PHead")->isVisibleTo(w);
}

// Reads the bar, not the player. The two differ while muted: the bar stands at 0 and the player
// keeps its level.
int VolumeBar(Tfrmzeltoplayer* w)
{
    return Component<QScrollBar>(w, "SBVolume")->value();
}

// The spy keeps what it has recorded until cleared, so this goes on returning an old text while no
// newer one is put up; with nothing recorded it is empty.
QString LastPictureText(const QSignalSpy& spy)
{
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

// nDelta is the vertical angle, negative for turning down; the pixel delta stays empty. sendEvent
// returns only after the event has been handled, so callers can check the bar straight away.
void Wheel(QWidget* panel, int nDelta)
{
    const QPointF point(panel->width() / 2.0, panel->height() / 2.0);
    QWheelEvent wheel(point, panel->mapToGlobal(point), QPoint(), QPoint(0, nDelta), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel, &wheel);
}

// Adds a filled catalogue to the streaming fixture. AddCameras needs the window, so it goes after
// StartWindow().
class KeysTest : public StreamTest {
protected:
    // Two cameras in the catalogue; a search for "MIL" finds the second.
    void AddCameras()
    {
        // The ASSERT macros return from the function they stand in, which is why this helper
        // returns void.
        zelto::TCameraQuery* query = Catalogue(m_cWindow.get());
        ASSERT_NE(query, nullptr);
        const std::pair<const char*, const char*> cameras[] = {{"Farm yard", "hd"}, {"Mill", "vga"}};
        for (const auto& camera : cameras) {
            ASSERT_TRUE(query->append());
            query->setFieldText(QStringLiteral("NAME"), QString::fromLatin1(camera.first));
            query->setFieldText(QStringLiteral("PROTOCOL"), QStringLiteral("rtsp"));
            // The scheme is stored in PROTOCOL, so the URL field takes only what follows it.
            query->setFieldText(QStringLiteral("URL"), Url(camera.second).mid(7)); // after "rtsp://"
            ASSERT_TRUE(Succeeded(query->post()));
        }
    }
};

} // namespace

// The rows run one after another on the same window, each starting from the state the one before
// left. Every row states the whole state, so a key that also changes something else fails. A row
// added or moved changes what the later ones must expect.
TEST_F(StreamTest, EachPlayerKeyDoesItsOneThing)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("A"));
    ASSERT_TRUE(WaitPlaying());
    w->PlayFile(Url("vga"), QStringLiteral("B"));
    ASSERT_TRUE(WaitPlaying());
    // Made once both streams play, so texts put up while starting aren't counted.
    QSignalSpy pictureTexts(w, &Tfrmzeltoplayer::pictureTextShown);
    QWidget* tabBar = Tabs(w)->tabBar();

    struct Effect {
        bool bPaused;
        bool bFullScreen;
        bool bMuted;
        int nVolume; // the bar, and the player's volume while not muted
        // -1 when no tab is left, as QTabWidget::currentIndex() gives it.
        int nTab;
        int nTabs;
        bool bOpen;
        const char* sPictureText; // the last text put on the picture
    };
    struct Case {
        const char* sKey;
        Qt::Key eKey;
        Qt::KeyboardModifiers eMods;
        Effect after;
    };
    const Qt::KeyboardModifiers kNone = Qt::NoModifier;
    const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
    // Volume belongs to the tab: Down, Down, Up leave the second at 95, Ctrl+PgUp shows the first
    // still at 100, and Ctrl+PgDown comes back to 95. The picture text is carried down the rows
    // until a key puts up another, so the tab keys still expect the 95% text.
    const Case cases[] = {
        {"Space", Qt::Key_Space, kNone, {true, false, false, 100, 1, 2, true, "Пауза"}},
        {"Space", Qt::Key_Space, kNone, {false, false, false, 100, 1, 2, true, "Пауза"}},
        {"F", Qt::Key_F, kNone, {false, true, false, 100, 1, 2, true, "Пауза"}},
        {"F", Qt::Key_F, kNone, {false, false, false, 100, 1, 2, true, "Пауза"}},
        {"F11", Qt::Key_F11, kNone, {false, true, false, 100, 1, 2, true, "Пауза"}},
        {"Esc", Qt::Key_Escape, kNone, {false, false, false, 100, 1, 2, true, "Пауза"}},
        {"M", Qt::Key_M, kNone, {false, false, true, 0, 1, 2, true, "Пауза"}},
        {"M", Qt::Key_M, kNone, {false, false, false, 100, 1, 2, true, "Пауза"}},
        {"Down", Qt::Key_Down, kNone, {false, false, false, 95, 1, 2, true, "Сила на звука: 95%"}},
        {"Down", Qt::Key_Down, kNone, {false, false, false, 90, 1, 2, true, "Сила на звука: 90%"}},
        {"Up", Qt::Key_Up, kNone, {false, false, false, 95, 1, 2, true, "Сила на звука: 95%"}},
        {"Ctrl+PgUp", Qt::Key_PageUp, kCtrl, {false, false, false, 100, 0, 2, true, "Сила на звука: 95%"}},
        {"Ctrl+PgDown", Qt::Key_PageDown, kCtrl, {false, false, false, 95, 1, 2, true, "Сила на звука: 95%"}},
        {"Ctrl+Tab", Qt::Key_Tab, kCtrl, {false, false, false, 100, 0, 2, true, "Сила на звука: 95%"}},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, kCtrl | Qt::ShiftModifier,
            {false, false, false, 95, 1, 2, true, "Сила на звука: 95%"}},
        {"Ctrl+W", Qt::Key_W, kCtrl, {false, false, false, 100, 0, 1, true, "Сила на звука: 95%"}},
        {"Ctrl+Q", Qt::Key_Q, kCtrl, {false, false, false, 0, -1, 0, false, "Сила на звука: 95%"}},
    };
    for (const Case& c : cases) {
        // Given back before each key, as the key before may have switched or closed a tab and
        // moved the focus.
        tabBar->setFocus();
        QTest::keyClick(tabBar, c.eKey, c.eMods);
        // Full screen on or off changes the window, so wait until it is on screen again. After
        // Ctrl+Q it is hidden and would never be exposed.
        if (w->isVisible()) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w)) << c.sKey;
        }
        const Effect& e = c.after;
        EXPECT_EQ(Paused(w->cPlayer), e.bPaused) << c.sKey;
        EXPECT_EQ(FullScreen(w), e.bFullScreen) << c.sKey;
        EXPECT_EQ(Tabs(w)->currentIndex(), e.nTab) << c.sKey;
        EXPECT_EQ(Tabs(w)->count(), e.nTabs) << c.sKey;
        EXPECT_EQ(w->isVisible(), e.bOpen) << c.sKey;
        EXPECT_EQ(LastPictureText(pictureTexts), QString::fromUtf8(c.after.sPictureText)) << c.sKey;
        // With no player there is no volume or mute to compare, so the row's nVolume and bMuted go
        // unused.
        if (!w->cPlayer)
            continue;
        EXPECT_EQ(VolumeBar(w), e.nVolume) << c.sKey;
        // The bar must be right at once, but the player is given time to take the new state.
        EXPECT_TRUE(WaitUntil([&] { return w->cPlayer->Mute() == e.bMuted; })) << c.sKey;
        // Muted rows expect 0 on the bar while the player keeps its level, so comparing the two
        // here would fail.
        if (!e.bMuted) {
            EXPECT_TRUE(WaitUntil([&] { return w->cPlayer->Volume() == e.nVolume; })) << c.sKey;
        }
    }
}

// Paused, by the button or by Space, the footer and, for a moment, the picture say so; resumed, the
// footer shows the camera's state again.
TEST_F(StreamTest, PauseIsShownInTheFooterAndOnThePicture)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("P"));
    ASSERT_TRUE(WaitPlaying());
    QLabel* footer = Component<QLabel>(w, "LConnection");
    // The live text must be there before the first pause, since it is what the footer is expected
    // to return to.
    ASSERT_TRUE(WaitUntil([&] { return footer->text() == QStringLiteral("На живо"); }));
    QSignalSpy pictureTexts(w, &Tfrmzeltoplayer::pictureTextShown);
    QWidget* tabBar = Tabs(w)->tabBar();
    // Only the way of pausing varies; resuming is by Space both times.
    const std::pair<const char*, std::function<void()>> pauses[] = {
        {"SBPause", [&] { Component<QToolButton>(w, "SBPause")->click(); }},
        {"Space", [&] { QTest::keyClick(tabBar, Qt::Key_Space); }},
    };
    for (const auto& pause : pauses) {
        tabBar->setFocus();
        pause.second();
        EXPECT_TRUE(Paused(w->cPlayer)) << pause.first;
        EXPECT_EQ(footer->text(), QStringLiteral("Пауза")) << pause.first;
        EXPECT_EQ(LastPictureText(pictureTexts), QStringLiteral("Пауза")) << pause.first;
        // Emptied after the pause text was seen, so the last check of the round shows that
        // resuming puts nothing on the picture.
        pictureTexts.clear();
        QTest::keyClick(tabBar, Qt::Key_Space);
        EXPECT_FALSE(Paused(w->cPlayer)) << pause.first;
        EXPECT_EQ(footer->text(), QStringLiteral("На живо")) << pause.first;
        EXPECT_TRUE(pictureTexts.isEmpty()) << pause.first;
    }
}

// Zoom, rotation and shape say their new value on the picture; the zoom as a size people read.
TEST_F(StreamTest, PictureControlsShowTheirNewValueOnThePicture)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("V"));
    ASSERT_TRUE(WaitPlaying());
    QSignalSpy pictureTexts(w, &Tfrmzeltoplayer::pictureTextShown);
    // Each step goes on from the one before. The zoom figures fit equal steps of 0.1 on a base-2
    // scale: 2^0.1 is 1.07 and 2^0.2 is 1.15, so two steps in give 115% and not 114%.
    const std::pair<const char*, const char*> steps[] = {
        {"Zoom1", "Мащаб: 107%"},
        {"Zoom1", "Мащаб: 115%"},
        {"Zoom2", "Мащаб: 107%"},
        {"D1", "Мащаб: 100%"},
        {"Rotate90clockwise1", "Завъртане: 90°"},
        {"NormalPosition1", "Завъртане: 0°"},
        {"N11", "Пропорции: 1:1"},
    };
    for (const auto& [sAction, sShown] : steps) {
        // The text is compared right after trigger(), with no waiting, so the action has to put it
        // up before it returns.
        Component<QAction>(w, sAction)->trigger();
        EXPECT_EQ(LastPictureText(pictureTexts), QString::fromUtf8(sShown)) << sAction;
    }
}

TEST_F(StreamTest, TheWheelOverThePictureStepsTheVolume)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("W"));
    ASSERT_TRUE(WaitPlaying());
    QSignalSpy pictureTexts(w, &Tfrmzeltoplayer::pictureTextShown);
    TVideoPanel* panel = ActiveTab(w)->VideoPanel();

    struct Turn {
        int nDelta; // eighths of a degree, as the wheel reports them
        int nVolume;
        int nTexts; // texts put on the picture so far
    };
    // A notch is 120 and moves the volume by 5. An event of two notches goes from 95 to 85 with a
    // single text. The first 60 is kept and makes a whole notch with the second, 85 to 90. Thirty
    // notches would add 150, so the volume stops at 100.
    const Turn turns[] = {
        {-120, 95, 1}, // one notch down
        {-240, 85, 2}, // two at once
        {60, 85, 2},   // half a notch of a fine wheel does nothing yet
        {60, 90, 3},   // the other half does
        {120 * 30, 100, 4},
    };
    for (const Turn& turn : turns) {
        Wheel(panel, turn.nDelta);
        EXPECT_EQ(VolumeBar(w), turn.nVolume) << turn.nDelta;
        // Waits for the player to arrive, so that the next turn starts from a settled level.
        ASSERT_TRUE(WaitUntil([&] { return w->cPlayer->Volume() == turn.nVolume; })) << turn.nDelta;
        EXPECT_EQ(pictureTexts.count(), turn.nTexts) << turn.nDelta;
    }
    EXPECT_EQ(LastPictureText(pictureTexts), QStringLiteral("Сила на звука: 100%"));

    // Down to nothing: the sound goes.
    Wheel(panel, -120 * 30);
    // Thirty notches down are 150, more than the 100 there is, so the bar stops at 0.
    EXPECT_EQ(VolumeBar(w), 0);
    EXPECT_TRUE(WaitUntil([&] { return w->cPlayer->Mute(); }));
    EXPECT_EQ(LastPictureText(pictureTexts), QStringLiteral("Сила на звука: 0%"));
}

// Muted, the volume bar stands at 0 while the player keeps its level: a step up brings the sound back at
// that level. Stepped down to nothing, or dragged through 1, there is no level left and the step starts at 0.
TEST_F(StreamTest, VolumeUpAfterAMuteGoesOnFromTheLevelBeforeIt)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("M"));
    ASSERT_TRUE(WaitPlaying());
    QSignalSpy pictureTexts(w, &Tfrmzeltoplayer::pictureTextShown);
    QWidget* tabBar = Tabs(w)->tabBar();
    auto* bar = Component<QScrollBar>(w, "SBVolume");
    TVideoPanel* panel = ActiveTab(w)->VideoPanel();
    // The focus is set each time because the steps in between may click a button or turn the
    // wheel.
    const auto key = [&](Qt::Key eKey) {
        tabBar->setFocus();
        QTest::keyClick(tabBar, eKey);
    };
    const std::pair<const char*, std::function<void()>> mutes[] = {
        {"mute button", [&] { Component<QToolButton>(w, "SBMute")->click(); }},
        {"M", [&] { key(Qt::Key_M); }},
        {"stepped down to 0",
            [&] {
                // Twelve steps of 5 take 60 exactly to 0.
                for (int i = 0; i < 12; ++i)
                    key(Qt::Key_Down);
            }},
        {"dragged through 1 to 0",
            [&] {
                // At a pace the player's reports keep up with: at 0 the last one decides.
                for (int nPos : {20, 1}) {
                    bar->setSliderPosition(nPos);
                    // Used only for pacing; whether the level was reached is not checked here.
                    WaitUntil([&] { return w->cPlayer->Volume() == nPos; });
                }
                bar->setSliderPosition(0);
            }},
    };
    // Goes by index with mutes, so both need the same order and length. The first two mute with 60
    // kept, and the step up returns to 60 rather than 65. The last two leave no level, so the step
    // gives 0 + 5.
    const int kLevels[] = {60, 60, 5, 5}; // after the step up, by the way it was muted
    const std::pair<const char*, std::function<void()>> ups[] = {
        {"Up", [&] { key(Qt::Key_Up); }},
        {"wheel", [&] { Wheel(panel, 120); }},
    };
    // Four ways down by two ways up, eight rounds on one window.
    for (size_t i = 0; i < std::size(mutes); ++i) {
        for (const auto& up : ups) {
            SCOPED_TRACE(std::string(mutes[i].first) + ", then " + up.first);
            // Every round starts from 60 with sound, whatever level the round before ended on.
            bar->setSliderPosition(60);
            ASSERT_TRUE(WaitUntil([&] { return w->cPlayer->Volume() == 60 && !w->cPlayer->Mute(); }));
            mutes[i].second();
            // The step up must not come before the player is really muted, or it would be an
            // ordinary step.
            ASSERT_TRUE(WaitUntil([&] { return w->cPlayer->Mute(); }));
            ASSERT_EQ(VolumeBar(w), 0);
            up.second();
            const int nLevel = kLevels[i];
            EXPECT_EQ(VolumeBar(w), nLevel);
            // Compared as std::string so that a failure prints readable text.
            EXPECT_EQ(LastPictureText(pictureTexts).toStdString(),
                QStringLiteral("Сила на звука: %1%").arg(nLevel).toStdString());
            EXPECT_TRUE(WaitUntil([&] { return !w->cPlayer->Mute() && w->cPlayer->Volume() == nLevel; }))
                << w->cPlayer->Volume();
            // The button has to show sound again too, however the mute came about.
            EXPECT_EQ(Component<QToolButton>(w, "SBMute")->property("iconName").toString(), QStringLiteral("speaker"));
        }
    }
}

// Runs as one sequence: the list, the search box, the picture and the spin box take the focus in
// turn, and later checks rely on the tabs and the row left by earlier ones.
TEST_F(KeysTest, TextBoxesAndTheCameraListKeepTheirKeysAndEnterPlaysOrSearches)
{
    Tfrmzeltoplayer* w = StartWindow();
    AddCameras();
    auto* list = Component<QTreeView>(w, "cxDBCamera");
    auto* search = Component<QLineEdit>(w, "edSearch");
    auto* history = Component<QSpinBox>(w, "cxMAX_RECENT_FILES");

    // Enter on a camera in the list plays it.
    list->setCurrentIndex(list->model()->index(0, 0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(Tabs(w)->count(), 1);
    EXPECT_EQ(Tabs(w)->tabText(0), QStringLiteral("Farm yard"));
    ASSERT_TRUE(WaitPlaying());

    // Typed into the search box, Space, F and M are text.
    QApplication::setActiveWindow(w);
    // QApplication::focusWidget() only names a widget in the active window, so the focus checks
    // below need the window active first.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == w; }));
    search->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), search);
    // The same three keys would mute, pause and go full screen if they reached the player, which
    // the three checks after the text rule out.
    QTest::keyClicks(search, QStringLiteral("m f"));
    EXPECT_EQ(search->text(), QStringLiteral("m f"));
    EXPECT_FALSE(Paused(w->cPlayer));
    EXPECT_FALSE(FullScreen(w));
    EXPECT_FALSE(w->cPlayer->Mute());

    // A click on the picture takes the keys: Space pauses and resumes again.
    TVideoPanel* panel = ActiveTab(w)->VideoPanel();
    QTest::mouseClick(panel, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), panel);
    QTest::keyClick(panel, Qt::Key_Space);
    EXPECT_TRUE(Paused(w->cPlayer));
    QTest::keyClick(panel, Qt::Key_Space);
    EXPECT_FALSE(Paused(w->cPlayer));

    // Enter in the search box searches; Enter in the list then plays the camera found.
    search->clear();
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("mil"));
    // The keypad's Enter is a different key code from Key_Return, used on the list, so both are
    // covered.
    QTest::keyClick(search, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(list->currentIndex().isValid());
    // The search moves the current row and leaves the list whole: Mill stays in row 1, and
    // lower-case "mil" finds it.
    EXPECT_EQ(list->currentIndex().row(), 1);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(Tabs(w)->count(), 2);
    EXPECT_EQ(Tabs(w)->tabText(Tabs(w)->currentIndex()), QStringLiteral("Mill"));

    // Up and Down move in the list and step the spin box; the volume stays.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), 0);
    // One step down and two up end one above the starting value.
    const int nHistory = history->value();
    history->setFocus();
    QTest::keyClick(history, Qt::Key_Down);
    EXPECT_EQ(history->value(), nHistory - 1);
    QTest::keyClick(history, Qt::Key_Up);
    QTest::keyClick(history, Qt::Key_Up);
    EXPECT_EQ(history->value(), nHistory + 1);
    EXPECT_EQ(VolumeBar(w), 100);
}

TEST_F(StreamTest, TheSeekBarMovesAFileAndIsAbsentForACamera)
{
    // The directory has to outlive the playing of the clip, so it is held for the whole test.
    TempDir clips("zelto-seek");
    const QString sClip = QString::fromStdString(MakeTestClip(clips.path(), 30.0));
    ASSERT_FALSE(sClip.isEmpty());
    Tfrmzeltoplayer* w = StartWindow();
    QWidget* bar = Component<QWidget>(w, "PSeek");
    auto* slider = Component<QSlider>(w, "SBSeek");
    QSignalSpy ticks(Component<QTimer>(w, "TimerSeek"), &QTimer::timeout);

    w->PlayAddresses({Url("hd")});
    ASSERT_TRUE(WaitPlaying());
    const int nTicks = ticks.count();
    // A hidden bar proves something only once the seek timer has had its chance to show it, so at
    // least two more ticks must pass while the camera plays.
    ASSERT_TRUE(WaitUntil([&] { return ticks.count() > nTicks + 1; }));
    EXPECT_FALSE(bar->isVisibleTo(w)) << "a camera has no seek bar";

    w->PlayAddresses({sClip});
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(WaitUntil([&] { return bar->isVisibleTo(w); }));
    // Paused, the position stays where a seek puts it and can be compared with a fixed second.
    Component<QToolButton>(w, "SBPause")->click();
    ASSERT_TRUE(WaitUntil([&] { return Paused(w->cPlayer); }));
    QWidget* picture = ActiveTab(w);

    struct Moved {
        const char* sHow;
        std::function<void()> fnMove;
        double fPosition;
    };
    // Targets in the 30-second clip: three quarters of the groove is 22.5, a third is 10. Right
    // then adds 5 and Left takes it off again, so the keys depend on the drag before them.
    const Moved cases[] = {
        {"a click on the groove",
            [&] {
                QTest::mouseClick(
                    slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() * 3 / 4, slider->height() / 2));
            },
            22.5},
        {"a drag",
            [&] {
                // Pressed, moved and released through the slider's own state, which sends the
                // signals of a drag without mouse events.
                slider->setSliderDown(true);
                slider->setSliderPosition(slider->maximum() / 3);
                slider->setSliderDown(false);
            },
            10.0},
        {"Right", [&] { QTest::keyClick(picture, Qt::Key_Right); }, 15.0},
        {"Left", [&] { QTest::keyClick(picture, Qt::Key_Left); }, 10.0},
    };
    for (const Moved& c : cases) {
        SCOPED_TRACE(c.sHow);
        c.fnMove();
        // 1.5 seconds allows for an inexact landing, yet is well below the 5 of a key step, so a
        // key that did nothing would fail.
        EXPECT_TRUE(WaitUntil([&] { return std::abs(w->cPlayer->CurrentSeconds() - c.fPosition) < 1.5; }))
            << w->cPlayer->CurrentSeconds();
    }
    // Only the length after the slash is fixed; the position before it may be off by the tolerance
    // above.
    EXPECT_TRUE(Component<QLabel>(w, "LSeekTime")->text().endsWith(QStringLiteral(" / 0:30")));
    // The bar follows the position the player reports.
    EXPECT_TRUE(WaitUntil([&] { return std::abs(slider->value() / double(slider->maximum()) - 10.0 / 30.0) < 0.05; }))
        << slider->value() << " of " << slider->maximum();
}
