#pragma once

#include <memory>

#include "app/startup/programstart.h"

class RtspTestServer;
class TempDir;

namespace zelto::bench {

// Every benchmark process starts as the tests do: a home and XDG folders of its own and no session
// bus, so a run neither reads nor leaves anything of the user's.
void IsolateBenchProcess();

// The RTSP peer on 127.0.0.1 the benchmarks play from; empty, with the reason on stderr, when it did
// not start.
std::unique_ptr<RtspTestServer> StartPeer();

// A benchmark that shows windows: isolated as above, with the application object made and set up as
// the program makes it. With sDataPrefix, the program's data folder (catalogue, history,
// screenshots) is a fresh temporary folder of that name for as long as this object lives.
class BenchApplication {
public:
    BenchApplication(int& argc, char** argv, const char* sDataPrefix = nullptr);
    ~BenchApplication();
    BenchApplication(const BenchApplication&) = delete;
    BenchApplication& operator=(const BenchApplication&) = delete;

private:
    bool m_bIsolated; // before the application object: it reads the environment
    ProgramStart m_start;
    std::unique_ptr<TempDir> m_cData;
};

} // namespace zelto::bench
