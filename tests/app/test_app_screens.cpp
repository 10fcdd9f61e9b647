// Every window on the screen it opens on, under a window manager: the main window with any stored size,
// the catalogue editor, the four-pane window, the capture, help and About windows, the credentials
// prompt and the camera walls, new or stored with any place, and the main window's and the walls' full
// screen and way back. The screen's size and scale come from the
// command line (see tests/app/CMakeLists.txt).
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>

#include "catalogue/cameraquery.h"
#include "catalogue/ui/frmcamerasettings.h"
#include "catalogue/ui/frmmulticam.h"
#include "catalogue/ui/frmwall.h"
#include "catalogue/ui/wallkeeper.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "settings/scaling.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/succeeded.h"
#include "tests/support/tempdir.h"
#include "tests/support/testclip.h"
#include "windows/capture/frmwebcamera.h"
#include "windows/frmaboutmain.h"
#include "windows/frmuserpass.h"
#include "windows/help/frmshortcuts.h"

using zelto::test::Component;

namespace {

bool IsFramed(const QWidget* w)
{
    return w->windowFlags().testFlag(Qt::FramelessWindowHint) || w->frameGeometry() != w->geometry();
}

QRect WorkArea(const QWidget* w)
{
    const QScreen* screen = QGuiApplication::screenAt(w->frameGeometry().center());
    return (screen ? screen : w->screen())->availableGeometry();
}

// A window without a frame is its client area (the frame Qt reports for one can be nonsense).
QRect Outer(const QWidget* w)
{
    return w->windowFlags().testFlag(Qt::FramelessWindowHint) ? w->geometry() : w->frameGeometry();
}

bool IsWhollyOnScreen(const QWidget* w)
{
    return IsFramed(w) && WorkArea(w).contains(Outer(w));
}

std::string Describe(const QWidget* w)
{
    const QRect frame = Outer(w);
    const QRect area = WorkArea(w);
    return w->objectName().toStdString() + " at " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
        std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + " on " + std::to_string(area.width()) +
        "x" + std::to_string(area.height());
}

// A control is reachable when it lies inside its window, or on a page the window scrolls.
bool EveryButtonIsReachable(const QWidget* w)
{
    if (w->findChild<QScrollArea*>())
        return true;
    for (const QAbstractButton* button : w->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->window() != w)
            continue;
        const QRect place(button->mapTo(w, QPoint(0, 0)), button->size());
        if (!w->rect().contains(place))
            return false;
    }
    return true;
}

struct StoredSizeCase {
    const char* sName;
    QVariant width; // none: not stored
    QVariant height;
    bool bWholeToolbar; // the size leaves room for every toolbar button
};

} // namespace

class ScreenTest : public MainWindowTest {
protected:
    void Store(const StoredSizeCase& c)
    {
        QSettings store(QStringLiteral("Tavo Software"), QStringLiteral("zelto"));
        store.clear();
        if (c.width.isValid())
            store.setValue("Width", c.width);
        if (c.height.isValid())
            store.setValue("Height", c.height);
        store.sync();
    }
};

TEST_F(ScreenTest, MainWindowOpensWhollyOnTheScreenWhateverSizeWasStored)
{
    const StoredSizeCase cases[] = {
        {"nothing stored", {}, {}, true},
        {"no width", 0, {}, false},
        {"a width far below nothing", -99999999, {}, false},
        {"a height below nothing", {}, -5, true},
        {"a size larger than any screen here", 5000, 3000, true},
    };
    for (const StoredSizeCase& c : cases) {
        Store(c);
        Tfrmzeltoplayer* w = StartWindow();
        EXPECT_TRUE(WaitUntil([&] { return w->isVisible() && IsWhollyOnScreen(w); })) << c.sName << ": " << Describe(w);
        // Raised to the window's least, 400 x 300 at 96 dots per inch, where the stored size is less.
        EXPECT_GE(Outer(w).width(), qMin(zelto::scaled(400, w->Scale), WorkArea(w).width())) << c.sName;
        EXPECT_GE(Outer(w).height(), qMin(zelto::scaled(300, w->Scale), WorkArea(w).height())) << c.sName;
        if (c.bWholeToolbar) {
            EXPECT_TRUE(EveryButtonIsReachable(w)) << c.sName;
        }
        CloseWindow();
    }
    // The size the screen cut down is kept for a larger screen.
    QSettings store(QStringLiteral("Tavo Software"), QStringLiteral("zelto"));
    EXPECT_EQ(store.value("Width").toInt(), 5000);
    EXPECT_EQ(store.value("Height").toInt(), 3000);
}

TEST_F(ScreenTest, EveryOtherWindowOpensWhollyOnTheScreenWithItsControlsReachable)
{
    struct WindowCase {
        const char* sName;
        std::function<QWidget*(Tfrmzeltoplayer*)> fnMake;
    };
    const WindowCase cases[] = {
        {"catalogue editor", [](Tfrmzeltoplayer* w) { return new TFrmCameraSettings(w); }},
        {"four panes", [](Tfrmzeltoplayer* w) { return new TfrmMulticam(w); }},
        {"capture", [](Tfrmzeltoplayer* w) { return new TFrmWebCamera(w); }},
        {"help", [](Tfrmzeltoplayer* w) { return new TFrmShortcuts(w); }},
        {"About", [](Tfrmzeltoplayer* w) { return new TFrmAboutMain(w); }},
        {"credentials", [](Tfrmzeltoplayer* w) { return new TFrmUserPass(w); }},
    };
    Tfrmzeltoplayer* w = StartWindow();
    ASSERT_TRUE(WaitUntil([&] { return IsWhollyOnScreen(w); })) << Describe(w);
    for (const WindowCase& c : cases) {
        std::unique_ptr<QWidget> window(c.fnMake(w));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << c.sName;
        EXPECT_TRUE(WaitUntil([&] { return IsWhollyOnScreen(window.get()); }))
            << c.sName << ": " << Describe(window.get());
        EXPECT_TRUE(EveryButtonIsReachable(window.get())) << c.sName;
        window->hide();
    }
}

TEST_F(ScreenTest, FullScreenReturnsTheMainWindowToItsPlaceAndSize)
{
    TempDir clips("zelto-clips");
    const QString sClip = QString::fromStdString(MakeTestClip(clips.path(), 30.0));
    ASSERT_FALSE(sClip.isEmpty());
    Tfrmzeltoplayer* w = StartWindow();
    ASSERT_TRUE(WaitUntil([&] { return IsWhollyOnScreen(w); })) << Describe(w);
    // The picture's own native window is part of what the window manager frames anew.
    w->PlayFile(sClip, QStringLiteral("clip"));
    ASSERT_TRUE(WaitUntil([&] { return w->cPlayer && w->cPlayer->GetState() == mpsPlay; }));
    const QRect before = w->frameGeometry();
    for (int i = 0; i < 3; ++i) {
        Component<QToolButton>(w, "SBFullScreen")->click();
        ASSERT_TRUE(WaitUntil([&] { return w->isMaximized() && !Component<QFrame>(w, "PHead")->isVisible(); })) << i;
        QTest::keyClick(w, Qt::Key_Escape);
        ASSERT_TRUE(WaitUntil([&] { return !w->isMaximized() && IsFramed(w); })) << i;
        EXPECT_TRUE(WaitUntil([&] { return w->frameGeometry() == before; }, 5000))
            << "after full screen " << i + 1 << ": " << Describe(w);
    }
}

namespace {

QRect GlobalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

} // namespace

class WallScreenTest : public ScreenTest {
protected:
    TfrmWall* OpenWall()
    {
        Tfrmzeltoplayer* w = m_cWindow.get();
        const int nBefore = w->Walls()->Walls().size();
        Component<QToolButton>(w, "SBWall")->click();
        if (w->Walls()->Walls().size() != nBefore + 1)
            return nullptr;
        TfrmWall* wall = w->Walls()->Walls().last();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(wall));
        return wall;
    }
    // walls.json with one open wall at each of the places.
    void StoreWalls(const QList<QJsonArray>& yPlaces, const QString& sScreen, bool bFullScreen = false)
    {
        QJsonArray yOpen;
        for (const QJsonArray& place : yPlaces)
            yOpen.append(QJsonObject{{"layout", "2x2"}, {"panes", QJsonArray()}, {"screen", sScreen},
                {"geometry", place}, {"fullScreen", bFullScreen}});
        QFile file(DataFile(QStringLiteral("walls.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"open", yOpen}, {"named", QJsonArray()}}).toJson());
    }
    static bool IsFullScreenOnItsScreen(const QWidget* w)
    {
        return w->isVisible() && w->geometry() == w->screen()->geometry() && w->frameGeometry() == w->geometry();
    }
};

TEST_F(WallScreenTest, ANewWallOpensWhollyOnTheScreenBesideTheCameraList)
{
    Tfrmzeltoplayer* w = StartWindow();
    ASSERT_TRUE(WaitUntil([&] { return IsWhollyOnScreen(w); })) << Describe(w);
    for (int i = 0; i < 2; ++i) {
        TfrmWall* wall = OpenWall();
        ASSERT_TRUE(wall);
        EXPECT_TRUE(WaitUntil([&] { return IsWhollyOnScreen(wall); })) << i << ": " << Describe(wall);
        // Where the screen leaves room for a wall beside the list, the wall leaves the list uncovered.
        const QRect list = GlobalRect(Component<QTreeView>(w, "cxDBCamera"));
        const QRect area = WorkArea(w);
        const int nRoom = std::max(list.left() - area.left(), area.right() - list.right());
        if (nRoom >= wall->minimumWidth() + (wall->frameGeometry().width() - wall->width())) {
            EXPECT_FALSE(wall->frameGeometry().intersects(list))
                << i << ": " << Describe(wall) << ", the list at " << list.x() << "," << list.y() << " " << list.width()
                << "x" << list.height();
        }
    }
}

TEST_F(WallScreenTest, AStoredWallOpensWhollyOnTheScreenWhateverPlaceWasStored)
{
    const QString sScreen = QGuiApplication::primaryScreen()->name();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct PlaceCase {
        const char* sName;
        QJsonArray place;
        QString sScreen;
    };
    const PlaceCase cases[] = {
        {"far larger than any screen", {0, 0, 100000, 100000}, sScreen},
        {"larger than this screen, as stored at another scale", {0, 0, 2562, 1465}, sScreen},
        {"one pixel", {10, 10, 1, 1}, sScreen},
        {"left of and above the screen", {-5000, -4000, 300, 200}, sScreen},
        {"right of and below the screen", {area.right() + 3000, area.bottom() + 2000, 300, 200}, sScreen},
        {"half off the right edge", {area.right() - 100, 20, 300, 200}, sScreen},
        {"on a screen no longer there", {area.right() + 50, 0, 300, 200}, QStringLiteral("HDMI-9")},
        {"a place at the far end of the numbers", {2147483647, 2147483647, 2147483647, 2147483647}, sScreen},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.sName);
        StoreWalls({c.place}, c.sScreen);
        Tfrmzeltoplayer* w = StartWindow();
        ASSERT_EQ(w->Walls()->Walls().size(), 1);
        TfrmWall* wall = w->Walls()->Walls().first();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wall));
        EXPECT_TRUE(WaitUntil([&] { return IsWhollyOnScreen(wall); })) << Describe(wall);
        EXPECT_GE(wall->width(), wall->minimumWidth());
        EXPECT_GE(wall->height(), wall->minimumHeight());
        CloseWindow();
    }
    // A place that fits is kept as it was, to the pixel, through a start and an exit.
    const QRect place(area.left() + 40, area.top() + 60, 330, 190);
    StoreWalls({QJsonArray{place.x(), place.y(), place.width(), place.height()}}, sScreen);
    for (int nStart = 0; nStart < 2; ++nStart) {
        Tfrmzeltoplayer* w = StartWindow();
        ASSERT_EQ(w->Walls()->Walls().size(), 1);
        TfrmWall* wall = w->Walls()->Walls().first();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wall));
        EXPECT_TRUE(WaitUntil([&] { return IsFramed(wall) && wall->geometry() == place; }))
            << nStart << ": " << Describe(wall);
        CloseWindow();
    }
}

TEST_F(WallScreenTest, F11PutsAWallOverItsWholeScreenAndEscBringsItBack)
{
    const auto fullThenBack = [&](TfrmWall* wall, const QRect& place) {
        EXPECT_TRUE(WaitUntil([&] { return IsFullScreenOnItsScreen(wall); }))
            << Describe(wall) << " on a screen of " << wall->screen()->geometry().width() << "x"
            << wall->screen()->geometry().height();
        QTest::keyClick(wall, Qt::Key_Escape);
        EXPECT_FALSE(wall->IsFullScreen());
        EXPECT_TRUE(WaitUntil([&] { return IsFramed(wall) && wall->geometry() == place; })) << Describe(wall);
    };
    Tfrmzeltoplayer* w = StartWindow();
    TfrmWall* wall = OpenWall();
    ASSERT_TRUE(wall);
    ASSERT_TRUE(WaitUntil([&] { return IsWhollyOnScreen(wall); })) << Describe(wall);
    const QRect place = wall->geometry();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QTest::keyClick(wall, Qt::Key_F11);
        EXPECT_TRUE(wall->IsFullScreen());
        fullThenBack(wall, place);
    }
    CloseWindow();

    // A wall that was full screen at exit comes back so, and goes back to its stored place.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect stored(area.left() + 30, area.top() + 40, 340, 200);
    StoreWalls({QJsonArray{stored.x(), stored.y(), stored.width(), stored.height()}},
        QGuiApplication::primaryScreen()->name(), true);
    w = StartWindow();
    ASSERT_EQ(w->Walls()->Walls().size(), 1);
    wall = w->Walls()->Walls().first();
    EXPECT_TRUE(wall->IsFullScreen());
    fullThenBack(wall, stored);
}

// With the real pointer, through the window manager: pressing on the camera list raises the main
// window as a click does, over the wall beside the list, yet the camera dragged from there lands on
// the wall's pane.
TEST_F(WallScreenTest, ACameraDraggedFromTheListLandsOnTheWallThePressRaisedTheMainWindowOver)
{
    Tfrmzeltoplayer* w = StartWindow();
    zelto::TCameraQuery* query = Catalogue(w);
    ASSERT_TRUE(query);
    ASSERT_TRUE(query->append());
    query->setField(zelto::TCameraField::Name, QStringLiteral("Двор"));
    query->setField(zelto::TCameraField::Protocol, QStringLiteral("rtsp"));
    query->setField(zelto::TCameraField::Url, QStringLiteral("rtsp://127.0.0.1:9/yard"));
    ASSERT_TRUE(Succeeded(query->post()));
    ASSERT_TRUE(WaitUntil([&] { return IsWhollyOnScreen(w); })) << Describe(w);
    TfrmWall* wall = OpenWall();
    ASSERT_TRUE(wall);
    ASSERT_TRUE(WaitUntil([&] { return IsWhollyOnScreen(wall); })) << Describe(wall);
    auto* list = Component<QTreeView>(w, "cxDBCamera");
    ASSERT_EQ(list->model()->rowCount(), 1);
    // The start of the camera's name, which a wall on a screen too small to leave the list free covers last.
    const QRect row = list->visualRect(list->model()->index(0, 0));
    const QPoint from = list->viewport()->mapToGlobal(QPoint(row.left() + 4, row.center().y()));
    const QWidget* pane = wall->Pane(0);
    const QPoint to = pane->mapToGlobal(pane->rect().center());
    // Where the main window would cover the pane once raised.
    ASSERT_TRUE(w->frameGeometry().contains(to)) << Describe(w) << ", " << Describe(wall);
    ASSERT_FALSE(wall->frameGeometry().contains(from)) << from.x() << "," << from.y() << " " << Describe(wall);

    // The pointer goes in the screen's own pixels.
    const qreal nRatio = w->devicePixelRatioF();
    const auto at = [&](const QPoint& point) {
        return QStringList{QString::number(qRound(point.x() * nRatio)), QString::number(qRound(point.y() * nRatio))};
    };
    QStringList yArgs =
        QStringList{"mousemove"} + at(from) + QStringList{"mousedown", "1", "sleep", "0.5", "mousemove"};
    yArgs += at(from + QPoint(30, 0)) + QStringList{"sleep", "0.5", "mousemove"} + at(to - QPoint(20, 0));
    yArgs += QStringList{"sleep", "0.5", "mousemove"} + at(to) + QStringList{"sleep", "0.5", "mouseup", "1"};
    QProcess pointer;
    pointer.start(QStringLiteral("xdotool"), yArgs);
    ASSERT_TRUE(pointer.waitForStarted());
    EXPECT_TRUE(WaitUntil([&] { return pointer.state() == QProcess::NotRunning; }));
    EXPECT_TRUE(WaitUntil([&] { return wall->Pane(0)->Camera() != 0; })) << "the drop did not reach the wall";
}
