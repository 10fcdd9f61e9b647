// Closing 8 playing camera tabs at once ("Затваря всички табове"), against 8 x the time the engine
// needs to stop and free one playing player. Prints medians; the target for close-all is 400 ms.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/benchstart.h"
#include "bench/support/median.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "tests/support/component.h"
#include "tests/support/rtsptestserver.h"
#include "widgets/tabsheet.h"
#include "widgets/videopanel.h"

using zelto::test::Component;

namespace {

using zelto::bench::Median;

// Two series run one after the other against one test server: the main window closes eight playing
// tabs through its Close1 action, then a lone player on a bare panel is stopped and freed, five
// rounds of each. A round opens its own players and waits up to 30 s for them to play before its
// clock starts, so start-up is not in the figures. The main window is destroyed before the second
// series begins, and main sets the two medians side by side.
const int kTabs = 8;
const int kRounds = 5;
const char* const kMounts[] = {"hd", "pal", "vga"};

bool WaitAllPlaying(Tfrmzeltoplayer& w)
{
    return QTest::qWaitFor(
        [&] {
            // With no tabs the loop body does not run and the answer is true, so the tabs have to
            // be opened before this is called.
            for (int i = 0; i < Component<QTabWidget>(&w, "cxPageVideo")->count(); ++i) {
                auto* sheet = qobject_cast<TTabSheet*>(Component<QTabWidget>(&w, "cxPageVideo")->widget(i));
                if (!sheet || !sheet->Data || sheet->Data->Player->GetState() != mpsPlay)
                    return false;
            }
            return true;
        },
        30000);
}

double CloseAllMs(Tfrmzeltoplayer& w, const RtspTestServer& server)
{
    // The mounts repeat as hd, pal, vga, hd, pal, vga, hd, pal; the tab number in the query keeps
    // the eight addresses different.
    for (int i = 0; i < kTabs; ++i)
        w.PlayFile(QString::fromStdString(server.url(kMounts[i % 3])) + QStringLiteral("?tab=%1").arg(i),
            QStringLiteral("Камера %1").arg(i + 1));
    if (!WaitAllPlaying(w))
        std::fprintf(stderr, "not every tab reached play\n");
    QTest::qWait(500);
    QElapsedTimer timer;
    timer.start();
    // trigger() calls the directly connected handlers before it returns, so the clock covers their
    // work; whatever they leave to the event loop falls outside the figure.
    Component<QAction>(&w, "Close1")->trigger();
    return timer.nsecsElapsed() / 1e6;
}

double SingleDestroyMs(QWidget& host, const RtspTestServer& server)
{
    auto* panel = new TVideoPanel(&host);
    host.layout()->addWidget(panel);
    auto player = std::make_unique<TMPVBasePlayer>();
    player->InitPlayer(panel->windowHandleText().toStdString(), "", "", "", false, 0.5, nullptr, nullptr);
    player->OpenFile(server.url("hd"), true);
    if (!QTest::qWaitFor([&] { return player->GetState() == mpsPlay; }, 30000))
        std::fprintf(stderr, "the single player did not reach play\n");
    QTest::qWait(500);
    QElapsedTimer timer;
    timer.start();
    player->Stop();
    player.reset();
    const double fMs = timer.nsecsElapsed() / 1e6;
    // The panel goes after the player, which was given its window handle, and outside the measured
    // time.
    delete panel;
    return fMs;
}

} // namespace

int main(int argc, char* argv[])
{
    const zelto::bench::BenchApplication app(argc, argv, "zelto-bench");
    const std::unique_ptr<RtspTestServer> server = zelto::bench::StartPeer();
    if (!server)
        return 1;

    std::vector<double> closeAll;
    {
        Tfrmzeltoplayer w;
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
        for (int r = 0; r < kRounds; ++r)
            closeAll.push_back(CloseAllMs(w, *server));
        w.close();
    }
    std::vector<double> single;
    {
        QWidget host;
        host.setLayout(new QVBoxLayout);
        host.resize(800, 600);
        host.show();
        (void)QTest::qWaitForWindowExposed(&host);
        for (int r = 0; r < kRounds; ++r)
            single.push_back(SingleDestroyMs(host, *server));
    }
    const double fCloseAll = Median(closeAll);
    // With a median of 30 ms for one player the baseline is 8 x 30 = 240 ms, and a close-all of
    // 300 ms gives the ratio 1.25.
    const double fBaseline = kTabs * Median(single);
    std::printf("close all of %d playing tabs: median %.1f ms (target < 400 ms)\n", kTabs, fCloseAll);
    std::printf(
        "%d x engine stop+free of one playing player: %.1f ms (one: %.1f ms)\n", kTabs, fBaseline, Median(single));
    std::printf("ratio close-all / baseline: %.2f\n", fCloseAll / fBaseline);
    return 0;
}
