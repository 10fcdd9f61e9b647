#include "player/xlibguard.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xge.h>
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
