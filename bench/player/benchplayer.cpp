// Open-to-first-frame and stop-and-destroy of one player on the local RTSP
// peer's 1280x720 stream, for the engine and for a bare libmpv handle with
// default options (the baseline). Prints medians and the engine/baseline ratios.
//
// "First frame shown" is libmpv's playback-restart event on both sides: it is
// sent once the first decoded frame has gone to the video output and playback
// runs. Both are closed after one second of playback. Each sample runs in a
// fresh process, so neither side profits from libraries or drivers the other
// already loaded.
//
// Usage: bench_player [runs]     (under an X server, e.g. xvfb-run -a)

#include <algorithm>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <mpv/client.h>

#include "bench/support/benchstart.h"
#include "bench/support/median.h"
#include "player/mpvbaseplayer.h"
#include "player/mpvnames.h"
#include "tests/player/nativetestwindow.h"
#include "tests/support/rtsptestserver.h"

// Handed to posix_spawn, so that the samples run with this process's environment, the X display
// included.
extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;
using zelto::bench::Median;
// For the engine this limits the whole wait; for the bare handle it limits the wait for each
// single event.
constexpr double kFirstFrameTimeoutSec = 20.0;
constexpr const char* kChildFlag = "--one";
// Let the stream play a while before it is closed, as a viewer would.
constexpr auto kPlayBeforeClose = std::chrono::seconds(1);

double MsSince(TClock::time_point tStart)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - tStart).count();
}

// The engine, told when playback (re)starts with a frame on screen.
class FirstFramePlayer : public TMPVBasePlayer {
public:
    // Shut down here and not left to the base destructor: by then the mutex and condition below
    // would be destroyed and the override of DoEventRestart no longer in force.
    ~FirstFramePlayer() override { UninitPlayer(); }

    bool WaitForFirstFrame()
    {
        std::unique_lock<std::mutex> cLock(m_cMutex);
        // The flag is tested before sleeping, so a frame shown before this call is not missed, and
        // a spurious wake-up does not count as one. False means the time ran out.
        return m_cCond.wait_for(
            cLock, std::chrono::duration<double>(kFirstFrameTimeoutSec), [this] { return m_bShown; });
    }

protected:
    int DoEventRestart() override
    {
        {
            std::lock_guard<std::mutex> cGuard(m_cMutex);
            m_bShown = true;
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex. A later restart only sets the flag again.
        m_cCond.notify_all();
        return 0;
    }

private:
    std::mutex m_cMutex;
    std::condition_variable m_cCond;
    bool m_bShown = false;
};

struct Sample {
    double fOpenMs = 0;
    double fCloseMs = 0;
    std::string sVo;
};

// Times one open and one close of the engine. Creation and InitPlayer fall inside the open time,
// as creating and initializing the handle do in RunBareOnce; the two must keep covering the same
// steps.
bool RunEngineOnce(const std::string& sUrl, const std::string& sWid, Sample& cSample)
{
    const auto tOpen = TClock::now();
    auto* cPlayer = new FirstFramePlayer;
    cPlayer->InitPlayer(sWid, "", "", "", false, 0.5, nullptr, nullptr);
    cPlayer->OpenFile(sUrl, true);
    const bool bShown = cPlayer->WaitForFirstFrame();
    // Taken before the property is read, so that the query is not part of the open time.
    cSample.fOpenMs = MsSince(tOpen);
    cPlayer->GetPropertyString("current-vo", cSample.sVo, false);
    std::this_thread::sleep_for(kPlayBeforeClose);
    const auto tClose = TClock::now();
    cPlayer->Stop();
    // Deleted by hand because destruction belongs to the measured close; a smart pointer freed at
    // the end of the function would fall outside it.
    delete cPlayer;
    cSample.fCloseMs = MsSince(tClose);
    return bShown;
}

// bSameOutput: also pick the engine's video outputs, to tell the engine's own
// cost apart from that of the output libmpv chooses by default.
bool RunBareOnce(const std::string& sUrl, const std::string& sWid, bool bSameOutput, Sample& cSample)
{
    const auto tOpen = TClock::now();
    mpv_handle* hMPV = mpv_create();
    // The window and the output options have to be set before mpv_initialize, which is where
    // libmpv brings up the player with them.
    mpv_set_option_string(hMPV, mpvname::kWid, sWid.c_str());
    if (bSameOutput) {
        mpv_set_option_string(hMPV, mpvname::kVo, mpvname::kEmbeddedVideoOutputs);
        mpv_set_option_string(hMPV, mpvname::kGpuSw, mpvname::kYes);
    }
    mpv_initialize(hMPV);
    const char* yCmd[] = {"loadfile", sUrl.c_str(), nullptr};
    mpv_command(hMPV, yCmd);
    bool bShown = false;
    while (!bShown) {
        mpv_event* pEvent = mpv_wait_event(hMPV, kFirstFrameTimeoutSec);
        // MPV_EVENT_NONE means that the wait timed out. Other events, such as the file being
        // loaded, just lead to another wait with a fresh limit.
        if (pEvent->event_id == MPV_EVENT_NONE || pEvent->event_id == MPV_EVENT_SHUTDOWN) {
            break;
        }
        bShown = pEvent->event_id == MPV_EVENT_PLAYBACK_RESTART;
    }
    cSample.fOpenMs = MsSince(tOpen);
    if (char* sVo = mpv_get_property_string(hMPV, "current-vo")) {
        cSample.sVo = sVo;
        // The string belongs to libmpv's allocator, so it is copied first and then released with
        // mpv_free.
        mpv_free(sVo);
    }
    std::this_thread::sleep_for(kPlayBeforeClose);
    const auto tClose = TClock::now();
    mpv_command_string(hMPV, "stop");
    // This call returns only when the player has fully shut down, so the close time covers the
    // whole teardown.
    mpv_terminate_destroy(hMPV);
    cSample.fCloseMs = MsSince(tClose);
    return bShown;
}

// One sample in a process of its own. The figures go to stdout as a RESULT line for SpawnChild to
// parse; errors go to stderr, with exit status 2 for no window and 3 for no frame.
int RunChild(const std::string& sMode, const std::string& sUrl)
{
    // libmpv needs the C numeric locale, which also makes the RESULT line use decimal points.
    std::setlocale(LC_NUMERIC, "C");
    NativeTestWindow cWindow(1280, 720);
    if (!cWindow.ok()) {
        std::fprintf(stderr, "no X server\n");
        return 2;
    }
    Sample cSample;
    // Any mode other than "engine" runs the bare handle, and only "same-output" gives it the
    // engine's outputs; "baseline" thus gets the defaults.
    const bool bShown = sMode == "engine" ? RunEngineOnce(sUrl, cWindow.handle(), cSample)
                                          : RunBareOnce(sUrl, cWindow.handle(), sMode == "same-output", cSample);
    if (!bShown) {
        std::fprintf(stderr, "%s: no frame within %.0f s\n", sMode.c_str(), kFirstFrameTimeoutSec);
        return 3;
    }
    std::printf("RESULT %.3f %.3f %s\n", cSample.fOpenMs, cSample.fCloseMs, cSample.sVo.c_str());
    return 0;
}

bool SpawnChild(const std::string& sMode, const std::string& sUrl, Sample& cSample)
{
    int yOut[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made as its stdout does not
    // carry the flag and stays open.
    if (pipe2(yOut, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t cActions;
    posix_spawn_file_actions_init(&cActions);
    posix_spawn_file_actions_adddup2(&cActions, yOut[1], STDOUT_FILENO);
    std::string sSelf = "/proc/self/exe";
    std::vector<char*> yArgv = {sSelf.data(), const_cast<char*>(kChildFlag), const_cast<char*>(sMode.c_str()),
        const_cast<char*>(sUrl.c_str()), nullptr};
    pid_t nPid = -1;
    const int nErr = posix_spawn(&nPid, "/proc/self/exe", &cActions, nullptr, yArgv.data(), environ);
    posix_spawn_file_actions_destroy(&cActions);
    // The parent's write end must be closed before reading, or the loop below would never see the
    // end of the output.
    close(yOut[1]);
    std::string sOutput;
    char yBuf[256];
    // Read to the end before waiting for the child, so that it cannot block on a full pipe. After
    // a failed spawn nothing is read.
    for (ssize_t n; nErr == 0 && (n = read(yOut[0], yBuf, sizeof(yBuf))) > 0;) {
        sOutput.append(yBuf, static_cast<size_t>(n));
    }
    close(yOut[0]);
    int nStatus = 0;
    if (nErr != 0 || waitpid(nPid, &nStatus, 0) != nPid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0) {
        return false;
    }
    char yVo[64] = "";
    const auto nAt = sOutput.find("RESULT ");
    // Searched for, since other output may come before it. "RESULT 412.500 18.250 gpu" yields
    // three fields; two are enough, as the output name may be empty. The comma expression stores
    // the name and gives true.
    return nAt != std::string::npos &&
        std::sscanf(sOutput.c_str() + nAt, "RESULT %lf %lf %63s", &cSample.fOpenMs, &cSample.fCloseMs, yVo) >= 2 &&
        (cSample.sVo = yVo, true);
}

// The samples of one side in run order; sVo keeps the output name of the latest run.
struct Series {
    std::vector<double> yOpen;
    std::vector<double> yClose;
    std::string sVo;
};

} // namespace

int main(int argc, char** argv)
{
    // Checked first, so that a child only takes its sample and does not start a peer or children
    // of its own.
    if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) {
        return RunChild(argv[2], argv[3]);
    }
    // A count that is not a number reads as 0 and is raised to 1, so the medians have at least one
    // sample.
    const int nRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    zelto::bench::IsolateBenchProcess();
    const std::unique_ptr<RtspTestServer> cServer = zelto::bench::StartPeer();
    if (!cServer)
        return 1;
    const std::string sUrl = cServer->url("hd");
    Series cEngine;
    Series cBaseline;
    Series cSameOutput;
    const std::vector<std::pair<const char*, Series*>> ySides = {
        {"engine", &cEngine}, {"baseline", &cBaseline}, {"same-output", &cSameOutput}};
    for (int i = 0; i < nRuns; ++i) {
        // Interleaved, so drift on the machine touches every side alike.
        for (const auto& [sMode, pSeries] : ySides) {
            Sample cSample;
            // One failed sample ends the benchmark, so the medians always rest on nRuns samples
            // for each side.
            if (!SpawnChild(sMode, sUrl, cSample)) {
                std::fprintf(stderr, "run %d of %s failed\n", i + 1, sMode);
                return 1;
            }
            pSeries->yOpen.push_back(cSample.fOpenMs);
            pSeries->yClose.push_back(cSample.fCloseMs);
            pSeries->sVo = cSample.sVo;
        }
    }
    // The printed ratios divide one median by another: 330 ms against 300 ms gives 1.10, just at
    // the target for opening.
    const double fEngineOpen = Median(cEngine.yOpen);
    const double fBaseOpen = Median(cBaseline.yOpen);
    const double fSameOpen = Median(cSameOutput.yOpen);
    const double fEngineClose = Median(cEngine.yClose);
    const double fBaseClose = Median(cBaseline.yClose);
    const double fSameClose = Median(cSameOutput.yClose);
    std::printf("bench_player: %d runs each, RTSP 1280x720 on 127.0.0.1, medians\n", nRuns);
    std::printf("  baseline: bare libmpv handle, default options (video output %s)\n", cBaseline.sVo.c_str());
    std::printf("  engine: TMPVBasePlayer (video output %s)\n", cEngine.sVo.c_str());
    std::printf("  %-36s %10s %10s %8s\n", "", "engine", "baseline", "ratio");
    std::printf("  %-36s %7.1f ms %7.1f ms %8.2f   (target <= 1.10)\n", "(a) create+init+open to first frame",
        fEngineOpen, fBaseOpen, fEngineOpen / fBaseOpen);
    std::printf("  %-36s %7.1f ms %7.1f ms %8.2f   (target: engine < 50 ms)\n", "(b) stop + destroy while playing",
        fEngineClose, fBaseClose, fEngineClose / fBaseClose);
    std::printf("  for reference, a bare handle with the engine's video outputs (%s):\n", cSameOutput.sVo.c_str());
    std::printf("  %-36s %7.1f ms %7.1f ms %8.2f\n", "(a) open to first frame", fEngineOpen, fSameOpen,
        fEngineOpen / fSameOpen);
    std::printf(
        "  %-36s %7.1f ms %7.1f ms %8.2f\n", "(b) stop + destroy", fEngineClose, fSameClose, fEngineClose / fSameClose);
    return 0;
}
