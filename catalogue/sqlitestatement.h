#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace zelto {

// One prepared statement, finalised when it goes out of scope.
// Values only ever reach SQL through bound parameters (1-based, as SQLite counts them).
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isPrepared() const { return m_pStmt != nullptr; }

    void bindText(int nIndex, const QString& sValue);
    void bindNull(int nIndex);
    void bindInteger(int nIndex, qint64 nValue);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Runs a statement that returns no rows; false on any failure.
    bool execute();

    int columnCount() const;
    QString columnName(int nColumn) const;
    bool columnIsNull(int nColumn) const;
    QString columnText(int nColumn) const;   // null reads as ""
    qint64 columnInteger(int nColumn) const; // null or text without a number reads as 0

    // The connection's message for the last failure.
    QString errorMessage() const;
    // Rows changed by the last execute().
    int changes() const;

private:
    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pStmt = nullptr;
};

} // namespace zelto
