#include "bench/support/benchstart.h"

#include <QString>

#include "settings/datapaths.h"
#include "tests/support/tempdir.h"
#include "tests/support/testmain.h"

namespace zelto::bench {

void IsolateBenchProcess()
{
    zelto::test::IsolateProcess();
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
