#pragma once
// Fills an existing, empty camera catalogue with many cameras for the benchmarks.
#include <QString>

namespace zelto::bench {

// Inserts nCameras rows into the catalogue at path, in one transaction: names "Камера 00000" onwards,
// user "admin" with one protected password, and addresses made from urlPattern, whose %1 and %2 take
// i / 250 and i % 250 of the row number i. False when any SQLite call fails; nothing is then kept.
bool FillBenchCatalogue(const QString& path, int nCameras, const QString& urlPattern);

} // namespace zelto::bench
