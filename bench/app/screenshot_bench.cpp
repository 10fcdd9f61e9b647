// The screenshot button on a tab playing the peer's 1280x720 camera: from the click to the PNG complete
// on disk, median over 20 shots. Target: under 150 ms.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/benchstart.h"
#include "bench/support/median.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "settings/datapaths.h"
#include "tests/support/component.h"
#include "tests/support/rtsptestserver.h"

using zelto::test::Component;

namespace {

// One camera plays in a tab of the main window while twenty shots are taken in a row. For each,
// the clock runs from before the click until CompleteShots finds the expected number of 1280x720
// pictures, polled with the event loop running. Pictures are not removed between shots, so shot 5
// waits for five files; the count relies on the folder holding no PNG when the loop begins.
const int kShots = 20;

// The newest picture in the folder that reads as a complete PNG of the stream's size.
bool CompleteShots(const QDir& folder, int nCount)
{
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.png")}, QDir::Files);
    if (files.size() < nCount)
        return false;
    // All the pictures are checked, not just the latest. The reader gives an invalid size for a
    // file whose header it cannot read yet, so such a file makes the answer false and the caller
    // polls again.
    for (const QFileInfo& file : files)
        if (QImageReader(file.filePath()).size() != QSize(1280, 720))
            return false;
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const zelto::bench::BenchApplication app(argc, argv, "zelto-bench-screenshot");
    const std::unique_ptr<RtspTestServer> server = zelto::bench::StartPeer();
    if (!server)
        return 1;
    std::vector<double> yMs;
    {
        Tfrmzeltoplayer w;
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            std::fprintf(stderr, "the window was not shown\n");
        w.PlayFile(QString::fromStdString(server->url("hd")), QStringLiteral("Bench"));
        // The null check comes first because the lambda may run before a player exists. Without
        // playback there is nothing to time, so the program ends here.
        if (!QTest::qWaitFor([&] { return w.cPlayer && w.cPlayer->CurrentSeconds() > 2.0; }, 30000)) {
            std::fprintf(stderr, "the camera did not play\n");
            return 1;
        }
        const QDir folder(zelto::DataPaths::file(QStringLiteral("screenshots")));
        for (int i = 1; i <= kShots; ++i) {
            QElapsedTimer timer;
            timer.start();
            Component<QToolButton>(&w, "SBScreenShot")->click();
            if (!QTest::qWaitFor([&] { return CompleteShots(folder, i); }, 10000))
                std::fprintf(stderr, "shot %d did not arrive\n", i);
            // A shot that timed out is entered too, with the roughly 10000 ms it waited.
            yMs.push_back(timer.nsecsElapsed() / 1e6);
            QTest::qWait(200);
        }
        w.close();
    }
    std::printf("Screenshot of the 1280x720 camera, click to complete PNG on disk:\n");
    std::printf("  median of %d  %8.1f ms  (target < 150 ms)\n", kShots, zelto::bench::Median(yMs));
    return 0;
}
