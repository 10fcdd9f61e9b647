// The desktop a test starts for itself must not outlive the test, however the test ends.
#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/desktopsession.h"

namespace {

std::set<pid_t> ChildrenOf(pid_t nPid)
{
    std::ifstream cList("/proc/" + std::to_string(nPid) + "/task/" + std::to_string(nPid) + "/children");
    std::set<pid_t> yChildren;
    for (pid_t nChild = 0; cList >> nChild;)
        yChildren.insert(nChild);
    return yChildren;
}

// A test process that opens a desktop, says so on nReadyFd and then waits to be killed.
pid_t StartTestWithDesktop(int nReadyFd)
{
    const pid_t nPid = fork();
    if (nPid != 0)
        return nPid;
    DesktopSession desktop(640, 480, 96);
    const char c = desktop.ok() ? 'y' : 'n';
    if (write(nReadyFd, &c, 1) != 1)
        _exit(1);
    for (;;)
        pause();
}

// Reaps those of yPids that have ended (they are ours once their parent is gone); true when all have.
bool AllEnded(std::set<pid_t>& yPids)
{
    for (auto it = yPids.begin(); it != yPids.end();)
        it = waitpid(*it, nullptr, WNOHANG) == *it ? yPids.erase(it) : std::next(it);
    return yPids.empty();
}

} // namespace

TEST(DesktopSession, EndsWhenItsTestIsKilled)
{
    // Orphans of the killed test come to this process, which can then see whether they end.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int yPipe[2];
    ASSERT_EQ(pipe(yPipe), 0);
    const pid_t nTest = StartTestWithDesktop(yPipe[1]);
    char c = 0;
    ASSERT_EQ(read(yPipe[0], &c, 1), 1);
    ASSERT_EQ(c, 'y') << "no desktop came up";
    std::set<pid_t> yDesktop = ChildrenOf(nTest);
    EXPECT_EQ(yDesktop.size(), 2u) << "an X server and a window manager";

    kill(nTest, SIGKILL);
    waitpid(nTest, nullptr, 0);
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!AllEnded(yDesktop) && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(yDesktop.empty()) << yDesktop.size() << " of the desktop's processes outlived the test";
    for (pid_t nLeft : yDesktop) {
        kill(nLeft, SIGKILL);
        waitpid(nLeft, nullptr, 0);
    }
}
