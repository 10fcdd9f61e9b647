#include "catalogue/cameradatabase.h"

#include "catalogue/sqlitestatement.h"
#include "settings/datapaths.h"
#include "settings/logcategories.h"

#include <QStringList>

#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace zelto {

const char* const TCameraDatabase::FileName = "zelto.DB3";
const char* const TCameraDatabase::TableName = "zelto";

namespace {

const QString kOk = QStringLiteral("OK");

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
        QStringLiteral("COMMENT CHAR(500))"),
    }.join(QLatin1Char('\n'));
}

} // namespace

TCameraDatabase::~TCameraDatabase()
{
    close();
}

QString TCameraDatabase::CONNSqlLiteDB()
{
    close();
    m_sPath = DataPaths::file(QString::fromLatin1(FileName));
    if (!QFile::exists(m_sPath))
        createOwnerOnlyFile(m_sPath);
    const QByteArray path = m_sPath.toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &m_hDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = m_hDb ? QString::fromUtf8(sqlite3_errmsg(m_hDb)) : QString::fromUtf8(sqlite3_errstr(rc));
        qCWarning(lcCatalogue).noquote() << m_sPath << message;
        close();
        return message;
    }
    sqlite3_extended_result_codes(m_hDb, 1);
    sqlite3_busy_timeout(m_hDb, kBusyTimeoutMs);
    const QString result = createTable();
    if (result != kOk) {
        qCWarning(lcCatalogue).noquote() << m_sPath << result;
        close();
    }
    return result;
}

QString TCameraDatabase::createTable()
{
    SqliteStatement create(m_hDb, createTableStatement());
    if (!create.isPrepared() || !create.execute())
        return create.errorMessage();
    if (!sqlite3_get_autocommit(m_hDb)) {
        SqliteStatement commit(m_hDb, QStringLiteral("COMMIT"));
        if (!commit.isPrepared() || !commit.execute())
            return commit.errorMessage();
    }
    return kOk;
}

void TCameraDatabase::close()
{
    // v2 lets statements still alive elsewhere finish before the file is really closed.
    if (m_hDb)
        sqlite3_close_v2(m_hDb);
    m_hDb = nullptr;
}

} // namespace zelto
