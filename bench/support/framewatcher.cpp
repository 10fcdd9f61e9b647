#include "bench/support/framewatcher.h"

#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>

namespace zelto::bench {

EColour Classify(unsigned long nPixel)
{
    const int r = (nPixel >> 16) & 0xff, g = (nPixel >> 8) & 0xff, b = nPixel & 0xff;
    if (r < 40 && g < 40 && b < 40)
        return clBlack;
    if (r > 215 && g > 215 && b > 215)
        return clWhite;
    // The middle bar of the test pattern is green.
    if (g > 120 && r < 80 && b < 80)
        return clPattern;
    return clOther;
}

Watcher::Watcher(int nX, int nY) : Watcher(std::vector<QPoint>{QPoint(nX, nY)})
{
}

Watcher::Watcher(std::vector<QPoint> yPoints)
    : m_yPoints(std::move(yPoints)), m_yChanges(m_yPoints.size()), m_cThread([this] { Run(); })
{
}

Watcher::~Watcher()
{
    m_bStop = true;
    m_cThread.join();
}

double Watcher::FirstAfter(EColour eColour, double fSince, int nPoint)
{
    std::lock_guard<std::mutex> guard(m_cMutex);
    for (const auto& [fTime, eSeen] : m_yChanges[nPoint])
        if (fTime >= fSince && eSeen == eColour)
            return fTime;
    return NAN;
}

int Watcher::TurnsTo(EColour eColour, double fFrom, double fTo, int nPoint)
{
    std::lock_guard<std::mutex> guard(m_cMutex);
    int nTurns = 0;
    for (const auto& [fTime, eSeen] : m_yChanges[nPoint])
        if (fTime >= fFrom && fTime <= fTo && eSeen == eColour)
            ++nTurns;
    return nTurns;
}

void Watcher::Run()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    std::vector<EColour> yLast(m_yPoints.size(), clOther);
    std::vector<bool> yRead(m_yPoints.size(), false);
    const int nScreenWidth = DisplayWidth(display, DefaultScreen(display));
    const int nScreenHeight = DisplayHeight(display, DefaultScreen(display));
    while (!m_bStop) {
        for (std::size_t i = 0; i < m_yPoints.size(); ++i) {
            const double fTime = Now();
            EColour eColour = clOther;
            bool bRead = false;
            if (m_yPoints[i].x() >= 0) {
                if (XImage* image =
                        XGetImage(display, root, m_yPoints[i].x(), m_yPoints[i].y(), 1, 1, AllPlanes, ZPixmap)) {
                    eColour = Classify(XGetPixel(image, 0, 0));
                    XDestroyImage(image);
                    bRead = true;
                }
            } else {
                for (int nRow = 1; nRow < 8 && eColour != clPattern; ++nRow) {
                    XImage* image =
                        XGetImage(display, root, 0, nScreenHeight * nRow / 8, nScreenWidth, 1, AllPlanes, ZPixmap);
                    if (!image)
                        continue;
                    bRead = true;
                    for (int x = 0; x < nScreenWidth && eColour != clPattern; x += 4)
                        if (Classify(XGetPixel(image, x, 0)) == clPattern)
                            eColour = clPattern;
                    XDestroyImage(image);
                }
            }
            // The first reading counts as a change too: a point black from the start was seen black.
            if (bRead && (eColour != yLast[i] || !yRead[i])) {
                std::lock_guard<std::mutex> guard(m_cMutex);
                m_yChanges[i].emplace_back(fTime, eColour);
                yLast[i] = eColour;
                yRead[i] = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    XCloseDisplay(display);
}

double WaitForPattern(Watcher& watcher, double fStart, double fTimeout)
{
    while (Now() < fStart + fTimeout) {
        const double fSeen = watcher.FirstAfter(clPattern, fStart);
        if (!std::isnan(fSeen))
            return fSeen - fStart;
        QTest::qWait(5);
    }
    return NAN;
}

} // namespace zelto::bench
