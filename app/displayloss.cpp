/*
 * Saves the open window's data when something calls exit() before the window is gone. An atexit
 * handler checks a guarded window pointer and the registering thread, has the window keep its
 * data, then leaves through _exit.
 */
#include "app/displayloss.h"

#include <QPointer>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "mainwindow/frmzeltoplayer.h"
#include "settings/logcategories.h"

namespace {

QPointer<Tfrmzeltoplayer> s_cWindow;
std::thread::id s_nMainThread;

constexpr int kLostDisplayExit = 1;

extern "C" void CloseBeforeExit()
{
    // Another thread's exit cannot close windows; the window's own end is no loss of the display.
    if (!s_cWindow || std::this_thread::get_id() != s_nMainThread)
        return;
    Tfrmzeltoplayer* window = s_cWindow;
    s_cWindow = nullptr;
    qCWarning(zelto::lcApp) << "ended from inside a library while the window was open (as a rule, the X server "
                               "went away); the settings, recordings and walls are kept first";
    window->KeepAllWithoutTheDisplay();
    // _exit writes out no stdio buffers, so they are flushed here.
    std::fflush(nullptr);
    ::_exit(kLostDisplayExit);
}

} // namespace

namespace zelto {

void CloseInOrderWhenTheDisplayGoes(Tfrmzeltoplayer* window)
{
    // The static registers the handler once; later calls only replace the window and thread.
    static const bool bRegistered = std::atexit(CloseBeforeExit) == 0;
    (void)bRegistered;
    s_nMainThread = std::this_thread::get_id();
    s_cWindow = window;
}

} // namespace zelto
