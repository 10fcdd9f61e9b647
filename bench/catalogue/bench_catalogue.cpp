// Catalogue of 10,000 cameras: opening the query and filling the model, locating a name, posting
// one row. Prints medians, and the open against a bare SQLite read of the same rows in the same run.
#include "catalogue/cameradatabase.h"
#include "catalogue/cameramodel.h"
#include "catalogue/cameraquery.h"
#include "settings/datapaths.h"
#include "settings/passwordprotector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace zelto;

namespace {

const int kCameras = 10000;
const int kRuns = 21;

double medianMs(const std::function<void()>& run, const std::function<void()>& prepare = [] {})
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

void fillCatalogue(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "insert into zelto values (?1, 'rtsp', ?2, 'admin', ?3, 1920, 1080, 'bench')", -1, &st, nullptr);
    const QByteArray password = PasswordProtector::protect(QStringLiteral("s3cret-password")).toUtf8();
    for (int i = 0; i < kCameras; ++i) {
        const QByteArray name = QStringLiteral("Камера %1").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        const QByteArray url = QStringLiteral("10.0.%1.%2:554/Streaming/Channels/101").arg(i / 250).arg(i % 250).toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, url.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, password.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The floor: every row read through SQLite with nothing built from it.
void bareRead(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select * from zelto order by name asc", -1, &st, nullptr);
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
    QTemporaryDir sandbox;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(sandbox.path()));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCoreApplication app(argc, argv);
    DataPaths::setFolderOverride(sandbox.path());

    TCameraDatabase DB;
    if (DB.CONNSqlLiteDB() != QStringLiteral("OK")) {
        std::printf("cannot create the catalogue\n");
        return 1;
    }
    fillCatalogue(DB.path());

    TCameraQuery QSelect(DB);
    TCameraModel model(QSelect);
    const double bare = medianMs([&] { bareRead(DB.path()); });
    const double open = medianMs([&] {
        QSelect.open();
        for (int row = 0; row < model.rowCount(); ++row)
            model.index(row, 0).data();
    }, [&] { QSelect.close(); });
    const QString lastName = QSelect.record(kCameras - 1).NAME;
    const double locate = medianMs([&] { QSelect.locate(lastName); }, [&] { QSelect.first(); });
    int edit = 0;
    const double post = medianMs([&] { QSelect.post(); },
                                 [&] { QSelect.setFieldText(QStringLiteral("COMMENT"), QString::number(++edit)); });

    std::printf("catalogue of %d cameras, medians of %d runs\n", kCameras, kRuns);
    std::printf("  bare SQLite read of all rows     %8.2f ms\n", bare);
    std::printf("  open query and fill the model    %8.2f ms  (%.1fx the bare read; target < 100 ms)\n", open, open / bare);
    std::printf("  locate the last name             %8.3f ms\n", locate);
    std::printf("  post one changed row             %8.3f ms  (target < 5 ms)\n", post);
    return QSelect.recordCount() == kCameras ? 0 : 1;
}
