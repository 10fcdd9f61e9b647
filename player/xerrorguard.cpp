/*
 * Stands in for Xlib's XSetErrorHandler: a null handler or one of libmpv's becomes PassOver, which
 * counts the error and lets the program go on, while other handlers reach Xlib unchanged.
 */
#include "player/xerrorguard.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<long> g_nPassedOver{0};

int PassOver(Display*, XErrorEvent*)
{
    ++g_nPassedOver;
    return 0;
}

using TSetHandler = XErrorHandler (*)(XErrorHandler);

TSetHandler XlibSetHandler()
{
    // RTLD_NEXT looks past this definition; an ordinary lookup could find the function below and
    // recurse.
    static const TSetHandler fnReal = reinterpret_cast<TSetHandler>(dlsym(RTLD_NEXT, "XSetErrorHandler"));
    return fnReal;
}

bool IsLibmpvs(XErrorHandler fnHandler)
{
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(fnHandler), &info) != 0 && info.dli_fname &&
        std::strstr(info.dli_fname, "libmpv") != nullptr;
}

} // namespace

// Found before libX11's by every library of the process, libmpv's included.
extern "C" XErrorHandler XSetErrorHandler(XErrorHandler fnHandler)
{
    const TSetHandler fnReal = XlibSetHandler();
    if (!fnReal)
        return nullptr;
    return fnReal(!fnHandler || IsLibmpvs(fnHandler) ? PassOver : fnHandler);
}

void TXErrorGuard::Install()
{
    static const bool bInstalled = [] {
        // Null goes through the replacement above, so this installs PassOver, not Xlib's default.
        XSetErrorHandler(nullptr);
        return true;
    }();
    (void)bInstalled;
}

long TXErrorGuard::PassedOver()
{
    return g_nPassedOver.load();
}
