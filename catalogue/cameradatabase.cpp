#include "catalogue/cameradatabase.h"

#include "catalogue/camerarecord.h"
#include "catalogue/sqlitestatement.h"
#include "settings/datapaths.h"
#include "settings/logcategories.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace zelto {

const char* const TCameraDatabase::FileName = "zelto.DB3";
const char* const TCameraDatabase::TableName = "zelto";

namespace {

// Another program (a backup, the sqlite3 shell) may hold the file for a moment; waited for, not refused.
constexpr int kBusyTimeoutMs = 3000;

// The catalogue holds camera addresses and user names, so a new file is the owner's alone. When it
// cannot be made here, SQLite's own attempt reports why.
void createOwnerOnlyFile(const QString& sPath)
{
    const int fd = ::open(QFile::encodeName(sPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

QString createTableStatement()
{
    return QStringList{
        QStringLiteral("CREATE TABLE IF NOT EXISTS zelto ("),
        QStringLiteral("NAME Char(256) NOT NULL PRIMARY KEY,"),
        QStringLiteral("PROTOCOL  Char(10),"),
        QStringLiteral("URL  Char(1024),"),
        QStringLiteral("username Char(256),"),
        QStringLiteral("password Char(256),"),
        QStringLiteral("width Integer,"),
        QStringLiteral("height Integer,"),
        QStringLiteral("COMMENT CHAR(500),"),
        QStringLiteral("SUBSTREAM Char(1024),"),
        QStringLiteral("ONVIF Char(1024))"),
    }
        .join(QLatin1Char('\n'));
}

// A column added to an existing table can carry no key and no NOT NULL: it starts empty in every row.
QString addColumnStatement(const TCameraFieldInfo& info)
{
    const QString type =
        info.isInteger ? QStringLiteral("Integer") : QStringLiteral("Char(%1)").arg(info.declaredWidth);
    return QStringLiteral("ALTER TABLE zelto ADD COLUMN %1 %2").arg(QString::fromLatin1(info.name), type);
}

} // namespace

TCameraDatabase::~TCameraDatabase()
{
    close();
}

Result<void> TCameraDatabase::CONNSqlLiteDB()
{
    close();
    m_sPath = DataPaths::file(QString::fromLatin1(FileName));
    if (!QFile::exists(m_sPath))
        createOwnerOnlyFile(m_sPath);
    const QByteArray path = m_sPath.toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &m_hDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            m_hDb ? QString::fromUtf8(sqlite3_errmsg(m_hDb)) : QString::fromUtf8(sqlite3_errstr(rc));
        close();
        return Failure{message};
    }
    sqlite3_extended_result_codes(m_hDb, 1);
    sqlite3_busy_timeout(m_hDb, kBusyTimeoutMs);
    Result<void> result = createTable();
    if (!result.ok())
        close();
    return result;
}

Result<void> TCameraDatabase::run(const QString& sSql)
{
    SqliteStatement statement(m_hDb, sSql);
    if (statement.isPrepared() && statement.execute())
        return {};
    return Failure{statement.errorMessage()};
}

Result<void> TCameraDatabase::createTable()
{
    Result<void> result = run(createTableStatement());
    if (result.ok())
        result = addMissingColumns();
    if (result.ok() && !sqlite3_get_autocommit(m_hDb))
        result = run(QStringLiteral("COMMIT"));
    return result;
}

// A file from an older version or another tool may lack columns; every read and write names all of them.
Result<void> TCameraDatabase::addMissingColumns()
{
    QSet<QString> present;
    SqliteStatement columns(m_hDb, QStringLiteral("PRAGMA table_info(zelto)"));
    if (!columns.isPrepared())
        return Failure{columns.errorMessage()};
    int rc;
    while ((rc = columns.step()) == SQLITE_ROW)
        present.insert(columns.columnText(1).toUpper());
    if (rc != SQLITE_DONE)
        return Failure{columns.errorMessage()};
    for (const TCameraFieldInfo& info : CameraFields::all()) {
        if (present.contains(QString::fromLatin1(info.name).toUpper()))
            continue;
        Result<void> added = run(addColumnStatement(info));
        if (added.ok()) {
            qCInfo(lcCatalogue).noquote() << m_sPath << "column added:" << info.name;
            continue;
        }
        // Every camera still plays without its sub stream or its ONVIF address, so a file that cannot
        // take those columns (read-only, another user's) is better opened without them than not at all.
        if (info.field != TCameraField::SubStream && info.field != TCameraField::Onvif)
            return added;
        m_yMissing.append(info.field);
        qCWarning(lcCatalogue).noquote() << m_sPath << "column" << info.name
                                         << (info.field == TCameraField::SubStream
                                                    ? "could not be added, sub streams are off:"
                                                    : "could not be added, ONVIF addresses are not kept:")
                                         << added.error();
    }
    return {};
}

QString TCameraDatabase::aboutFile(const QString& sMessage) const
{
    return sMessage + QLatin1Char('\n') + QDir::toNativeSeparators(m_sPath);
}

void TCameraDatabase::close()
{
    // v2 lets statements still alive elsewhere finish before the file is really closed.
    if (m_hDb)
        sqlite3_close_v2(m_hDb);
    m_hDb = nullptr;
    m_yMissing.clear();
}

} // namespace zelto
