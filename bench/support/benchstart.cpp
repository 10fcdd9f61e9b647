#include "bench/support/benchstart.h"

#include <QString>

#include <cstdio>

#include "settings/datapaths.h"
#include "tests/support/rtsptestserver.h"
#include "tests/support/tempdir.h"
#include "tests/support/testmain.h"

namespace zelto::bench {

void IsolateBenchProcess()
{
    zelto::test::IsolateProcess();
}

std::unique_ptr<RtspTestServer> StartPeer()
{
    auto cPeer = std::make_unique<RtspTestServer>();
    if (cPeer->ok())
        return cPeer;
    std::fprintf(stderr, "the RTSP peer did not start\n");
    return nullptr;
}

namespace {

bool Isolated()
{
    IsolateBenchProcess();
    return true;
}

} // namespace

BenchApplication::BenchApplication(int& argc, char** argv, const char* sDataPrefix)
    : m_bIsolated(Isolated()), m_start(argc, argv)
{
    if (!sDataPrefix)
        return;
    m_cData = std::make_unique<TempDir>(sDataPrefix);
    DataPaths::setFolderOverride(QString::fromStdString(m_cData->path()));
}

BenchApplication::~BenchApplication()
{
    if (m_cData)
        DataPaths::setFolderOverride(QString());
}

} // namespace zelto::bench
