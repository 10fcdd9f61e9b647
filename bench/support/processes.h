#pragma once
// Outside players the benchmarks start beside the program, and what the system says they use.
#include <string>
#include <sys/types.h>
#include <vector>

namespace zelto::bench {

// Starts yArgs (found on PATH) with its output to nStdout, or thrown away when it is -1, and its
// errors thrown away; with bOwnGroup in a process group of its own. -1 when it did not start.
pid_t Spawn(std::vector<std::string> yArgs, int nStdout = -1, bool bOwnGroup = false);

// An outside process with its output thrown away, ended (SIGTERM) when this object goes; with
// bOwnGroup in a process group of its own, so that a shell pipeline ends as a whole.
class External {
public:
    explicit External(std::vector<std::string> yArgs, bool bOwnGroup = false);
    ~External();
    External(const External&) = delete;
    External& operator=(const External&) = delete;
    pid_t pid() const { return m_nPid; }

private:
    pid_t m_nPid = -1;
    bool m_bOwnGroup;
};

// Resident memory of a process in MiB; 0 when it cannot be read.
double ResidentMiB(pid_t nPid);

// Processor seconds a process has used so far.
double ProcessCpuSeconds(pid_t nPid);

// libmpv's options of a live stream as mpv's command line gives them.
std::vector<std::string> LiveOptionsAsArguments(const std::string& url);

} // namespace zelto::bench
