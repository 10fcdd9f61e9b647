#include "player/xlibguard.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xge.h>
#include <dlfcn.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

std::atomic<long> g_nPassedOver{0};
std::mutex g_cInputMethods;

int PassOver(Display*, XErrorEvent*)
{
    ++g_nPassedOver;
    return 0;
}

template <typename TFunction> TFunction Xlibs(const char* sName)
{
    return reinterpret_cast<TFunction>(dlsym(RTLD_NEXT, sName));
}

bool IsLibmpvs(XErrorHandler fnHandler)
{
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(fnHandler), &info) != 0 && info.dli_fname &&
        std::strstr(info.dli_fname, "libmpv") != nullptr;
}

// A connection to the X server broke (the server ended, the session logged out). Xlib's own handler,
// and Qt's, which calls it, end the process then, from whichever thread met the break first: libmpv's
// outputs, each with a connection of its own, met it on their threads while the main thread was still
// in the middle of its work, and the process ended in heap corruption. Here the break ends nothing: the
// connection is remembered as lost, its later calls fail at once (those that wait for an event, which
// Xlib would crash in, come back with an empty one), and the program ends in order on its main thread
// when Qt's platform ends it (app/displayloss.h).
constexpr int kQueueLookMs = 100;
std::mutex g_cLostLock;
std::vector<Display*> g_yLost;

bool IsLost(Display* pDisplay)
{
    const std::lock_guard<std::mutex> cGuard(g_cLostLock);
    return std::find(g_yLost.begin(), g_yLost.end(), pDisplay) != g_yLost.end();
}

int NoteLostConnection(Display* pDisplay)
{
    const std::lock_guard<std::mutex> cGuard(g_cLostLock);
    if (std::find(g_yLost.begin(), g_yLost.end(), pDisplay) == g_yLost.end())
        g_yLost.push_back(pDisplay);
    return 0;
}

void StayAfterLostConnection(Display*, void*)
{
}

// Until an event is queued (true) or the connection is lost (false, the event emptied), as Xlib's
// waiting calls wait, but without reading in them: a break met inside them crashes Xlib.
bool WaitForEvent(Display* pDisplay, XEvent* pEvent)
{
    while (!IsLost(pDisplay)) {
        if (XEventsQueued(pDisplay, QueuedAfterReading) > 0)
            return true;
        // Looked at again now and then: another thread may read this connection's events into the queue.
        pollfd cPoll{ConnectionNumber(pDisplay), POLLIN, 0};
        ::poll(&cPoll, 1, kQueueLookMs);
    }
    std::memset(pEvent, 0, sizeof *pEvent);
    return false;
}

// libXext's list of the connections that take X extensions through it (its Generic Event Extension's)
// is one for the process, made by the first to take one and freed, unlocked, as the last of them
// closes. An output closing the last one while another's thread put its new connection on the list
// wrote into the freed list, and the heap came apart a moment later. Taken here before the first
// player, on a connection never closed (the process's end closes it), the list stays.
void KeepExtensionListOpen()
{
    static Display* s_pKept = XOpenDisplay(nullptr);
    if (!s_pKept)
        return;
    int nMajor = 0;
    int nMinor = 0;
    XGEQueryVersion(s_pKept, &nMajor, &nMinor);
}

} // namespace

extern "C" XIOErrorHandler XSetIOErrorHandler(XIOErrorHandler)
{
    using TSetHandler = XIOErrorHandler (*)(XIOErrorHandler);
    static const auto fnXlibs = Xlibs<TSetHandler>("XSetIOErrorHandler");
    return fnXlibs ? fnXlibs(NoteLostConnection) : nullptr;
}

extern "C" Display* XOpenDisplay(const char* sName)
{
    using TOpen = Display* (*)(const char*);
    static const auto fnXlibs = Xlibs<TOpen>("XOpenDisplay");
    if (!fnXlibs)
        return nullptr;
    XSetIOErrorHandler(nullptr);
    Display* pDisplay = fnXlibs(sName);
    if (pDisplay)
        XSetIOErrorExitHandler(pDisplay, StayAfterLostConnection, nullptr);
    return pDisplay;
}

extern "C" int XCloseDisplay(Display* pDisplay)
{
    using TClose = int (*)(Display*);
    static const auto fnXlibs = Xlibs<TClose>("XCloseDisplay");
    {
        const std::lock_guard<std::mutex> cGuard(g_cLostLock);
        g_yLost.erase(std::remove(g_yLost.begin(), g_yLost.end(), pDisplay), g_yLost.end());
    }
    return fnXlibs ? fnXlibs(pDisplay) : 0;
}

extern "C" int XPending(Display* pDisplay)
{
    using TPending = int (*)(Display*);
    static const auto fnXlibs = Xlibs<TPending>("XPending");
    return !fnXlibs || IsLost(pDisplay) ? 0 : fnXlibs(pDisplay);
}

extern "C" int XNextEvent(Display* pDisplay, XEvent* pEvent)
{
    using TNext = int (*)(Display*, XEvent*);
    static const auto fnXlibs = Xlibs<TNext>("XNextEvent");
    return fnXlibs && WaitForEvent(pDisplay, pEvent) ? fnXlibs(pDisplay, pEvent) : 0;
}

extern "C" int XPeekEvent(Display* pDisplay, XEvent* pEvent)
{
    using TPeek = int (*)(Display*, XEvent*);
    static const auto fnXlibs = Xlibs<TPeek>("XPeekEvent");
    return fnXlibs && WaitForEvent(pDisplay, pEvent) ? fnXlibs(pDisplay, pEvent) : 0;
}

// libmpv's output waits for its window to show, asking its attributes between events: on a lost
// connection the answer fails and says nothing, and it would ask forever. The window counts as shown.
extern "C" Status XGetWindowAttributes(Display* pDisplay, Window nWindow, XWindowAttributes* pAttributes)
{
    using TGet = Status (*)(Display*, Window, XWindowAttributes*);
    static const auto fnXlibs = Xlibs<TGet>("XGetWindowAttributes");
    if (fnXlibs && !IsLost(pDisplay))
        return fnXlibs(pDisplay, nWindow, pAttributes);
    std::memset(pAttributes, 0, sizeof *pAttributes);
    pAttributes->map_state = IsViewable;
    return 0;
}

extern "C" XErrorHandler XSetErrorHandler(XErrorHandler fnHandler)
{
    using TSetHandler = XErrorHandler (*)(XErrorHandler);
    static const auto fnXlibs = Xlibs<TSetHandler>("XSetErrorHandler");
    if (!fnXlibs)
        return nullptr;
    return fnXlibs(!fnHandler || IsLibmpvs(fnHandler) ? PassOver : fnHandler);
}

extern "C" XIM XOpenIM(Display* pDisplay, struct _XrmHashBucketRec* pDatabase, char* sName, char* sClass)
{
    using TOpen = XIM (*)(Display*, struct _XrmHashBucketRec*, char*, char*);
    static const auto fnXlibs = Xlibs<TOpen>("XOpenIM");
    if (!fnXlibs)
        return nullptr;
    const std::lock_guard<std::mutex> cGuard(g_cInputMethods);
    return fnXlibs(pDisplay, pDatabase, sName, sClass);
}

extern "C" Status XCloseIM(XIM pMethod)
{
    using TClose = Status (*)(XIM);
    static const auto fnXlibs = Xlibs<TClose>("XCloseIM");
    if (!fnXlibs)
        return 0;
    const std::lock_guard<std::mutex> cGuard(g_cInputMethods);
    return fnXlibs(pMethod);
}

void TXlibGuard::Install()
{
    static const bool bInstalled = [] {
        XSetErrorHandler(nullptr);
        KeepExtensionListOpen();
        return true;
    }();
    (void)bInstalled;
}

long TXlibGuard::PassedOver()
{
    return g_nPassedOver.load();
}
