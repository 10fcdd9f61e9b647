#include "player/xlibguard.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <mutex>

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
// in the middle of its work, and the process ended in heap corruption. Here the break ends nothing;
// every later call on that connection fails at once, and the program ends in order on its main thread
// when Qt's platform ends it (app/displayloss.h).
int NoteLostConnection(Display*)
{
    return 0;
}

void StayAfterLostConnection(Display*, void*)
{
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
        return true;
    }();
    (void)bInstalled;
}

long TXlibGuard::PassedOver()
{
    return g_nPassedOver.load();
}
