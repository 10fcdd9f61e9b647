// Test entry without an application object.
#include "tests/support/testmain.h"

int main(int argc, char** argv)
{
    return zelto::test::RunEntry(argc, argv, [&] { return zelto::test::RunGoogleTest(argc, argv); });
}
