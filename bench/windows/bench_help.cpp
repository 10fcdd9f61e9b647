// F1 in the main window to the help page loaded, against a bare web view loading the same file.
// Prints medians and their ratio (target: at most 1.1). Run under an X server (xvfb-run -a).
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <vector>

#include "bench/support/benchstart.h"
#include "bench/support/median.h"
#include "mainwindow/frmzeltoplayer.h"
#include "tests/support/component.h"
#include "windows/help/helppage.h"
#include "windows/help/webviewsetup.h"

using zelto::test::Component;

using zelto::test::Component;

namespace {

const int kRounds = 15;

// From the F1 key to the help window's page loaded; the window is closed at once.
double HelpMs(Tfrmzeltoplayer& w)
{
    QElapsedTimer timer;
    double fMs = -1;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* help = w.findChild<QDialog*>(QStringLiteral("FrmShortcuts")); // the module's window
        if (!help || help->property("benchWatched").toBool())
            return;
        help->setProperty("benchWatched", true);
        auto* view = Component<QWebEngineView>(help, "EdgeBrowser1");
        QObject::connect(view, &QWebEngineView::loadFinished, help, [&, help] {
            fMs = timer.nsecsElapsed() / 1e6;
            help->close();
        });
    });
    watch.start();
    timer.start();
    QTest::keyClick(Component<QLineEdit>(&w, "edSearch"), Qt::Key_F1);
    return fMs;
}

// A plain top-level window holding only a web view on the same profile, loading the same file.
double BareMs()
{
    QElapsedTimer timer;
    timer.start();
    QWidget host;
    host.resize(869, 461);
    auto* view = new QWebEngineView(&host);
    view->setPage(new QWebEnginePage(zelto::WebViewSetup::profile(), view));
    view->resize(host.size());
    host.show();
    // An event loop of its own, as the modal window has: a polling wait would slow the engine down.
    QEventLoop loop;
    double fMs = -1;
    QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&] {
        fMs = timer.nsecsElapsed() / 1e6;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    view->setUrl(QUrl::fromLocalFile(zelto::HelpPage::path()));
    loop.exec();
    delete view; // the page goes before the profile
    return fMs;
}

} // namespace

int main(int argc, char* argv[])
{
    const zelto::bench::BenchApplication app(argc, argv, "zelto-bench-help");

    Tfrmzeltoplayer w;
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    QApplication::setActiveWindow(&w);
    (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, 5000);

    HelpMs(w); // warm-up: the engine and its processes start once per run
    BareMs();
    std::vector<double> yHelp, yBare;
    for (int i = 0; i < kRounds; ++i) {
        yHelp.push_back(HelpMs(w));
        yBare.push_back(BareMs());
    }
    const double fHelp = zelto::bench::Median(yHelp);
    const double fBare = zelto::bench::Median(yBare);
    std::printf("help window, F1 to page loaded (%d rounds): median %.1f ms\n", kRounds, fHelp);
    std::printf("bare web view, same file:                   median %.1f ms\n", fBare);
    std::printf("ratio window / bare: %.2f (target <= 1.1)\n", fBare > 0 ? fHelp / fBare : 0.0);
    return 0;
}
