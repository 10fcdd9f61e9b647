/*
 * Measures how long a colour change announced by the RTSP peer takes to reach the X screen. A
 * watcher thread samples pixels, reduces them to shades and appends each change with its time to a
 * list, which callers search under the same mutex. WatchFlips first collects the peer's announced
 * flips, then matches them against that list, and FlipDelays turns the matches into delays. The
 * watcher must already be running when flips are collected, because it records only what it sees
 * itself.
 */
#include "bench/support/screenwatch.h"

#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/rtsptestserver.h"

extern char** environ;

namespace zelto::bench {

namespace {

// Seconds between two flips of the peer to the same colour, less a margin: a screen later than that
// could be showing the next one.
const double kFlipsApart = 3.5;

EShade Classify(unsigned long nPixel)
{
    const int r = static_cast<int>(nPixel >> 16 & 0xff);
    const int g = static_cast<int>(nPixel >> 8 & 0xff);
    const int b = static_cast<int>(nPixel & 0xff);
    // The bands leave gaps so that blended or compressed colours fall to Other: (40, 40, 40) is
    // black, (0, 180, 0) is the pattern, and (130, 130, 130) is neither.
    if (std::max({r, g, b}) < 50)
        return EShade::Black;
    if (std::min({r, g, b}) > 200)
        return EShade::White;
    if (g > 120 && r < 80 && b < 80)
        return EShade::Pattern;
    return EShade::Other;
}

// The one shade the whole image shows, or Other.
EShade ShadeOf(XImage* pImage, int nWidth, int nHeight)
{
    EShade eFirst = Classify(XGetPixel(pImage, 0, 0));
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            if (Classify(XGetPixel(pImage, x, y)) != eFirst)
                return EShade::Other;
    return eFirst;
}

bool ShowsPatternAnywhere(Display* pDisplay)
{
    const int nWidth = DisplayWidth(pDisplay, DefaultScreen(pDisplay));
    const int nHeight = DisplayHeight(pDisplay, DefaultScreen(pDisplay));
    // Seven one-pixel-high rows at eighths of the height, 135, 270 and so on to 945 on a 1080-line
    // screen, keep each pass much cheaper than fetching the full screen.
    for (int nRow = 1; nRow < 8; ++nRow) {
        XImage* pImage =
            XGetImage(pDisplay, DefaultRootWindow(pDisplay), 0, nHeight * nRow / 8, nWidth, 1, AllPlanes, ZPixmap);
        if (!pImage)
            continue;
        bool bSeen = false;
        for (int x = 0; x < nWidth && !bSeen; x += 4)
            bSeen = Classify(XGetPixel(pImage, x, 0)) == EShade::Pattern;
        XDestroyImage(pImage);
        if (bSeen)
            return true;
    }
    return false;
}

} // namespace

double Now()
{
    timespec cNow{};
    clock_gettime(CLOCK_MONOTONIC, &cNow);
    return static_cast<double>(cNow.tv_sec) + static_cast<double>(cNow.tv_nsec) / 1e9;
}

void Pump(double fSeconds)
{
    const double fEnd = Now() + fSeconds;
    while (Now() < fEnd)
        QTest::qWait(5);
}

// The thread starts in the initialiser list and uses the other members at once, so m_cThread has
// to stay declared last in the class.
ScreenWatch::ScreenWatch(int nX, int nY, int nSide) : m_nX(nX), m_nY(nY), m_nSide(nSide), m_cThread([this] { Run(); })
{
}

ScreenWatch::~ScreenWatch()
{
    // The flag goes up before the join, otherwise Run would keep looping and the join would not
    // return.
    m_bStop = true;
    m_cThread.join();
}

double ScreenWatch::FirstAfter(EShade eShade, double fSince)
{
    std::lock_guard<std::mutex> cGuard(m_cMutex);
    for (const auto& [fAt, eSeen] : m_yChanges)
        if (fAt >= fSince && eSeen == eShade)
            return fAt;
    return NAN;
}

void ScreenWatch::Run()
{
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return;
    // Starting from Other means a screen with no recognised shade adds no entry; the first one is
    // the first shade recognised.
    EShade eLast = EShade::Other;
    while (!m_bStop) {
        EShade eNow = EShade::Other;
        if (m_nX == kAnywhere) {
            eNow = ShowsPatternAnywhere(pDisplay) ? EShade::Pattern : EShade::Other;
        } else if (XImage* pImage = XGetImage(
                       pDisplay, DefaultRootWindow(pDisplay), m_nX, m_nY, m_nSide, m_nSide, AllPlanes, ZPixmap)) {
            eNow = ShadeOf(pImage, m_nSide, m_nSide);
            XDestroyImage(pImage);
        }
        // Taken after the image has arrived, so a recorded time is never earlier than the read
        // that showed the change.
        const double fAt = Now();
        if (eNow != eLast) {
            std::lock_guard<std::mutex> cGuard(m_cMutex);
            m_yChanges.emplace_back(fAt, eNow);
            eLast = eNow;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    XCloseDisplay(pDisplay);
}

std::vector<Flip> WatchFlips(
    RtspTestServer& cPeer, ScreenWatch& cWatch, int nFlips, double fGiveUp, const std::string& sMount)
{
    std::string sLine;
    // Drops the flips already queued, so that old ones don't count towards nFlips.
    while (cPeer.NextLine(sLine, 0)) { }
    const double fWatchedSince = Now() + 0.1;
    std::vector<Flip> yFlips;
    while (static_cast<int>(yFlips.size()) < nFlips && Now() < fGiveUp) {
        Pump(0.005);
        char sColour[16] = {};
        char sPath[128] = {};
        double fAt = 0;
        // Two fields are enough, so a line without a path still counts when sMount is empty; with
        // a mount named, the empty path cannot match. The widths leave room for the terminating
        // zero.
        if (cPeer.NextLine(sLine, 5) && std::sscanf(sLine.c_str(), "%15s %lf %127s", sColour, &fAt, sPath) >= 2 &&
            fAt > fWatchedSince && (sMount.empty() || "/" + sMount == sPath))
            yFlips.push_back({fAt, std::string(sColour) == "WHITE" ? EShade::White : EShade::Black, NAN});
    }
    Pump(kFlipsApart); // the last flips reach the screen
    for (Flip& cFlip : yFlips) {
        const double fShown = cWatch.FirstAfter(cFlip.eShade, cFlip.fAt);
        // A NAN from FirstAfter fails this comparison, so the flip stays unseen. For a flip at
        // 10.0, a sighting at 10.2 is kept, while one at 13.6 is refused as possibly the next flip
        // of that colour.
        if (fShown - cFlip.fAt < kFlipsApart)
            cFlip.fShown = fShown;
    }
    return yFlips;
}

std::vector<double> FlipDelays(
    RtspTestServer& cPeer, ScreenWatch& cWatch, int nFlips, double fGiveUp, const std::string& sMount)
{
    std::vector<double> yDelays;
    // Also false for NAN, so unseen flips drop out here and the result can be shorter than nFlips,
    // or empty.
    for (const Flip& cFlip : WatchFlips(cPeer, cWatch, nFlips, fGiveUp, sMount))
        if (cFlip.fShown - cFlip.fAt < 1.5)
            yDelays.push_back(cFlip.fShown - cFlip.fAt);
    return yDelays;
}

std::vector<std::string> FloorCommand(const std::string& sUrl)
{
    // latency=0 removes the jitter buffer's delay and sync=false draws frames without waiting for
    // their clock time.
    return {"gst-launch-1.0", "-q", "rtspsrc", "location=" + sUrl, "latency=0", "!", "rtph264depay", "!", "avdec_h264",
        "!", "videoconvert", "!", "ximagesink", "sync=false"};
}

} // namespace zelto::bench
