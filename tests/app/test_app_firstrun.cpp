// What a new user meets first: the empty camera list, the tab menu, the highlighted camera and Qt's
// own dialogs in the program's language.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "catalogue/cameraquery.h"
#include "mainwindow/frmzeltoplayer.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/succeeded.h"

using zelto::test::Component;

namespace {

void AddCamera(zelto::TCameraQuery& query, const QString& sName, const QString& sUrl)
{
    ASSERT_TRUE(query.append());
    query.setField(zelto::TCameraField::Name, sName);
    query.setField(zelto::TCameraField::Protocol, QStringLiteral("rtsp"));
    query.setField(zelto::TCameraField::Url, sUrl);
    ASSERT_TRUE(Succeeded(query.post()));
}

int HighlightedRows(const QTreeView* list)
{
    return int(list->selectionModel()->selectedRows().size());
}

} // namespace

TEST_F(MainWindowTest, AnEmptyCameraListSaysHowToAddACameraUntilItHasARow)
{
    Tfrmzeltoplayer* w = StartWindow();
    auto* hint = Component<QLabel>(w, "LNoCameras");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return hint->isVisible(); }));
    EXPECT_EQ(hint->text(), QStringLiteral("Няма камери.\nДобавете камера с бутона „+“ отдолу."));

    AddCamera(*Catalogue(w), QStringLiteral("Двор"), QStringLiteral("127.0.0.1/x"));
    EXPECT_TRUE(WaitUntil([&] { return !hint->isVisible(); }));
    EXPECT_EQ(Component<QTreeView>(w, "cxDBCamera")->model()->rowCount(), 1);

    // A list that starts with a row never shows it.
    CloseWindow();
    w = StartWindow();
    EXPECT_FALSE(Component<QLabel>(w, "LNoCameras")->isVisible());
}

TEST_F(StreamTest, RightClickOnAnInactiveTabMakesItActiveAndItsMenuClosesThatTab)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("Камера 1"));
    w->PlayFile(Url("vga"), QStringLiteral("Камера 2"));
    ASSERT_EQ(Tabs(w)->currentIndex(), 1);

    QTabBar* bar = Tabs(w)->tabBar();
    const QPoint point = bar->tabRect(0).center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, point, bar->mapToGlobal(point));
    QApplication::sendEvent(bar, &rightClick);
    auto* menu = Component<QMenu>(w, "PopupClose");
    ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
    EXPECT_EQ(Tabs(w)->currentIndex(), 0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Камера 1"));

    auto* close = Component<QAction>(w, "C1");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(close).center());
    ASSERT_TRUE(WaitUntil([&] { return Tabs(w)->count() == 1; }));
    EXPECT_EQ(Tabs(w)->tabText(0), QStringLiteral("Камера 2"));
}

TEST_F(StreamTest, CamerasPlayedTogetherStaySelectedUntilTheTabsAreSwitched)
{
    Tfrmzeltoplayer* w = StartWindow();
    AddCamera(*Catalogue(w), QStringLiteral("Камера 1"), Url("hd").mid(7));
    AddCamera(*Catalogue(w), QStringLiteral("Камера 2"), Url("vga").mid(7));
    auto* list = Component<QTreeView>(w, "cxDBCamera");
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
    Component<QAction>(w, "P1")->trigger();
    ASSERT_EQ(Tabs(w)->count(), 2);
    EXPECT_EQ(HighlightedRows(list), 2);

    QTabBar* bar = Tabs(w)->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    ASSERT_EQ(Tabs(w)->currentIndex(), 0);
    EXPECT_EQ(HighlightedRows(list), 1);
}

TEST(QtTexts, QtsOwnDialogsSpeakBulgarian)
{
    QMessageBox box(QMessageBox::Question, QString(), QString(),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    const std::pair<const QAbstractButton*, QString> buttons[] = {
        {box.button(QMessageBox::Yes), QStringLiteral("&Да")},
        {box.button(QMessageBox::No), QStringLiteral("&Не")},
        {box.button(QMessageBox::Cancel), QStringLiteral("Отказ")},
        {box.button(QMessageBox::Ok), QStringLiteral("Добре")},
    };
    for (const auto& [button, sText] : buttons)
        EXPECT_EQ(button->text(), sText);
    ASSERT_NE(files.findChild<QLabel*>(QStringLiteral("lookInLabel")), nullptr);
    EXPECT_EQ(files.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), QStringLiteral("Преглед на:"));
}
