// The price of writing every history key at once: one play against one atomic rewrite of the same file.
// Prints medians in milliseconds and the ratio to that baseline; then the same for a hand-made file
// of about 10 MB, which must cost in proportion to its size.
#include "bench/support/benchstart.h"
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
        (void)history.AddToHistory(QStringLiteral("Камера %1").arg(i),
            QStringLiteral("rtsp://admin:pass%1@127.0.0.1:8554/stream/%1").arg(i), nEntries);
}

void measure(const QTemporaryDir& dir, int nEntries)
{
    const QString sPath = dir.filePath(QStringLiteral("history.ini"));
    const QString sCopy = dir.filePath(QStringLiteral("full.ini"));
    fill(sCopy, nEntries);
    const auto restore = [&] {
        QFile::remove(sPath);
        QFile::copy(sCopy, sPath);
    };

    const double fBaseline = MedianMs(
        kRuns,
        [&] {
            zelto::IniFile(sPath).setValue(
                QStringLiteral("History"), QStringLiteral("Count"), QString::number(nEntries - 1));
        },
        restore);
    const double fNew = MedianMs(
        kRuns,
        [&] {
            (void)zelto::PlayHistory(sPath).AddToHistory(
                QStringLiteral("new"), QStringLiteral("rtsp://admin:x@127.0.0.1/new"), nEntries);
        },
        restore);
    const double fReplayOldest = MedianMs(
        kRuns,
        [&] {
            (void)zelto::PlayHistory(sPath).AddToHistory(
                QStringLiteral("Камера 0"), QStringLiteral("rtsp://admin:pass0@127.0.0.1:8554/stream/0"), nEntries);
        },
        restore);
    const double fRead = MedianMs(
        kRuns, [&] { zelto::PlayHistory(sPath).entries(); }, restore);

    std::printf("%3d entries: one rewrite %.2f ms | new play %.2f ms (x%.0f) | replay oldest %.2f ms (x%.0f) | menu "
                "list %.2f ms\n",
        nEntries, fBaseline, fNew, fNew / fBaseline, fReplayOldest, fReplayOldest / fBaseline, fRead);
}

// 100,000 entries of about 100 bytes each, written as text: far more than any limit lets the program keep.
void measureLargeFile(const QTemporaryDir& dir)
{
    constexpr int kEntries = 100000;
    const QString sPath = dir.filePath(QStringLiteral("history.ini"));
    const QString sCopy = dir.filePath(QStringLiteral("large.ini"));
    QByteArray text = "[History]\nCount=" + QByteArray::number(kEntries) + "\n";
    for (int i = 0; i < kEntries; ++i)
        text += "Item" + QByteArray::number(i) + "_Title=Camera " + QByteArray::number(i) + "\nItem" +
            QByteArray::number(i) + "_URL=rtsp://127.0.0.1:8554/stream/" + QByteArray::number(i) + "/" +
            QByteArray(40, 'x') + "\n";
    QFile file(sCopy);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return;
    file.close();
    const auto restore = [&] {
        QFile::remove(sPath);
        QFile::copy(sCopy, sPath);
    };

    const double fRead = MedianMs(
        5, [&] { zelto::PlayHistory(sPath).entries(); }, restore);
    const double fNew = MedianMs(
        5,
        [&] {
            (void)zelto::PlayHistory(sPath).AddToHistory(
                QStringLiteral("new"), QStringLiteral("rtsp://127.0.0.1/new"), 200);
        },
        restore);
    std::printf(
        "%.1f MB, %d entries: menu list %.0f ms | new play %.0f ms\n", text.size() / 1e6, kEntries, fRead, fNew);
}

} // namespace

int main()
{
    zelto::bench::IsolateBenchProcess();
    QTemporaryDir dir;
    for (const int nEntries : {20, 200})
        measure(dir, nEntries);
    measureLargeFile(dir);
    return 0;
}
