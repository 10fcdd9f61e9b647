// The help window, driven as a user would, with the real web engine and the page the build ships.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

#include <gtest/gtest.h>

#include "tests/support/component.h"
#include "tests/windows/qtprinting.h"
#include "windows/help/findbar.h"
#include "windows/help/frmshortcuts.h"
#include "windows/help/helppage.h"

using zelto::test::Component;

namespace {

// Holds UTF-8 bytes with a dash and Cyrillic letters, so it is compared through QString::fromUtf8.
// The page shown in place of a missing one must carry the same title.
const char* const kPageTitle = "ZELTO Player – Помощ";

// Runs script inside the window's modal loop; a script that forgets to close it cannot hang the test.
// Returns whether the window closed by itself.
bool runModal(TFrmShortcuts& window, std::function<void()> script)
{
    bool bTimedOut = false;
    QTimer::singleShot(0, &window, std::move(script));
    // The limit has to exceed the waits inside a script. The longest script below can wait 30 + 5
    // + 10 + 10 = 55 seconds, which leaves 5 before the window is forced shut.
    QTimer::singleShot(60000, &window, [&] {
        bTimedOut = true;
        window.done(-1);
    });
    window.exec();
    return !bTimedOut;
}

// The page is searchable once its load has finished, which comes after its title.
bool waitForPage(QSignalSpy& loads, QWebEngineView* view)
{
    // loads.first() is the first loadFinished signal and its first argument tells whether the load
    // succeeded. The && keeps it from being read when the wait timed out with no signal. The spy
    // must exist before the window runs, or an early signal is missed.
    return QTest::qWaitFor([&] { return !loads.isEmpty(); }, 30000) && loads.first().first().toBool() &&
        view->title() == QString::fromUtf8(kPageTitle);
}

QWidget* focusedIn(QWidget* parent)
{
    // A web view passes the focus on to a widget inside it, so a descendant counts as well as the
    // parent itself. Focus elsewhere, or nowhere, gives null.
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == parent || parent->isAncestorOf(focus)) ? focus : nullptr;
}

} // namespace

TEST(HelpWindow, ShowsTheShippedPageWithItsButtons)
{
    QWidget owner;
    // A fixed place and size give the owner a known centre for the position check at the end.
    owner.setGeometry(200, 150, 1100, 650);
    owner.show();
    TFrmShortcuts window(&owner);
    auto* find = Component<QToolButton>(&window, "cxFind");
    auto* close = Component<QToolButton>(&window, "cxClose");
    auto* view = Component<QWebEngineView>(&window, "EdgeBrowser1");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Помощ"));
    EXPECT_EQ(window.size(), QSize(869, 461));
    EXPECT_EQ(Component<QFrame>(&window, "Panel1")->height(), 52);
    EXPECT_EQ(find->size(), QSize(49, 50));
    EXPECT_EQ(close->size(), QSize(50, 50));
    EXPECT_EQ(find->toolTip(), QStringLiteral("Find (F4)"));
    EXPECT_EQ(close->toolTip(), QStringLiteral("Exit (Ctrl+W)"));
    EXPECT_FALSE(find->icon().isNull());
    EXPECT_FALSE(close->icon().isNull());
    EXPECT_EQ(Component<QAction>(&window, "ActionFind")->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(Component<QAction>(&window, "ActionClose")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    // The default path, which the missing-page test replaces before showing its window.
    EXPECT_EQ(window.PagePath, zelto::HelpPage::besideExecutable());

    QPoint ownerCentre, windowCentre;
    QSignalSpy loads(view, &QWebEngineView::loadFinished);
    // The centres are taken inside the modal loop, because the window is placed only when it is
    // shown.
    const bool bClosed = runModal(window, [&] {
        ownerCentre = owner.frameGeometry().center();
        windowCentre = window.frameGeometry().center();
        // If the page does not load, nothing clicks the button. The time limit then closes the
        // window and bClosed is false.
        if (waitForPage(loads, view))
            QTest::mouseClick(close, Qt::LeftButton);
    });
    EXPECT_TRUE(bClosed);
    EXPECT_EQ(view->title(), QString::fromUtf8(kPageTitle));
    // The window's 869 x 461 is odd while the owner's 1100 x 650 is even, so the centres need not
    // match exactly. Two pixels in total are allowed.
    EXPECT_LE((ownerCentre - windowCentre).manhattanLength(), 2);
}

TEST(HelpWindow, F4FindsWordsOfThePageAndEscClosesTheBar)
{
    TFrmShortcuts window;
    // The starting values are all failing ones, so a script that returns early cannot pass. A
    // count of -1 means the search was not reached.
    struct Step {
        bool bBarOpen = false, bFocusInBox = false, bBarClosedByEsc = false, bFocusBackInView = false;
        int nMatches = -1, nNoMatches = -1;
    } seen;
    auto* view = Component<QWebEngineView>(&window, "EdgeBrowser1");
    QSignalSpy loads(view, &QWebEngineView::loadFinished);
    const bool bClosed = runModal(window, [&] {
        if (!waitForPage(loads, view))
            return;
        // QApplication::focusWidget() gives a widget only while a window of the program is active,
        // so the focus checks below depend on this.
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 5000);
        QTest::keyClick(&window, Qt::Key_F4);
        auto* bar = Component<TFindBar>(&window, "FindBar");
        auto* box = Component<QLineEdit>(bar, "EdFind");
        seen.bBarOpen = bar->isVisible();
        seen.bFocusInBox = QApplication::focusWidget() == box;

        QTest::keyClicks(box, QStringLiteral("RTSP"));
        (void)QTest::qWaitFor([&] { return bar->matchCount() > 0; }, 10000);
        seen.nMatches = bar->matchCount();
        // setText replaces the whole word at once, so no partly typed text is searched on the way.
        box->setText(QStringLiteral("няма-такава-дума-тук"));
        // The wait is for the bar's "no matches" message and not for a count of 0, which alone
        // would not show that the new search has finished.
        auto* matches = Component<QLabel>(bar, "LMatches");
        (void)QTest::qWaitFor([&] { return matches->text() == QStringLiteral("Няма съвпадения"); }, 10000);
        seen.nNoMatches = bar->matchCount();

        QTest::keyClick(box, Qt::Key_Escape);
        // Escape must close only the bar and leave the window open.
        seen.bBarClosedByEsc = !bar->isVisible() && window.isVisible();
        seen.bFocusBackInView = focusedIn(view) != nullptr;
        // The key goes to whatever holds the focus, by now the page, so the shortcut has to work
        // from inside the web view too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    });
    EXPECT_TRUE(bClosed) << "Ctrl+W did not close the window";
    EXPECT_TRUE(seen.bBarOpen);
    EXPECT_TRUE(seen.bFocusInBox);
    EXPECT_GE(seen.nMatches, 1);
    EXPECT_EQ(seen.nNoMatches, 0);
    EXPECT_TRUE(seen.bBarClosedByEsc);
    EXPECT_TRUE(seen.bFocusBackInView);
}

// A missing page, or a folder in its place: a page of our own says so, in the program's language.
TEST(HelpWindow, MissingPageIsSaidInOurOwnPageAndTheWindowStillWorks)
{
    QTemporaryDir folder;
    // The first path does not exist. The second does, but it is a folder and not a page.
    for (const QString& sPath : {QStringLiteral("/nonexistent-zelto-folder/zelto.html"), folder.path()}) {
        TFrmShortcuts window;
        window.PagePath = sPath;
        auto* view = Component<QWebEngineView>(&window, "EdgeBrowser1");
        QSignalSpy loads(view, &QWebEngineView::loadFinished);
        bool bUsable = false;
        QString sText;
        const bool bClosed = runModal(window, [&] {
            if (!QTest::qWaitFor([&] { return !loads.isEmpty(); }, 30000))
                return;
            // toPlainText answers later through the callback, so the script has to keep the event
            // loop running until the text arrives.
            view->page()->toPlainText([&](const QString& sPlain) { sText = sPlain; });
            (void)QTest::qWaitFor([&] { return !sText.isEmpty(); }, 10000);
            // The window keeps working on that page.
            QTest::mouseClick(Component<QToolButton>(&window, "cxFind"), Qt::LeftButton);
            bUsable = Component<TFindBar>(&window, "FindBar")->isVisible();
            Component<QAction>(&window, "ActionClose")->trigger();
        });
        EXPECT_TRUE(bClosed) << qPrintable(sPath);
        // Stops here if nothing was loaded, since the next line reads the first signal.
        ASSERT_FALSE(loads.isEmpty()) << qPrintable(sPath);
        // The load counts as successful although the file is missing, because the replacement page
        // itself loads. Only its text, which must name the path, tells the two apart.
        EXPECT_TRUE(loads.first().first().toBool()) << qPrintable(sPath);
        EXPECT_EQ(view->title(), QString::fromUtf8(kPageTitle)) << qPrintable(sPath);
        EXPECT_TRUE(sText.contains(QStringLiteral("Страницата с помощ липсва"))) << qPrintable(sText);
        EXPECT_TRUE(sText.contains(sPath)) << qPrintable(sText);
        EXPECT_TRUE(bUsable) << qPrintable(sPath);
    }
}
