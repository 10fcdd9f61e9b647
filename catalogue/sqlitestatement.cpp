/*
 * Wraps one SQLite statement from preparation to finalising and converts between QString and UTF-8
 * on the way. A caller checks isPrepared(), binds values, then either steps through the rows and
 * reads their columns or calls execute(). There is no reset, so values are bound before the first
 * step.
 */
#include "catalogue/sqlitestatement.h"

#include <sqlite3.h>

namespace zelto {

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : m_pDb(db)
{
    if (!m_pDb)
        return;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_pDb, text.constData(), int(text.size()), &m_pStmt, nullptr) != SQLITE_OK) {
        // Leaves the pointer null on failure, which isPrepared() and step() test.
        sqlite3_finalize(m_pStmt);
        m_pStmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_pStmt);
}

void SqliteStatement::bindText(int nIndex, const QString& sValue)
{
    const QByteArray bytes = sValue.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone when this method returns.
    sqlite3_bind_text(m_pStmt, nIndex, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bindNull(int nIndex)
{
    sqlite3_bind_null(m_pStmt, nIndex);
}

void SqliteStatement::bindInteger(int nIndex, qint64 nValue)
{
    sqlite3_bind_int64(m_pStmt, nIndex, nValue);
}

int SqliteStatement::step()
{
    return m_pStmt ? sqlite3_step(m_pStmt) : SQLITE_MISUSE;
}

bool SqliteStatement::execute()
{
    int rc = step();
    // Any rows are stepped over unread, so the statement runs to its end.
    while (rc == SQLITE_ROW)
        rc = step();
    return rc == SQLITE_DONE;
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_pStmt);
}

QString SqliteStatement::columnName(int nColumn) const
{
    return QString::fromUtf8(sqlite3_column_name(m_pStmt, nColumn));
}

bool SqliteStatement::columnIsNull(int nColumn) const
{
    return sqlite3_column_type(m_pStmt, nColumn) == SQLITE_NULL;
}

QString SqliteStatement::columnText(int nColumn) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_pStmt, nColumn));
    if (!text)
        return QString();
    // The byte count is read after the text, because fetching the text may convert the value to
    // UTF-8.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_pStmt, nColumn));
}

qint64 SqliteStatement::columnInteger(int nColumn) const
{
    return sqlite3_column_int64(m_pStmt, nColumn);
}

QString SqliteStatement::errorMessage() const
{
    return m_pDb ? QString::fromUtf8(sqlite3_errmsg(m_pDb)) : QStringLiteral("no database connection");
}

int SqliteStatement::changes() const
{
    // The count belongs to the connection, so read it before another statement changes rows.
    return m_pDb ? sqlite3_changes(m_pDb) : 0;
}

} // namespace zelto
