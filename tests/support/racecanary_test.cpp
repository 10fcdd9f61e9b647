// The race suppressions quiet libraries that are not built with the sanitizer. They must not quiet a
// race on the program's own data just because Qt, GStreamer or GLib is on the way: racecanary has one
// through each, and each must be reported with tests/tsan.supp in force.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

TEST(RaceCanary, IsReportedDespiteTheSuppressions)
{
    const int kReportedExitCode = 66;
    setenv("TSAN_OPTIONS", "suppressions=" ZELTO_TSAN_SUPPRESSIONS " exitcode=66", 1);
    for (const char* sThrough : {"qt", "gstreamer-bus", "glib-pool"}) {
        SCOPED_TRACE(sThrough);
        FILE* pChild = popen((std::string(ZELTO_RACE_CANARY " ") + sThrough + " 2>&1").c_str(), "r");
        ASSERT_NE(pChild, nullptr);
        std::string sOutput;
        std::array<char, 4096> yChunk{};
        for (size_t n; (n = fread(yChunk.data(), 1, yChunk.size(), pChild)) > 0;)
            sOutput.append(yChunk.data(), n);
        const int nStatus = pclose(pChild);
        EXPECT_NE(sOutput.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << sOutput;
        ASSERT_TRUE(WIFEXITED(nStatus)) << sOutput;
        EXPECT_EQ(WEXITSTATUS(nStatus), kReportedExitCode) << sOutput;
    }
}
