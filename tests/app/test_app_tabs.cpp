// Playback tabs and player notices against the RTSP peer.
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <string>

#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "settings/playhistory.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "widgets/tabsheet.h"

using zelto::test::Component;

namespace {

QString CheckedCaption(QMenu* menu)
{
    for (QAction* item : menu->actions())
        if (item->isChecked())
            return item->text();
    return QString();
}

} // namespace

TEST_F(StreamTest, PlayingACameraOpensItsTabAndRecordsThePlay)
{
    Tfrmzeltoplayer* w = StartWindow();
    QSignalSpy shown(w, &Tfrmzeltoplayer::playerCaptionShown);
    w->PlayFile(Url("hd"), QStringLiteral("Камера 1"));

    ASSERT_EQ(Tabs(w)->count(), 1);
    EXPECT_EQ(Tabs(w)->tabText(0), QStringLiteral("Камера 1"));
    EXPECT_EQ(Tabs(w)->widget(0)->objectName(), QStringLiteral("cxTabSheet0"));
    EXPECT_NE(Tabs(w)->widget(0)->findChild<QWidget*>(QStringLiteral("VideoPanel_0")), nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Камера 1"));
    EXPECT_TRUE(Component<QToolButton>(w, "SBPause")->isEnabled());
    EXPECT_TRUE(Component<QToolButton>(w, "SBPlay")->isChecked());
    EXPECT_TRUE(Component<QTimer>(w, "Timer1")->isActive());
    ASSERT_NE(Component<QWidget>(w, "FSBar"), nullptr);
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0; }));
    EXPECT_EQ(shown.first().first().toString(), QStringLiteral("Камера 1"));

    const auto history = zelto::PlayHistory().entries();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().Title, QStringLiteral("Камера 1"));
    EXPECT_EQ(history.first().URL, Url("hd"));
    // The newest entry follows the open items and their separator.
    EXPECT_EQ(Component<QMenu>(w, "PopupHistory")->actions().at(3)->text(), QStringLiteral("Камера 1"));

    // Again: the same tab, no new player, no new history entry.
    TMPVBasePlayer* player = w->cPlayer;
    QWidget* fsBar = Component<QWidget>(w, "FSBar");
    w->PlayFile(Url("hd"), QStringLiteral("Камера 1"));
    EXPECT_EQ(Tabs(w)->count(), 1);
    EXPECT_EQ(w->cPlayer, player);
    EXPECT_EQ(zelto::PlayHistory().entries().size(), 1);
    EXPECT_EQ(Component<QWidget>(w, "FSBar"), fsBar);

    // A second camera gets a tab of its own; going back switches without reopening.
    w->PlayFile(Url("vga"), QStringLiteral("Камера 2"));
    EXPECT_EQ(Tabs(w)->count(), 2);
    EXPECT_EQ(Tabs(w)->currentIndex(), 1);
    EXPECT_EQ(Tabs(w)->widget(1)->objectName(), QStringLiteral("cxTabSheet1"));
    Tabs(w)->setCurrentIndex(0);
    EXPECT_EQ(w->cPlayer, player);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Камера 1"));
    EXPECT_EQ(Component<QWidget>(w, "FSBar"), fsBar);
}

TEST_F(StreamTest, EmptyTitleShowsTheAddressWithItsPasswordMasked)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(UrlWithCredentials("hd", "viewer", "s3cret"), QString());
    EXPECT_EQ(w->windowTitle(), UrlWithCredentials("hd", "viewer", "***"));
    EXPECT_EQ(Tabs(w)->tabText(0), QString());

    // Coming back to the tab from another one keeps the mask.
    w->PlayFile(Url("vga"), QStringLiteral("B"));
    Tabs(w)->setCurrentIndex(0);
    EXPECT_EQ(w->windowTitle(), UrlWithCredentials("hd", "viewer", "***"));
}

TEST_F(StreamTest, SingleTabModeReusesTheActiveTab)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->SingleTab = true;
    w->PlayFile(Url("hd"), QStringLiteral("A"));
    ASSERT_TRUE(WaitPlaying());
    TMPVBasePlayer* player = w->cPlayer;
    w->PlayFile(Url("vga"), QStringLiteral("B"));
    ASSERT_EQ(Tabs(w)->count(), 1);
    EXPECT_EQ(w->cPlayer, player);
    EXPECT_EQ(Tabs(w)->tabText(0), QStringLiteral("B"));
    EXPECT_EQ(Tabs(w)->widget(0)->objectName(), QStringLiteral("cxTabSheet0"));
    EXPECT_EQ(DataAt(0)->Filename, Url("vga"));
    EXPECT_EQ(zelto::PlayHistory().entries().size(), 2);
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer->VideoWidth() == 640; }));
    // The first address is no longer this tab's: playing it goes into the same tab again.
    w->PlayFile(Url("hd"), QStringLiteral("A"));
    EXPECT_EQ(Tabs(w)->count(), 1);
    EXPECT_EQ(Tabs(w)->tabText(0), QStringLiteral("A"));
}

// Each way of closing frees the players it should and leaves the controls in line.
TEST_F(StreamTest, ClosingTabs)
{
    Tfrmzeltoplayer* w = StartWindow();
    const QString sIdleTitle = w->windowTitle(); // the caption while no tab is open
    auto openThree = [&] {
        w->PlayFile(Url("hd"), QStringLiteral("1"));
        w->PlayFile(Url("pal"), QStringLiteral("2"));
        w->PlayFile(Url("vga"), QStringLiteral("3"));
        ASSERT_EQ(Tabs(w)->count(), 3);
    };

    openThree();
    Tabs(w)->setCurrentIndex(1);
    Component<QAction>(w, "c2")->trigger();
    ASSERT_EQ(Tabs(w)->count(), 1);
    EXPECT_EQ(Tabs(w)->tabText(0), QStringLiteral("2"));
    EXPECT_EQ(w->cPlayer, DataAt(0)->Player.get());

    Component<QAction>(w, "C1")->trigger();
    EXPECT_EQ(Tabs(w)->count(), 0);
    EXPECT_EQ(w->cPlayer, nullptr);
    EXPECT_EQ(w->windowTitle(), sIdleTitle);
    EXPECT_TRUE(Component<QToolButton>(w, "SBPlay")->isEnabled());
    EXPECT_FALSE(Component<QToolButton>(w, "SBPause")->isEnabled());

    openThree();
    Component<QAction>(w, "Close1")->trigger();
    EXPECT_EQ(Tabs(w)->count(), 0);
    EXPECT_EQ(w->cPlayer, nullptr);
    EXPECT_EQ(w->windowTitle(), sIdleTitle);
    EXPECT_FALSE(Component<QToolButton>(w, "SBStop")->isEnabled());

    // The close button of a tab that is not the active one.
    openThree();
    emit Tabs(w)->tabCloseRequested(0);
    ASSERT_EQ(Tabs(w)->count(), 2);
    EXPECT_EQ(Tabs(w)->tabText(Tabs(w)->currentIndex()), QStringLiteral("3"));
    EXPECT_EQ(w->cPlayer, DataAt(Tabs(w)->currentIndex())->Player.get());
    emit Tabs(w)->tabCloseRequested(1);
    emit Tabs(w)->tabCloseRequested(0);
    EXPECT_EQ(Tabs(w)->count(), 0);
    EXPECT_EQ(w->cPlayer, nullptr);
    EXPECT_EQ(w->windowTitle(), sIdleTitle);

    // Stop closes the active tab.
    w->PlayFile(Url("hd"), QStringLiteral("1"));
    w->SBStopClick();
    EXPECT_EQ(Tabs(w)->count(), 0);
    EXPECT_EQ(w->windowTitle(), sIdleTitle);

    // Closing the window with tabs open frees their players first.
    openThree();
    CloseWindow();
}

struct CloseActiveCase {
    const char* sHow;
    std::function<void(Tfrmzeltoplayer*)> fnClose;
};

// Whichever tab is left active, the window caption is its title, not the closed tab's.
TEST_F(StreamTest, CaptionFollowsTheTabLeftActive)
{
    const CloseActiveCase ways[] = {
        {"close button", [](Tfrmzeltoplayer* w) { emit Tabs(w)->tabCloseRequested(Tabs(w)->currentIndex()); }},
        {"C1", [](Tfrmzeltoplayer* w) { Component<QAction>(w, "C1")->trigger(); }},
        {"stop", [](Tfrmzeltoplayer* w) { w->SBStopClick(); }},
    };
    Tfrmzeltoplayer* w = StartWindow();
    for (const CloseActiveCase& way : ways) {
        for (int nActive : {0, 1}) {
            SCOPED_TRACE(std::string(way.sHow) + ", active tab " + std::to_string(nActive));
            w->PlayFile(Url("hd"), QStringLiteral("Първа"));
            w->PlayFile(Url("vga"), QStringLiteral("Втора"));
            Tabs(w)->setCurrentIndex(nActive);
            ASSERT_EQ(w->windowTitle(), nActive == 0 ? QStringLiteral("Първа") : QStringLiteral("Втора"));
            way.fnClose(w);
            ASSERT_EQ(Tabs(w)->count(), 1);
            const QString sLeft = nActive == 0 ? QStringLiteral("Втора") : QStringLiteral("Първа");
            EXPECT_EQ(Tabs(w)->tabText(0), sLeft);
            EXPECT_EQ(w->windowTitle(), sLeft);
            EXPECT_EQ(w->cPlayer, DataAt(0)->Player.get());
            Component<QAction>(w, "Close1")->trigger();
        }
    }
}

// The probe measures the stream's own shape, which "По подразбиране" then sets; it forces none, so the
// default stays ticked.
TEST_F(StreamTest, ProbeRecordsTheStreamsOwnAspectWithTheDefaultTicked)
{
    Tfrmzeltoplayer* w = StartWindow();
    const std::pair<const char*, const char*> cases[] = {{"pal", "1.25"}, {"vga", "1.333333"}};
    for (const auto& [sMount, sDefaultAspect] : cases) {
        w->PlayFile(Url(sMount), QString::fromLatin1(sMount));
        ASSERT_TRUE(WaitUntil([&] { return !Component<QTimer>(w, "Timer1")->isActive(); }, 30000)) << sMount;
        EXPECT_EQ(ActiveTabData(w)->DefaultAspect, QString::fromLatin1(sDefaultAspect)) << sMount;
        EXPECT_EQ(CheckedCaption(Component<QMenu>(w, "PopupAspectRatio")).toStdString(), "По подразбиране") << sMount;
        Component<QAction>(w, "C1")->trigger();
    }
}

// Each tab's aspect menu ticks what is in force there: the shape chosen for it, or the default, also
// once the default has been chosen again (which sets the measured shape).
TEST_F(StreamTest, TheAspectMenuTicksWhatIsInForceInEachTab)
{
    Tfrmzeltoplayer* w = StartWindow();
    QMenu* menu = Component<QMenu>(w, "PopupAspectRatio");
    auto* timer = Component<QTimer>(w, "Timer1");
    const auto play = [&](const char* sMount) {
        w->PlayFile(Url(sMount), QString::fromLatin1(sMount));
        ASSERT_TRUE(WaitUntil([&] { return !timer->isActive(); }, 30000)) << sMount;
    };
    play("pal");
    play("vga");
    struct Step {
        int nTab;
        const char* sChoose; // an item chosen there first; none: only shown
        const char* sTicked; // the caption ticked afterwards
    };
    const Step steps[] = {
        {0, nullptr, "По подразбиране"},
        {1, nullptr, "По подразбиране"},
        {0, "N41", "4:3"},
        {1, nullptr, "По подразбиране"},
        {0, nullptr, "4:3"},
        {0, "A1", "По подразбиране"},
        {1, "N21", "2.35:1"},
        {0, nullptr, "По подразбиране"},
        {1, nullptr, "2.35:1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.nTab) + " " + (step.sChoose ? step.sChoose : "shown"));
        Tabs(w)->setCurrentIndex(step.nTab);
        if (step.sChoose)
            menu->findChild<QAction*>(QString::fromLatin1(step.sChoose))->trigger();
        EXPECT_EQ(CheckedCaption(menu).toStdString(), std::string(step.sTicked));
    }
}

TEST_F(StreamTest, PauseAndPlayFollowTheCurrentPlayer)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("A"));
    ASSERT_TRUE(WaitPlaying());
    w->SBPauseClick();
    EXPECT_TRUE(Component<QToolButton>(w, "SBPause")->isChecked());
    EXPECT_FALSE(Component<QToolButton>(w, "SBPlay")->isChecked());
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer->GetState() == mpsPause; }));
    w->PlayFile(Url("vga"), QStringLiteral("B"));
    Tabs(w)->setCurrentIndex(0);
    // The controls show the paused player as paused.
    EXPECT_TRUE(Component<QToolButton>(w, "SBPause")->isChecked());
    EXPECT_FALSE(Component<QToolButton>(w, "SBPlay")->isChecked());
}

// A notice queued by a player whose tab has gone does nothing, even when a new player took its place.
TEST_F(StreamTest, NoticeAfterItsTabClosedIsDropped)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("Old"));
    ASSERT_TRUE(WaitPlaying());
    QSignalSpy shown(w, &Tfrmzeltoplayer::playerCaptionShown);
    TMPVBasePlayer* old = w->cPlayer;
    old->Pause();
    old->Resume();
    // Let the event thread queue its pause and play notices, without running them.
    QThread::msleep(500);
    Component<QAction>(w, "C1")->trigger();
    w->PlayFile(Url("vga"), QStringLiteral("New"));
    // Only the stale notices can run this soon: the new stream is still connecting.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 0);
    ASSERT_TRUE(WaitPlaying());
    ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0; }));
    EXPECT_EQ(shown.last().first().toString(), QStringLiteral("New"));
}
