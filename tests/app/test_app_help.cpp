// The help window as the main window opens it: F1, the page loaded, the focus in the page, Ctrl+W.
// Like the program, this test does not link the web engine: it arrives with the help's module, after
// the application object exists.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "mainwindow/frmzeltoplayer.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"

using zelto::test::Component;

using HelpFromMainWindow = MainWindowTest;

// The help window lives in the module the main window loads, so it is found by name, not by class.
QDialog* HelpWindow(const QWidget* w)
{
    return w->findChild<QDialog*>(QStringLiteral("FrmShortcuts"));
}
using zelto::test::Component;

TEST_F(HelpFromMainWindow, F1OpensThePageWithTheFocusInItAndCtrlWCloses)
{
    Tfrmzeltoplayer* w = StartWindow();
    int nOpened = 0;
    bool bLoaded = false, bFocusInView = false, bClosedByKey = false;
    // The web view's own windows hide the dialog from activeModalWidget(), so the window is found by kind.
    QTimer watch;
    watch.setInterval(30);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QPointer<QDialog> help = HelpWindow(w);
        if (!help || !help->isVisible() || nOpened > 0)
            return;
        ++nOpened;
        QTimer::singleShot(0, help, [&, help] {
            // The web view and its page are reached through their properties, as their classes are the module's.
            QWidget* view = Component<QWidget>(help, "EdgeBrowser1");
            bLoaded = WaitUntil([&] {
                const QList<QObject*> yChildren = view->findChildren<QObject*>();
                const auto page = std::find_if(yChildren.begin(), yChildren.end(),
                    [](const QObject* child) { return child->inherits("QWebEnginePage"); });
                return page != yChildren.end() && (*page)->property("loading") == false &&
                    view->property("title").toString() == QStringLiteral("ZELTO Player – Помощ");
            });
            // The window's own focus child: a bare Xvfb need not make the window active by itself.
            QWidget* focus = help->focusWidget();
            bFocusInView = focus && (focus == view || view->isAncestorOf(focus));
            QApplication::setActiveWindow(help);
            WaitUntil([&] { return QApplication::activeWindow() == help; }, 5000);
            QTest::keyClick(focus ? focus : help.data(), Qt::Key_W, Qt::ControlModifier);
            bClosedByKey = !help->isVisible();
            if (!bClosedByKey)
                help->done(-1); // the expectation below reports it
        });
    });
    watch.start();
    QApplication::setActiveWindow(w);
    // The shortcut needs the application's active window, not the X server's focus, which a bare Xvfb may not give.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == w; }, 5000));
    QTest::keyClick(Component<QLineEdit>(w, "edSearch"), Qt::Key_F1);
    watch.stop();
    EXPECT_EQ(nOpened, 1);
    EXPECT_EQ(HelpWindow(w), nullptr); // destroyed when it closed
    EXPECT_TRUE(bLoaded);
    EXPECT_TRUE(bFocusInView);
    EXPECT_TRUE(bClosedByKey);
}
