// The camera wall on the real main window, against the RTSP peer's cameras with two streams each.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <sqlite3.h>

#include <map>
#include <memory>
#include <vector>

#include <functional>

#include "catalogue/cameraquery.h"
#include "catalogue/ui/cameralistmodel.h"
#include "catalogue/ui/frmwall.h"
#include "catalogue/ui/wallkeeper.h"
#include "mainwindow/frmzeltoplayer.h"
#include "onvif/onvifimport.h"
#include "settings/passwordprotector.h"
#include "tests/catalogue/catalogue_ui_fixture.h"
#include "tests/support/component.h"
#include "tests/support/rtsptestserver.h"
#include "tests/support/succeeded.h"
#include "widgets/videopanel.h"
#include "windows/frmuserpass.h"

using zelto::EWallLayout;
using zelto::EWallStream;
using zelto::test::Component;

namespace {

const int kCameras = 4;

// The threads of the process: every player has several, and they end with it.
int ThreadCount()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Whether the screen shows black around the middle of the pane: the peer's picture has its coloured
// bars there, and the pane is never to go black while it changes stream.
bool MiddleIsBlack(const QWidget* pane)
{
    const QPoint cAt = pane->mapToGlobal(pane->rect().center());
    const QImage seen = QGuiApplication::primaryScreen()->grabWindow(0, cAt.x() - 2, cAt.y() - 2, 5, 5).toImage();
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            if (qGray(seen.pixel(x, y)) >= 40)
                return false;
    return true;
}

} // namespace

class WallTest : public CatalogueUiTest {
protected:
    static void SetUpTestSuite() { s_cPeer = new RtspTestServer(kCameras); }
    static void TearDownTestSuite()
    {
        delete s_cPeer;
        s_cPeer = nullptr;
    }
    void SetUp() override
    {
        CatalogueUiTest::SetUp();
        ASSERT_TRUE(s_cPeer->ok());
    }

    // Camera nCamera of the peer, with its sub stream or without.
    static TestCamera Cam(const char* sName, int nCamera, bool bSub = true)
    {
        const std::string sMount = "cam" + std::to_string(nCamera);
        TestCamera camera{QString::fromUtf8(sName), QString::fromStdString(s_cPeer->url(sMount + "/main"))};
        if (bSub)
            camera.subStream = QString::fromStdString(s_cPeer->url(sMount + "/sub"));
        return camera;
    }

    // As the toolbar opens one: with the cameras marked in the list.
    TfrmWall* OpenWall()
    {
        const int nBefore = m_cWindow->Walls()->Walls().size();
        QTest::mouseClick(Component<QToolButton>(m_cWindow.get(), "SBWall"), Qt::LeftButton);
        EXPECT_EQ(m_cWindow->Walls()->Walls().size(), nBefore + 1);
        TfrmWall* wall = m_cWindow->Walls()->Walls().last();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(wall));
        return wall;
    }

    void Mark(const QList<int>& yRows)
    {
        List()->selectionModel()->clearSelection();
        for (int nRow : yRows)
            ClickCell(List(), ListModel()->index(nRow, 0), Qt::ControlModifier);
    }

    static QString NameOn(const TWallPane* pane)
    {
        return pane->Text().section(QStringLiteral(" — "), 0, 0).section(QLatin1Char('\n'), 0, 0);
    }
    static QStringList Names(const TfrmWall* wall)
    {
        QStringList yNames;
        for (int i = 0; i < wall->PaneCount(); ++i)
            yNames << NameOn(wall->Pane(i));
        return yNames;
    }
    static bool WaitPlaying(const TfrmWall* wall, const QList<int>& yPanes, int nTimeoutMs = 30000)
    {
        return WaitUntil(
            [&] {
                return std::all_of(yPanes.begin(), yPanes.end(), [&](int n) { return wall->Pane(n)->IsPlaying(); });
            },
            nTimeoutMs);
    }
    static void Drop(QWidget* target, QMimeData* data)
    {
        const QPoint cAt = target->rect().center();
        QDragEnterEvent enter(cAt, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(cAt, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        delete data;
    }

    static RtspTestServer* s_cPeer;
};

RtspTestServer* WallTest::s_cPeer = nullptr;

TEST_F(WallTest, CamerasDraggedFromTheListAndPanesSwappedKeepTheirOrderThroughLayouts)
{
    StartWith({Cam("A", 1), Cam("B", 2), Cam("C", 3)});
    TfrmWall* wall = OpenWall();
    EXPECT_EQ(wall->Layout(), EWallLayout::Grid2);
    EXPECT_EQ(Names(wall), QStringList({"", "", "", ""}));

    // B and C marked and dragged onto the second pane: they fill it and the next one, in list order.
    Mark({2, 1});
    Drop(wall->Pane(1), ListModel()->mimeData(List()->selectionModel()->selectedRows()));
    EXPECT_EQ(Names(wall), QStringList({"", "B", "C", ""}));
    ASSERT_TRUE(WaitPlaying(wall, {1, 2}));
    EXPECT_EQ(wall->Pane(1)->Text(), QStringLiteral("B — На живо"));

    // A pane dropped onto another swaps the two cameras; the moved one keeps playing.
    Drop(wall->Pane(0), wall->PaneDragData(2));
    EXPECT_EQ(Names(wall), QStringList({"C", "B", "", ""}));
    EXPECT_TRUE(wall->Pane(0)->IsPlaying());

    // A smaller layout and back: the cameras stay in their order.
    wall->SetLayout(EWallLayout::One);
    EXPECT_EQ(Names(wall), QStringList({"C"}));
    wall->SetLayout(EWallLayout::OnePlusFive);
    EXPECT_EQ(Names(wall), QStringList({"C", "B", "", "", "", ""}));
    EXPECT_TRUE(WaitPlaying(wall, {0, 1}));

    // A pane's camera opens in a tab on its main stream.
    wall->OpenInTab(0);
    EXPECT_EQ(Tabs(), QStringList{QStringLiteral("C|") + Cam("C", 3).url});

    // The list's own menu opens another wall with the marked cameras.
    Mark({0, 2});
    Component<QAction>(m_cWindow.get(), "PWall")->trigger();
    ASSERT_EQ(m_cWindow->Walls()->Walls().size(), 2);
    EXPECT_EQ(Names(m_cWindow->Walls()->Walls().last()), QStringList({"A", "C", "", ""}));
}

// A 4x4 wall whose cameras have gaps between them (dropped from the fourth pane on, one taken off),
// changed to each other layout: the cameras keep their order and fill the new layout's panes from the
// first, every one of them playing; those beyond its panes come back with a larger layout.
TEST_F(WallTest, ALayoutChangeFillsItsPanesWithTheCamerasInTheirOrder)
{
    std::vector<TestCamera> yCameras;
    QStringList yOnWall;
    for (int i = 0; i < 13; ++i) {
        const QString sName = QStringLiteral("K%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        yCameras.push_back(Cam(sName.toUtf8().constData(), i % kCameras + 1));
        if (i != 3)
            yOnWall << sName;
    }
    StartWith(yCameras);
    QList<zelto::TBookmark> yBookmarks;
    for (int i = 0; i < 13; ++i)
        yBookmarks << Query().bookmarkAt(i);
    TfrmWall* wall = m_cWindow->Walls()->OpenWall(EWallLayout::Grid4, {});
    for (EWallLayout eLayout : zelto::WallLayouts::all()) {
        SCOPED_TRACE(zelto::WallLayouts::key(eLayout).toStdString());
        wall->SetLayout(EWallLayout::Grid4);
        for (int i = 0; i < 16; ++i)
            wall->RemoveCamera(i);
        wall->PlaceCameras(yBookmarks, 3);
        wall->RemoveCamera(6);
        wall->SetLayout(eLayout);
        const int nPanes = wall->PaneCount();
        QStringList yExpected = yOnWall.mid(0, nPanes);
        while (yExpected.size() < nPanes)
            yExpected << QString();
        EXPECT_EQ(Names(wall), yExpected);
        QList<int> yPlaying;
        for (int i = 0; i < std::min<int>(nPanes, yOnWall.size()); ++i)
            yPlaying << i;
        EXPECT_TRUE(WaitPlaying(wall, yPlaying, 40000));
        for (int i : yPlaying)
            EXPECT_TRUE(wall->Pane(i)->isVisible() && wall->rect().contains(wall->Pane(i)->geometry())) << i;
        // Back to 4x4: every camera, still in its order.
        wall->SetLayout(EWallLayout::Grid4);
        EXPECT_EQ(Names(wall), yOnWall + QStringList({"", "", "", ""}));
    }
}

TEST_F(WallTest, FillFromTheListTakesTheMarkedCamerasOrTheFirstOfTheList)
{
    StartWith({Cam("A", 1), Cam("B", 2), Cam("C", 3), Cam("D", 4), Cam("E", 1)});
    struct Case {
        const char* sName;
        EWallLayout eLayout;
        QList<int> yMarked;
        QStringList yExpected;
    };
    const Case cases[] = {
        {"marked, in list order", EWallLayout::Grid2, {3, 1}, {"B", "D", "", ""}},
        {"one marked: the first of the list", EWallLayout::Grid2, {2}, {"A", "B", "C", "D"}},
        {"more panes than cameras", EWallLayout::OnePlusSeven, {}, {"A", "B", "C", "D", "E", "", "", ""}},
        {"more marked than panes", EWallLayout::One, {0, 1, 2}, {"A"}},
    };
    Mark({});
    TfrmWall* wall = OpenWall();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        wall->SetLayout(c.eLayout);
        Mark(c.yMarked);
        wall->FillFromList();
        EXPECT_EQ(Names(wall), c.yExpected);
    }
}

TEST_F(WallTest, ADoubleClickedPaneFillsTheWallOnItsMainStreamWithoutGoingBlack)
{
    StartWith({Cam("A", 1), Cam("B", 2), Cam("C", 3)});
    Mark({0, 1, 2});
    TfrmWall* wall = OpenWall();
    wall->SetLayout(EWallLayout::Grid3);
    wall->resize(1200, 800);
    ASSERT_TRUE(WaitPlaying(wall, {0, 1, 2}));
    ASSERT_TRUE(WaitUntil([&] { return wall->Pane(1)->ShownStream() == EWallStream::Sub; }));

    // The picture is on the screen: the middle of the pane is not black.
    ASSERT_TRUE(WaitUntil([&] { return !MiddleIsBlack(wall->Pane(1)); }));

    std::map<int, QStringList> yShown;
    QObject listener;
    QObject::connect(
        wall, &TfrmWall::paneTextShown, &listener, [&](int n, const QString& sText) { yShown[n] << sText; });
    // The screen over the pane, looked at until the other stream is shown and a while after.
    int nBlackSeen = 0;
    const auto switchedWatching = [&](EWallStream eTo) {
        int nAfter = 0;
        return WaitUntil(
            [&] {
                nBlackSeen += MiddleIsBlack(wall->Pane(1));
                nAfter += wall->Pane(1)->ShownStream() == eTo;
                return nAfter > 20;
            },
            30000);
    };
    // On the picture, as the user double-clicks it.
    QTest::mouseDClick(wall->Pane(1)->findChild<TVideoPanel*>(), Qt::LeftButton);
    EXPECT_EQ(wall->Enlarged(), 1);
    EXPECT_FALSE(wall->Pane(0)->isVisible());
    EXPECT_EQ(wall->Pane(1)->geometry().width(), wall->width() - 6);
    ASSERT_TRUE(switchedWatching(EWallStream::Main));
    EXPECT_TRUE(wall->Pane(1)->IsPlaying());
    EXPECT_EQ(nBlackSeen, 0) << "the pane went black on the way to the main stream";

    // Back with Esc: the sub stream again, and the other panes with it.
    nBlackSeen = 0;
    QTest::keyClick(wall, Qt::Key_Escape);
    EXPECT_EQ(wall->Enlarged(), -1);
    EXPECT_TRUE(wall->Pane(0)->isVisible());
    ASSERT_TRUE(switchedWatching(EWallStream::Sub));
    EXPECT_TRUE(WaitPlaying(wall, {0, 1, 2}));
    EXPECT_EQ(nBlackSeen, 0) << "the pane went black on the way back to the sub stream";
    // F11 puts the wall over its whole screen; Esc, with no pane enlarged, brings it back to its place.
    const QRect cPlace = wall->geometry();
    QTest::keyClick(wall, Qt::Key_F11);
    EXPECT_TRUE(wall->IsFullScreen());
    EXPECT_TRUE(WaitUntil([&] { return wall->geometry() == wall->screen()->geometry(); }));
    QTest::keyClick(wall, Qt::Key_Escape);
    EXPECT_FALSE(wall->IsFullScreen());
    EXPECT_TRUE(WaitUntil([&] { return wall->geometry() == cPlace; }));
    // The old stream played on until the new one had a picture: the pane never said it was connecting.
    for (const QString& sText : yShown[1])
        EXPECT_FALSE(sText.contains(QStringLiteral("Свързване"))) << sText.toStdString();
}

TEST_F(WallTest, APaneNarrowerThanTheRulePlaysTheSubStream)
{
    StartWith({Cam("A", 1), Cam("Без подпоток", 2, false)});
    struct Case {
        const char* sName;
        EWallLayout eLayout;
        QSize cWindow;
        int nPane;
        EWallStream eExpected;
    };
    const Case cases[] = {
        {"2x2 on a small window", EWallLayout::Grid2, QSize(1000, 600), 0, EWallStream::Sub},
        {"one pane, wider than the rule", EWallLayout::One, QSize(1000, 600), 0, EWallStream::Main},
        {"2x2 on a wide window", EWallLayout::Grid2, QSize(1800, 900), 0, EWallStream::Main},
        {"no sub stream", EWallLayout::Grid4, QSize(1000, 600), 1, EWallStream::Main},
        {"the large pane of 1+7 on a small window", EWallLayout::OnePlusSeven, QSize(1000, 600), 0, EWallStream::Sub},
    };
    Mark({0, 1});
    TfrmWall* wall = OpenWall();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        wall->SetLayout(c.eLayout);
        wall->resize(c.cWindow);
        EXPECT_TRUE(WaitUntil(
            [&] { return wall->Pane(c.nPane)->ShownStream() == c.eExpected && wall->Pane(c.nPane)->IsPlaying(); },
            30000));
    }
}

TEST_F(WallTest, ASubStreamWithoutPictureLeavesTheMainStreamOnThePane)
{
    TestCamera broken = Cam("A", 1);
    broken.subStream = QStringLiteral("rtsp://127.0.0.1:9/nobody");
    StartWith({broken});
    Mark({});
    TfrmWall* wall = OpenWall();
    wall->SetLayout(EWallLayout::One);
    wall->resize(1200, 700);
    wall->PlaceCameras({Query().bookmarkAt(0)});
    ASSERT_TRUE(WaitUntil([&] { return wall->Pane(0)->IsPlaying(); }, 30000));
    ASSERT_EQ(wall->Pane(0)->ShownStream(), EWallStream::Main);

    wall->SetLayout(EWallLayout::Grid4);
    EXPECT_TRUE(WaitUntil([&] { return wall->Pane(0)->Text().contains(QStringLiteral("остава основният")); }, 30000))
        << wall->Pane(0)->Text().toStdString();
    EXPECT_EQ(wall->Pane(0)->ShownStream(), EWallStream::Main);
    EXPECT_TRUE(wall->Pane(0)->IsPlaying());
}

TEST_F(WallTest, ACameraThatDiesReconnectsWhileTheOthersPlayOn)
{
    RtspTestServer other(1);
    ASSERT_TRUE(other.ok());
    TestCamera dying{QStringLiteral("Умираща"), QString::fromStdString(other.url("cam1/main"))};
    dying.subStream = QString::fromStdString(other.url("cam1/sub"));
    StartWith({Cam("A", 1), Cam("B", 2), dying});
    Mark({0, 1, 2});
    TfrmWall* wall = OpenWall();
    ASSERT_TRUE(WaitPlaying(wall, {0, 1, 2}));

    other.Kill();
    bool bOthersPlayed = true;
    ASSERT_TRUE(WaitUntil(
        [&] {
            bOthersPlayed = bOthersPlayed && wall->Pane(0)->IsPlaying() && wall->Pane(1)->IsPlaying();
            return wall->Pane(2)->Text().contains(QStringLiteral("Ново свързване след"));
        },
        40000))
        << wall->Pane(2)->Text().toStdString();
    EXPECT_TRUE(wall->Pane(2)->Text().startsWith(QStringLiteral("Умираща — ")));
    ASSERT_TRUE(other.Restart());
    ASSERT_TRUE(WaitUntil(
        [&] {
            bOthersPlayed = bOthersPlayed && wall->Pane(0)->IsPlaying() && wall->Pane(1)->IsPlaying();
            return wall->Pane(2)->IsPlaying();
        },
        60000));
    EXPECT_TRUE(bOthersPlayed) << "the other cameras kept playing throughout";
    EXPECT_EQ(wall->Pane(2)->Text(), QStringLiteral("Умираща — На живо"));
}

// A pane that gives its camera up, or a wall that closes, while its players are still being made:
// each player is ended with its panel, nothing is handed to the wrong stream, no thread is left.
TEST_F(WallTest, PanesAndWallsGivenUpWhileTheirPlayersStartLeaveNothingBehind)
{
    StartWith({Cam("A", 1), Cam("B", 2), Cam("C", 3), Cam("D", 4)});
    QList<zelto::TBookmark> yCameras;
    for (int i = 0; i < kCameras; ++i)
        yCameras << Query().bookmarkAt(i);
    TWallKeeper* keeper = m_cWindow->Walls();
    const auto closeWall = [](TfrmWall* wall) {
        wall->close();
        delete wall;
    };
    // Once a wall has played and gone, the process holds the threads it keeps for good.
    TfrmWall* first = keeper->OpenWall(EWallLayout::Grid2, yCameras);
    ASSERT_TRUE(WaitPlaying(first, {0, 1, 2, 3}));
    closeWall(first);
    QTest::qWait(500);
    const int nThreads = ThreadCount();

    const QString sA = QStringLiteral("A"), sB = QStringLiteral("B"), sC = QStringLiteral("C"),
                  sD = QStringLiteral("D");
    struct Case {
        const char* sName;
        std::function<void(TfrmWall*)> fnGiveUp;
        QStringList yNames; // then on the panes of the layout
    };
    const Case cases[] = {
        {"another camera dropped on a pane", [&](TfrmWall* wall) { wall->PlaceCameras({yCameras[3]}, 0); },
            {sD, sB, sC, sD}},
        {"a camera taken off its pane", [](TfrmWall* wall) { wall->RemoveCamera(1); }, {sA, "", sC, sD}},
        {"a layout of fewer panes", [](TfrmWall* wall) { wall->SetLayout(EWallLayout::One); }, {sA}},
        {"a pane enlarged and back",
            [](TfrmWall* wall) {
                wall->Enlarge(2);
                wall->Enlarge(-1);
            },
            {sA, sB, sC, sD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        // The players start with the wall; no event is handled before the pane gives its camera up.
        TfrmWall* wall = keeper->OpenWall(EWallLayout::Grid2, yCameras);
        c.fnGiveUp(wall);
        EXPECT_EQ(Names(wall), c.yNames);
        QList<int> yPlaying;
        for (int i = 0; i < wall->PaneCount(); ++i)
            if (!c.yNames[i].isEmpty())
                yPlaying << i;
        EXPECT_TRUE(WaitPlaying(wall, yPlaying));
        // Only the panel of the stream shown is left on a pane.
        const auto panelCounts = [&] {
            QList<int> yCounts;
            for (int i = 0; i < kCameras; ++i)
                yCounts << static_cast<int>(wall->Pane(i)->findChildren<TVideoPanel*>().size());
            return yCounts;
        };
        QList<int> yExpected;
        for (int i = 0; i < kCameras; ++i)
            yExpected << (yPlaying.contains(i) ? 1 : 0);
        EXPECT_TRUE(WaitUntil([&] { return panelCounts() == yExpected; }));
        EXPECT_EQ(panelCounts(), yExpected);
        closeWall(wall);
    }

    // A wall closed while its players start.
    closeWall(keeper->OpenWall(EWallLayout::Grid2, yCameras));
    EXPECT_TRUE(keeper->Walls().isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= nThreads; }))
        << ThreadCount() << " threads, " << nThreads << " before";
}

// Answers every login prompt with the peer's login, noting its title; accepts any other dialog.
std::function<void(QWidget*)> AnswerLoginPrompts(QStringList& yTitles)
{
    return [&yTitles](QWidget* modal) {
        auto* prompt = qobject_cast<TFrmUserPass*>(modal);
        if (!prompt) {
            ModalResponder::Accept(modal);
            return;
        }
        yTitles << prompt->windowTitle();
        Component<QLineEdit>(prompt, "EdSSHUser")->setText(QString::fromLatin1(RtspTestServer::kUser));
        Component<QLineEdit>(prompt, "EdSSHPass")->setText(QString::fromLatin1(RtspTestServer::kPassword));
        QTest::mouseClick(Component<QPushButton>(prompt, "BOK"), Qt::LeftButton);
    };
}

TEST_F(WallTest, ARefusedCameraAsksOnceForItsOwnLogin)
{
    TestCamera secure{QStringLiteral("Склад"), QString::fromStdString(s_cPeer->url("secure"))};
    StartWith({Cam("A", 1), secure, Cam("C", 3)});
    QStringList yTitles;
    ModalResponder responder(AnswerLoginPrompts(yTitles));
    Mark({0, 1, 2});
    TfrmWall* wall = OpenWall();
    ASSERT_EQ(Names(wall), QStringList({"A", "C", "Склад", ""}));
    ASSERT_TRUE(WaitPlaying(wall, {0, 1, 2}, 40000)) << wall->Pane(2)->Text().toStdString();
    EXPECT_EQ(responder.classes(), QStringList{QStringLiteral("TFrmUserPass")});
    ASSERT_EQ(yTitles.size(), 1);
    EXPECT_TRUE(yTitles[0].contains(QStringLiteral("Склад"))) << yTitles[0].toStdString();
}

// A wrong password typed for a pane brings its prompt back saying the login was refused, with the
// user name kept and the password to type again.
TEST_F(WallTest, AWrongLoginBringsThePromptBackSayingSo)
{
    StartWith({Cam("A", 1), {QStringLiteral("Склад"), QString::fromStdString(s_cPeer->url("secure"))}});
    struct Prompt {
        bool bRefused;
        QString sUser, sPassword, sFocus;
    };
    QList<Prompt> yPrompts;
    ModalResponder responder([&](QWidget* modal) {
        auto* prompt = qobject_cast<TFrmUserPass*>(modal);
        if (!prompt)
            return ModalResponder::Accept(modal);
        const QWidget* focused = prompt->focusWidget();
        yPrompts.append({prompt->findChild<QLabel*>(QStringLiteral("LRefused"))->isVisible(),
            Component<QLineEdit>(prompt, "EdSSHUser")->text(), Component<QLineEdit>(prompt, "EdSSHPass")->text(),
            focused ? focused->objectName() : QString()});
        Component<QLineEdit>(prompt, "EdSSHUser")->setText(QString::fromLatin1(RtspTestServer::kUser));
        Component<QLineEdit>(prompt, "EdSSHPass")
            ->setText(yPrompts.size() == 1 ? QStringLiteral("wrong") : QString::fromLatin1(RtspTestServer::kPassword));
        QTest::mouseClick(Component<QPushButton>(prompt, "BOK"), Qt::LeftButton);
    });
    Mark({0, 1});
    TfrmWall* wall = OpenWall();
    ASSERT_EQ(Names(wall), QStringList({"A", "Склад", "", ""}));
    ASSERT_TRUE(WaitPlaying(wall, {0, 1}, 40000))
        << wall->Pane(1)->Text().toStdString() << ", " << yPrompts.size() << " prompts";
    ASSERT_EQ(yPrompts.size(), 2);
    EXPECT_FALSE(yPrompts[0].bRefused);
    EXPECT_EQ(yPrompts[0].sUser, QString());
    EXPECT_EQ(yPrompts[0].sFocus, QStringLiteral("EdSSHUser"));
    EXPECT_TRUE(yPrompts[1].bRefused);
    EXPECT_EQ(yPrompts[1].sUser.toStdString(), RtspTestServer::kUser);
    EXPECT_EQ(yPrompts[1].sPassword, QString());
    EXPECT_EQ(yPrompts[1].sFocus, QStringLiteral("EdSSHPass"));
}

// A camera on a dead port and a refused one on the same wall: each pane says its own reason, and
// only the refused camera is asked for its login, once, whichever player libmpv told of either.
TEST_F(WallTest, ADeadCameraAndARefusedOneKeepTheirOwnReasons)
{
    const TestCamera dead{QStringLiteral("Мъртва"), QStringLiteral("rtsp://127.0.0.1:1/dead")};
    TestCamera secure{QStringLiteral("Склад"), QString::fromStdString(s_cPeer->url("secure"))};
    secure.user = QStringLiteral("viewer");
    secure.password = QStringLiteral("wrong");
    StartWith({dead, secure, Cam("A", 1, false)});
    QStringList yTitles;
    ModalResponder responder(AnswerLoginPrompts(yTitles));
    Mark({0, 1, 2});
    TfrmWall* wall = OpenWall();
    const auto paneOf = [&](const QString& sName) {
        const int nPane = static_cast<int>(Names(wall).indexOf(sName));
        return nPane < 0 ? nullptr : wall->Pane(nPane);
    };
    const TWallPane* deadPane = paneOf(dead.name);
    ASSERT_TRUE(deadPane && paneOf(secure.name) && paneOf(QStringLiteral("A"))) << Names(wall).join(',').toStdString();
    ASSERT_TRUE(
        WaitUntil([&] { return paneOf(secure.name)->IsPlaying() && paneOf(QStringLiteral("A"))->IsPlaying(); }, 40000))
        << yTitles.join(',').toStdString();
    // The dead camera is tried again twice, refused each time, and never asked for a login.
    EXPECT_TRUE(WaitUntil([&] { return deadPane->Text().endsWith(QStringLiteral("след 4 с")); }, 30000))
        << deadPane->Text().toStdString();
    EXPECT_TRUE(deadPane->Text().startsWith(QStringLiteral("Мъртва — Връзката е отказана")))
        << deadPane->Text().toStdString();
    ASSERT_EQ(yTitles.size(), 1) << yTitles.join(',').toStdString();
    EXPECT_TRUE(yTitles[0].contains(secure.name)) << yTitles[0].toStdString();
}

// A camera the network search added, and one an earlier build stored with the row's login inside its sub
// stream address (its password protected there): both sub streams play with the row's login, unasked.
TEST_F(WallTest, SubStreamsOfImportedCamerasPlayWithTheRowsLogin)
{
    const QString sUser = QString::fromLatin1(RtspTestServer::kUser);
    const QString sPassword = QString::fromLatin1(RtspTestServer::kPassword);
    TestCamera older = Cam("Склад", 2);
    older.user = sUser;
    older.password = sPassword;
    StartWith({older});
    zelto::TOnvifImport device{
        QStringLiteral("Вход"), QUrl(QStringLiteral("http://127.0.0.1:9/onvif/device_service")), sUser, sPassword, {}};
    device.profiles.append(
        {QStringLiteral("main"), QStringLiteral("main"), QStringLiteral("H264"), 1280, 720, false, Cam("", 1).url});
    device.profiles.append({QStringLiteral("sub"), QStringLiteral("sub"), QStringLiteral("H264"), 640, 480, false,
        QString::fromStdString(s_cPeer->url("secure"))});
    ASSERT_TRUE(zelto::AddOnvifCamera(Query(), device).ok());
    const QString sStored = QStringLiteral("rtsp://%1:%2@127.0.0.1:%3/secure")
                                .arg(sUser, zelto::PasswordProtector::protect(sPassword))
                                .arg(s_cPeer->port());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DataFile(QStringLiteral("zelto.DB3")).toUtf8().constData(), &db), SQLITE_OK);
        const QString sSql = QStringLiteral("update zelto set SUBSTREAM = '%1' where NAME = 'Склад'").arg(sStored);
        EXPECT_EQ(sqlite3_exec(db, sSql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_TRUE(Query().open().ok());

    ModalResponder responder(ModalResponder::Accept);
    Mark({0, 1});
    TfrmWall* wall = OpenWall();
    wall->resize(1000, 600);
    ASSERT_EQ(Names(wall), QStringList({"Вход", "Склад", "", ""}));
    for (int nPane : {0, 1}) {
        SCOPED_TRACE(nPane);
        EXPECT_TRUE(WaitUntil(
            [&] { return wall->Pane(nPane)->ShownStream() == EWallStream::Sub && wall->Pane(nPane)->IsPlaying(); },
            40000))
            << wall->Pane(nPane)->Text().toStdString();
    }
    EXPECT_EQ(responder.classes(), QStringList());
    EXPECT_EQ(StoredSubStreams(), QStringList(2, QString::fromStdString(s_cPeer->url("secure"))));
}

TEST_F(WallTest, WallsOpenAtExitComeBackAtStartAndACameraGoneLeavesItsPaneStruckOut)
{
    StartWith({Cam("A", 1), Cam("B", 2), Cam("C", 3)});
    Mark({0, 1, 2});
    TfrmWall* wall = OpenWall();
    wall->SetLayout(EWallLayout::OnePlusSeven);
    wall->SwapPanes(0, 4);
    const QRect cPlace(120, 80, 1000, 640);
    wall->setGeometry(cPlace);
    ASSERT_EQ(Names(wall), QStringList({"", "B", "C", "", "A", "", "", ""}));

    // A rename in the catalogue follows on the wall, and into the stored wall.
    ASSERT_TRUE(Query().locate(QStringLiteral("B")));
    ASSERT_TRUE(Query().setField(zelto::TCameraField::Name, QStringLiteral("B2")));
    ASSERT_TRUE(Succeeded(Query().post()));
    EXPECT_EQ(NameOn(wall->Pane(1)), QStringLiteral("B2"));
    Query().first();

    CloseWindow();
    // C leaves the catalogue while the program is not running.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DataFile(QStringLiteral("zelto.DB3")).toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "delete from zelto where NAME = 'C'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    ModalResponder responder(ModalResponder::Accept);
    StartWindow();
    ASSERT_EQ(m_cWindow->Walls()->Walls().size(), 1);
    TfrmWall* back = m_cWindow->Walls()->Walls().first();
    EXPECT_EQ(back->Layout(), EWallLayout::OnePlusSeven);
    EXPECT_EQ(Names(back), QStringList({"", "B2", "C", "", "A", "", "", ""}));
    EXPECT_TRUE(back->Pane(2)->IsMissing());
    EXPECT_FALSE(back->Pane(1)->IsMissing());
    EXPECT_EQ(back->geometry(), cPlace);
    EXPECT_TRUE(WaitPlaying(back, {1, 4}));

    // A wall saved under a name comes back on any wall, as it was saved.
    TWallKeeper* keeper = m_cWindow->Walls();
    keeper->SaveAs(back, QStringLiteral("Нощ"));
    back->SetLayout(EWallLayout::Grid2);
    back->FillFromList();
    ASSERT_EQ(Names(back), QStringList({"A", "B2", "", ""}));
    keeper->ApplyNamed(back, QStringLiteral("Нощ"));
    EXPECT_EQ(back->Layout(), EWallLayout::OnePlusSeven);
    EXPECT_EQ(Names(back), QStringList({"", "B2", "C", "", "A", "", "", ""}));
    EXPECT_EQ(keeper->NamedLayouts(), QStringList{QStringLiteral("Нощ")});
    QCoreApplication::processEvents();
    EXPECT_EQ(responder.count(), 0) << "a camera gone is no error to answer";
}

// A walls file that could not be read is told at start; a save that then fails is told as well (once),
// or the walls opened since would be lost at exit without a word.
TEST_F(WallTest, ASaveThatFailsIsToldEvenAfterTheFileCouldNotBeRead)
{
    const QString sWalls = DataFile(QStringLiteral("walls.json"));
    {
        QFile cFile(sWalls);
        ASSERT_TRUE(cFile.open(QIODevice::WriteOnly));
        cFile.write("{\"open\": [");
    }
    ModalResponder responder(ModalResponder::Accept);
    StartWith({Cam("A", 1)});
    ASSERT_TRUE(WaitUntil([&] { return MessageTexts(responder).size() == 1; }));
    EXPECT_TRUE(MessageTexts(responder)[0].contains(sWalls)) << MessageTexts(responder)[0].toStdString();

    // A folder in the file's place: no file can be renamed over it.
    ASSERT_TRUE(QDir().mkpath(sWalls + QStringLiteral("/kept")));
    Mark({0});
    OpenWall();
    TWallKeeper* keeper = m_cWindow->Walls();
    keeper->SaveNow();
    ASSERT_TRUE(WaitUntil([&] { return MessageTexts(responder).size() == 2; }));
    EXPECT_TRUE(MessageTexts(responder)[1].contains(sWalls)) << MessageTexts(responder)[1].toStdString();
    keeper->SaveNow();
    QCoreApplication::processEvents();
    EXPECT_EQ(MessageTexts(responder).size(), 2) << "told once a run";
    ASSERT_TRUE(QDir(sWalls).removeRecursively());
}
