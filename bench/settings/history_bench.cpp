// The price of writing every history key at once: one play against one atomic rewrite of the same file.
// Prints medians in milliseconds and the ratio to that baseline.
#include "bench/support/median.h"
#include "settings/inifile.h"
#include "settings/playhistory.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using zelto::bench::MedianMs;

constexpr int kRuns = 15;

void fill(const QString& sPath, int nEntries)
{
    QFile::remove(sPath);
    zelto::PlayHistory history(sPath);
    for (int i = 0; i < nEntries; ++i)
        history.AddToHistory(QStringLiteral("Камера %1").arg(i),
                             QStringLiteral("rtsp://admin:pass%1@127.0.0.1:8554/stream/%1").arg(i), nEntries);
}

void measure(const QTemporaryDir& dir, int nEntries)
{
    const QString sPath = dir.filePath(QStringLiteral("history.ini"));
    const QString sCopy = dir.filePath(QStringLiteral("full.ini"));
    fill(sCopy, nEntries);
    const auto restore = [&] { QFile::remove(sPath); QFile::copy(sCopy, sPath); };

    const double fBaseline = MedianMs(kRuns, [&] {
        zelto::IniFile(sPath).setValue(QStringLiteral("History"), QStringLiteral("Count"), QString::number(nEntries - 1));
    }, restore);
    const double fNew = MedianMs(kRuns, [&] {
        zelto::PlayHistory(sPath).AddToHistory(QStringLiteral("new"), QStringLiteral("rtsp://admin:x@127.0.0.1/new"), nEntries);
    }, restore);
    const double fReplayOldest = MedianMs(kRuns, [&] {
        zelto::PlayHistory(sPath).AddToHistory(QStringLiteral("Камера 0"),
                                               QStringLiteral("rtsp://admin:pass0@127.0.0.1:8554/stream/0"), nEntries);
    }, restore);
    const double fRead = MedianMs(kRuns, [&] { zelto::PlayHistory(sPath).entries(); }, restore);

    std::printf("%3d entries: one rewrite %.2f ms | new play %.2f ms (x%.0f) | replay oldest %.2f ms (x%.0f) | menu list %.2f ms\n",
                nEntries, fBaseline, fNew, fNew / fBaseline, fReplayOldest, fReplayOldest / fBaseline, fRead);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    for (const int nEntries : { 20, 200 })
        measure(dir, nEntries);
    return 0;
}
