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
