/*
 * Scans the kernel's status text for the VmRSS line; strtol skips the padding and stops at the
 * unit.
 */
#include "bench/support/resident.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace zelto::bench {

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string sLine; std::getline(status, sLine);)
        if (sLine.rfind("VmRSS:", 0) == 0)
            return std::strtol(sLine.c_str() + 6, nullptr, 10);
    return 0;
}

} // namespace zelto::bench
