#include "bench/support/benchcatalogue.h"

#include "settings/passwordprotector.h"

#include <QByteArray>

#include <sqlite3.h>

namespace zelto::bench {

namespace {

bool InsertRows(sqlite3* db, int nCameras, const QString& urlPattern)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
            "insert into zelto (NAME, PROTOCOL, URL, username, password, width, height, COMMENT) "
            "values (?1, 'rtsp', ?2, 'admin', ?3, 1920, 1080, 'bench')",
            -1, &st, nullptr) != SQLITE_OK)
        return false;
    const QByteArray password = PasswordProtector::protect(QStringLiteral("s3cret-password")).toUtf8();
    bool ok = true;
    for (int i = 0; i < nCameras && ok; ++i) {
        const QByteArray name = QStringLiteral("Камера %1").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        const QByteArray url = urlPattern.arg(i / 250).arg(i % 250).toUtf8();
        ok = sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_bind_text(st, 2, url.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_bind_text(st, 3, password.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_DONE && sqlite3_reset(st) == SQLITE_OK;
    }
    return sqlite3_finalize(st) == SQLITE_OK && ok;
}

} // namespace

bool FillBenchCatalogue(const QString& path, int nCameras, const QString& urlPattern)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
        ok = InsertRows(db, nCameras, urlPattern) && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok)
            sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    }
    return sqlite3_close(db) == SQLITE_OK && ok;
}

} // namespace zelto::bench
