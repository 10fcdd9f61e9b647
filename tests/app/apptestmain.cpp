// Test entry: the application object set up as the program sets it up, in a home of its own.
// With "--hold-instance-lock" the process only takes the instance lock, says "HELD",
// and crashes once its standard input closes (for the crash-release test).
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <gtest/gtest.h>

#include "windows/help/webviewsetup.h"

#include "app/processsetup.h"
#include "app/sessionbusguard.h"
#include "app/singleinstancelock.h"
#include "widgets/zeltoapplication.h"
#include "tests/support/isolatedhome.h"

namespace {

int HoldInstanceLockThenCrash()
{
    zelto::SingleInstanceLock lock;
    if (lock.acquire() != zelto::SingleInstanceLock::Outcome::Acquired)
        return 3;
    std::printf("HELD\n");
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    std::abort();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--hold-instance-lock") == 0)
        return HoldInstanceLockThenCrash();
    IsolateUserFolders();
    TSessionBusGuard busGuard;
    zelto::WebViewSetup::beforeApplication();
    TZeltoApplication app(argc, argv);
    zelto::SetUpApplication();
    busGuard.Settle();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
