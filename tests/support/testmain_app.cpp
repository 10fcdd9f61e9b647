// Test entry with the application object made and set up as the program makes it.
#include "app/startup/programstart.h"
#include "tests/support/testmain.h"

int main(int argc, char** argv)
{
    return zelto::test::RunEntry(argc, argv, [&] {
        zelto::ProgramStart start(argc, argv);
        return zelto::test::RunGoogleTest(argc, argv);
    });
}
