// Catalogue of 10,000 cameras: opening the query and filling the model, locating a name, posting
// one row. Prints medians, and the open against a bare SQLite read of the same rows in the same run.
#include "bench/support/benchcatalogue.h"
#include "bench/support/benchstart.h"
#include "bench/support/median.h"
#include "catalogue/cameradatabase.h"
#include "catalogue/cameramodel.h"
#include "catalogue/cameraquery.h"
#include "settings/datapaths.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace zelto;
using zelto::bench::MedianMs;

namespace {

// A catalogue of 10,000 rows is built in a temporary folder, and four operations on it are timed
// with MedianMs, 21 runs each. The bare read gives the yardstick for opening the query and reading
// it through the model. Locating and posting then work on the query that the open runs leave open,
// so the order of the measurements matters.
const int kCameras = 10000;
const int kRuns = 21;

// The floor: every row read through SQLite with nothing built from it.
void bareRead(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select * from zelto order by name asc", -1, &st, nullptr);
    // Adding up the column sizes touches the columns of each row. The sum also shows failure: if
    // the statement could not be prepared, the first step returns no row, and the zero total
    // prints the message below.
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 8; ++c)
            bytes += size_t(sqlite3_column_bytes(st, c));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (bytes == 0)
        std::printf("no rows read\n");
}

} // namespace

int main(int argc, char** argv)
{
    bench::IsolateBenchProcess();
    QTemporaryDir sandbox;
    QCoreApplication app(argc, argv);
    // Set before the database object is made, so that a path it takes from DataPaths lies in the
    // temporary folder.
    DataPaths::setFolderOverride(sandbox.path());

    TCameraDatabase DB;
    if (!DB.CONNSqlLiteDB().ok()) {
        std::printf("cannot create the catalogue\n");
        return 1;
    }
    if (!bench::FillBenchCatalogue(DB.path(), kCameras, QStringLiteral("10.0.%1.%2:554/Streaming/Channels/101"))) {
        std::printf("cannot fill the catalogue\n");
        return 1;
    }

    TCameraQuery QSelect(DB);
    TCameraModel model(QSelect);
    const double bare = MedianMs(kRuns, [&] { bareRead(DB.path()); });
    // The values are thrown away; asking for column 0 of each row is what makes the model deliver
    // it.
    const double open = MedianMs(
        kRuns,
        [&] {
            (void)QSelect.open();
            for (int row = 0; row < model.rowCount(); ++row)
                model.index(row, 0).data();
        },
        [&] { (void)QSelect.close(); });
    // Row 9999 is the farthest from the first row, to which the second callback below returns the
    // query.
    const QString lastName = QSelect.record(kCameras - 1).NAME;
    const double locate = MedianMs(
        kRuns, [&] { QSelect.locate(lastName); }, [&] { QSelect.first(); });
    // The counter gives COMMENT a new text each time, "1", "2" and so on, so that post has a
    // changed row to write.
    int edit = 0;
    const double post = MedianMs(
        kRuns, [&] { (void)QSelect.post(); },
        [&] { QSelect.setFieldText(QStringLiteral("COMMENT"), QString::number(++edit)); });

    std::printf("catalogue of %d cameras, medians of %d runs\n", kCameras, kRuns);
    std::printf("  bare SQLite read of all rows     %8.2f ms\n", bare);
    std::printf(
        "  open query and fill the model    %8.2f ms  (%.1fx the bare read; target < 100 ms)\n", open, open / bare);
    std::printf("  locate the last name             %8.3f ms\n", locate);
    std::printf("  post one changed row             %8.3f ms  (target < 5 ms)\n", post);
    // The exit code is 0 only if the query still counts 10,000 rows after the posts, which should
    // change a row and not add one.
    return QSelect.recordCount() == kCameras ? 0 : 1;
}
