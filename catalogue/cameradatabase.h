#pragma once

#include "catalogue/camerarecord.h"
#include "settings/result.h"

#include <QList>
#include <QString>

struct sqlite3;

namespace zelto {

// The connection to the camera catalogue "zelto.DB3" (the main window's `DB`).
// Owns the SQLite handle; closing or destroying it closes the file.
class TCameraDatabase {
public:
    TCameraDatabase() = default;
    ~TCameraDatabase();
    TCameraDatabase(const TCameraDatabase&) = delete;
    TCameraDatabase& operator=(const TCameraDatabase&) = delete;

    // Opens (creating when missing) the catalogue file in the program's data folder and makes sure
    // the table exists with every column. On failure, with the database's own message, the
    // connection stays closed. A file that cannot take the sub stream or ONVIF column (read-only)
    // still opens, without them: see hasColumn.
    Result<void> CONNSqlLiteDB();
    void close();

    bool isOpen() const { return m_hDb != nullptr; }
    sqlite3* handle() const { return m_hDb; }
    QString path() const { return m_sPath; }
    // False only for a column the open file lacks and could not be given.
    bool hasColumn(TCameraField eField) const { return !m_yMissing.contains(eField); }
    // A message about the catalogue as the user is shown it: with the file it is about.
    QString aboutFile(const QString& sMessage) const;

    static const char* const FileName;
    static const char* const TableName;

private:
    Result<void> createTable();
    Result<void> addMissingColumns();
    Result<void> run(const QString& sSql);

    sqlite3* m_hDb = nullptr;
    QString m_sPath;
    QList<TCameraField> m_yMissing;
};

} // namespace zelto
