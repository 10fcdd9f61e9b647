// Xlib's process-wide state under connections that come and go on several threads, as the video
// outputs of a wall's players do: each opens its own connection and takes X extensions on it as it
// starts, and closes it as it ends, while others start.

#include <malloc.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

// After gtest: Xlib's "Bool" macro would rename gtest's own.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "player/xlibguard.h"

namespace {

// A connection as a video output makes one: opened, an extension of libXext taken (which registers
// the connection with libXext's list of generic event users), closed.
bool OpenUseAndClose()
{
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    XShmQueryExtension(pDisplay);
    XCloseDisplay(pDisplay);
    return true;
}

} // namespace

// libXext frees its list when the last connection on it closes, and another thread registering a
// connection meanwhile writes into the freed list: the heap came apart at the next consolidation.
TEST(XlibGuard, ConnectionsComingAndGoingOnSeveralThreadsLeaveTheHeapWhole)
{
    // As the program's toolkit has done by the time players start.
    ASSERT_TRUE(XInitThreads());
    TXlibGuard::Install();
    const int kThreads = 4;
    const int kRounds = 150;
    std::vector<std::thread> yThreads;
    std::vector<int> yOpened(kThreads, 0);
    for (int i = 0; i < kThreads; ++i)
        yThreads.emplace_back([&yOpened, i] {
            for (int n = 0; n < kRounds; ++n)
                yOpened[i] += OpenUseAndClose() ? 1 : 0;
        });
    for (std::thread& cThread : yThreads)
        cThread.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(yOpened[i], kRounds) << "thread " << i;
    // Walks every arena's free chunks: a corrupted list ends the process here rather than later.
    malloc_trim(0);
}
