#pragma once
// The process's own resident memory, for benchmarks that measure it.

namespace zelto::bench {

// Resident set size in KiB (VmRSS of /proc/self/status); 0 when it cannot be read.
long ResidentKiB();

} // namespace zelto::bench
