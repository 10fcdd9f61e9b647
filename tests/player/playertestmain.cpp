#include <clocale>

#include <gtest/gtest.h>

#include "tests/support/isolatedhome.h"

int main(int argc, char** argv)
{
    IsolateUserFolders();
    // libmpv parses numbers with the C library; it needs "." as the decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#if defined(__SANITIZE_ADDRESS__)
// libmpv's video output loads graphics drivers and unloads them again; the
// leak checker then sees their remaining static allocations from an unknown
// module, which no suppression can name. Keeping every library loaded leaves
// those allocations reachable and our own leaks visible.
extern "C" int dlclose(void*)
{
    return 0;
}
#endif
