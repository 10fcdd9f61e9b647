// The four-pane window playing the peer's 1280x720 camera in every pane, against four bare libmpv handles
// with the same options drawing into the same panes: processor cores used and resident memory per pane.
// Each side runs in a child process of its own, alternately, and the medians are compared.
// Usage: bench_app_multicam [rounds]   (default 3)
#include <QApplication>
#include <QProcess>
#include <QTest>

#include <mpv/client.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/benchstart.h"
#include "bench/support/median.h"
#include "bench/support/resident.h"
#include "catalogue/ui/frmmulticam.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/liveprofile.h"
#include "player/mpvbaseplayer.h"
#include "player/mpvnames.h"
#include "settings/datapaths.h"
#include "tests/support/component.h"
#include "tests/support/rtsptestserver.h"
#include "widgets/videopanel.h"

namespace {

using zelto::bench::Median;
using zelto::bench::ResidentKiB;
using zelto::test::Component;

// The program starts itself as a child twice per round, with --panes and with --bare, so the
// processor time and memory of one side hold nothing of the other. Either child builds the same
// four-pane window, fills it through PlayCam or through BareHandle, lets it settle, measures a
// fixed span and prints two numbers. The parent owns the test server, reads those numbers from the
// child's standard output, and turns them into medians and ratios. Standard output of a child is
// thus the result channel, and its messages have to go to stderr.
const int kPanes = 4;
const int kSettleMs = 2000;
const int kMeasureMs = 6000;

// User plus system time of the whole process, with the threads libmpv starts, since RUSAGE_SELF
// covers them all. For 1 s + 2 s and 600000 + 700000 microseconds it gives 4.3. The total counts
// from process start, so callers take the difference of two readings.
double ProcessorSeconds()
{
    rusage cUsage{};
    getrusage(RUSAGE_SELF, &cUsage);
    return cUsage.ru_utime.tv_sec + cUsage.ru_stime.tv_sec + (cUsage.ru_utime.tv_usec + cUsage.ru_stime.tv_usec) / 1e6;
}

// A libmpv handle set up as the engine sets up its players, with a thread that takes its events.
class BareHandle {
public:
    BareHandle(const std::string& sWid, const std::string& sUrl)
    {
        using namespace mpvname;
        m_hMPV = mpv_create();
        mpv_request_log_messages(m_hMPV, kLogLevel);
        const std::pair<const char*, const char*> options[] = {
            {kScreenshotDirectory, ""},
            {kOsc, kYes},
            {kForceWindow, kYes},
            {kConfigDir, ""},
            {kConfig, kYes},
            {kKeepOpen, kYes},
            {kKeepOpenPause, kNo},
            {kInputDefaultBindings, kYes},
            {kInputBuiltinBindings, kNo},
            {kInputCursor, kNo},
            {kResetOnNextFile, kResetOnNextFileList},
            {kWid, sWid.c_str()},
            {kVo, kEmbeddedVideoOutputs},
            {kGpuSw, kYes},
            {kGpuContext, kEmbeddedGpuContext},
        };
        // The options go in before mpv_initialize, because some of them, such as the configuration
        // folder, are read during it.
        for (const auto& option : options)
            mpv_set_property_string(m_hMPV, option.first, option.second);
        mpv_initialize(m_hMPV);
        // The wait ends after half a second at the latest, even without an event, and then the
        // stop flag is looked at again. The thread starts only once the handle is initialised.
        m_cEvents = std::thread([this] {
            while (!m_bStop.load())
                mpv_wait_event(m_hMPV, 0.5);
        });
        // The engine opens a camera with the live options for that file.
        const std::string sLive = TLiveProfile::FileOptions(sUrl);
        // mpv_command reads up to the first null pointer. When there are no live options the
        // fourth entry is already null, and the command ends after the replace argument instead of
        // passing an empty option list.
        const char* yCmd[] = {kLoadFile, sUrl.c_str(), kReplace, sLive.empty() ? nullptr : sLive.c_str(), nullptr};
        mpv_command(m_hMPV, yCmd);
    }
    ~BareHandle()
    {
        // The order matters: the flag is set first, so that the thread woken by mpv_wakeup sees it
        // and leaves its loop. The join then makes sure nobody is still waiting on the handle when
        // mpv_terminate_destroy frees it.
        m_bStop.store(true);
        mpv_wakeup(m_hMPV);
        m_cEvents.join();
        mpv_terminate_destroy(m_hMPV);
    }
    bool Playing() const
    {
        double fTime = 0;
        // Until the property is available the call returns an error, which counts as not playing.
        // The half-second mark is the same one the panes side uses.
        return mpv_get_property(m_hMPV, mpvname::kPlaybackTime, MPV_FORMAT_DOUBLE, &fTime) == 0 && fTime > 0.5;
    }

private:
    mpv_handle* m_hMPV = nullptr;
    std::atomic<bool> m_bStop{false};
    std::thread m_cEvents;
};

// One side in this process: starts kPanes players, lets them settle, and prints "<cores> <KiB per pane>".
int RunSide(const std::string& sSide, const std::string& sUrl)
{
    // Qt is handed only a program name, so the side and the address stay out of its argument
    // parsing. The array is declared before app and so outlives it.
    int nArgc = 1;
    char sName[] = "bench_app_multicam";
    char* yArgv[] = {sName, nullptr};
    const zelto::bench::BenchApplication app(nArgc, yArgv, "zelto-bench-multicam");

    Tfrmzeltoplayer w;
    auto* multicam = new TfrmMulticam(&w);
    multicam->show();
    if (!QTest::qWaitForWindowExposed(multicam))
        std::fprintf(stderr, "the four-pane window did not show\n");
    TVideoPanel* panes[] = {Component<TVideoPanel>(multicam, "Cam1"), Component<TVideoPanel>(multicam, "Cam2"),
        Component<TVideoPanel>(multicam, "Cam3"), Component<TVideoPanel>(multicam, "Cam4")};
    QTest::qWait(500);
    // Read with the window already on screen but nothing playing, so that the cost of the window
    // itself is left out of the figure per pane.
    const long nRssBefore = ResidentKiB();

    std::vector<std::unique_ptr<BareHandle>> bare;
    std::function<bool()> fnPlaying;
    if (sSide == "--panes") {
        for (TVideoPanel* pane : panes)
            w.PlayCam(QString::fromStdString(sUrl), pane, pane->objectName());
        fnPlaying = [&] {
            // A player that does not exist yet counts as not playing, and the wait goes on.
            for (auto* player : {w.cPlayer1.get(), w.cPlayer2.get(), w.cPlayer3.get(), w.cPlayer4.get()})
                if (!player || player->CurrentSeconds() <= 0.5)
                    return false;
            return true;
        };
    } else {
        for (TVideoPanel* pane : panes)
            bare.push_back(std::make_unique<BareHandle>(pane->windowHandleText().toStdString(), sUrl));
        fnPlaying = [&] {
            for (const auto& handle : bare)
                if (!handle->Playing())
                    return false;
            return true;
        };
    }
    // A time-out is only reported; the measurement still follows and its numbers are still
    // printed.
    if (!QTest::qWaitFor(fnPlaying, 30000))
        std::fprintf(stderr, "%s: not every pane reached play\n", sSide.c_str());
    QTest::qWait(kSettleMs);

    const double fCpuStart = ProcessorSeconds();
    const auto tStart = std::chrono::steady_clock::now();
    QTest::qWait(kMeasureMs);
    const double fWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    // Divided by the time that really passed, as qWait may run over its span. 3 s of processor
    // time in 6 s make 0.5 cores.
    const double fCores = (ProcessorSeconds() - fCpuStart) / fWall;
    // Growth from 100000 to 300000 KiB over four panes gives 50000 KiB each.
    const double fKiBPerPane = double(ResidentKiB() - nRssBefore) / kPanes;
    std::printf("%.4f %.1f\n", fCores, fKiBPerPane);
    std::fflush(stdout);

    // The bare handles draw into the panes' windows, so they are destroyed before the four-pane
    // window closes.
    bare.clear();
    multicam->close();
    zelto::DataPaths::setFolderOverride(QString());
    return 0;
}

struct SideResult {
    std::vector<double> yCores;
    std::vector<double> yKiB;
};

// Runs one side and waits up to 120 s for it. It returns false when the child does not start, does
// not finish in time or prints no two numbers. The values are added both or not at all, so the two
// vectors keep the same length.
bool RunChild(const char* sSide, const std::string& sUrl, SideResult& result)
{
    QProcess child;
    // The child's messages pass straight to this process's stderr, while its standard output stays
    // captured for sscanf below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(sSide), QString::fromStdString(sUrl)});
    if (!child.waitForFinished(120000))
        return false;
    double fCores = 0, fKiB = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf", &fCores, &fKiB) != 2)
        return false;
    result.yCores.push_back(fCores);
    result.yKiB.push_back(fKiB);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // The child's branch comes first and returns, so a child starts neither a server nor children
    // of its own; it plays from the address it was given.
    if (argc == 3 && (std::strcmp(argv[1], "--panes") == 0 || std::strcmp(argv[1], "--bare") == 0))
        return RunSide(argv[1], argv[2]);

    zelto::bench::IsolateBenchProcess();
    QCoreApplication app(argc, argv);
    // Text that is not a number makes atoi return 0, which is raised to one round.
    const int nRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::unique_ptr<RtspTestServer> server = zelto::bench::StartPeer();
    if (!server)
        return 1;
    SideResult panes, bare;
    for (int i = 0; i < nRounds; ++i) {
        // Both sides run within each round, so a slow drift in the machine's load falls on both.
        // One failed child ends the whole run without a comparison.
        if (!RunChild("--panes", server->url("hd"), panes) || !RunChild("--bare", server->url("hd"), bare)) {
            std::fprintf(stderr, "round %d failed\n", i + 1);
            return 1;
        }
    }
    const double fPaneCores = Median(panes.yCores), fBareCores = Median(bare.yCores);
    const double fPaneKiB = Median(panes.yKiB), fBareKiB = Median(bare.yKiB);
    std::printf("Four panes of the 1280x720 camera, median of %d rounds each:\n", nRounds);
    std::printf("  processor cores used   panes %6.3f   bare libmpv %6.3f   ratio %.3f (target <= 1.05)\n", fPaneCores,
        fBareCores, fPaneCores / fBareCores);
    std::printf("  resident KiB per pane  panes %8.0f bare libmpv %8.0f ratio %.3f (target <= 1.05)\n", fPaneKiB,
        fBareKiB, fPaneKiB / fBareKiB);
    return 0;
}
