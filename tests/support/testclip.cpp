/*
 * Builds a video file by running ffmpeg on its generated test picture, waiting for the child
 * process and checking what it left on disk. The file name is made from the size and the duration,
 * so a second call with the same arguments and folder overwrites the first clip.
 */
#include "tests/support/testclip.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "player/mpvbaseplayer.h"

extern char** environ;

namespace {

int RunAndWait(const std::vector<std::string>& yArgs)
{
    std::vector<char*> yArgv;
    for (const std::string& sArg : yArgs) {
        yArgv.push_back(const_cast<char*>(sArg.c_str()));
    }
    // posix_spawnp finds the end of the argument list by this null pointer.
    yArgv.push_back(nullptr);
    pid_t nPid = -1;
    if (posix_spawnp(&nPid, yArgv[0], nullptr, nullptr, yArgv.data(), environ) != 0) {
        return -1;
    }
    int nStatus = 0;
    if (waitpid(nPid, &nStatus, 0) != nPid) {
        return -1;
    }
    // A child killed by a signal has no exit status, so it gives -1 like one that never started.
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

} // namespace

std::string MakeTestClip(const std::string& sFolder, double fSeconds, int nWidth, int nHeight)
{
    const std::string sSize = std::to_string(nWidth) + "x" + std::to_string(nHeight);
    const std::string sPath = sFolder + "/clip-" + sSize + "-" + TMPVBasePlayer::FormatNumber(fSeconds) + "s.mp4";
    const std::string sSource =
        "testsrc=duration=" + TMPVBasePlayer::FormatNumber(fSeconds) + ":size=" + sSize + ":rate=25";
    const int nResult = RunAndWait({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", sSource,
        "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", sPath});
    struct stat cInfo { };
    // An exit status of 0 is not enough: a missing or empty file also gives the empty result.
    if (nResult != 0 || stat(sPath.c_str(), &cInfo) != 0 || cInfo.st_size == 0) {
        return "";
    }
    return sPath;
}
