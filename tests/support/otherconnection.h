#pragma once

// A second connection to a catalogue file, as another program (the sqlite3 shell) would hold it.

#include <QString>

#include <sqlite3.h>

#include <string>

class OtherConnection {
public:
    explicit OtherConnection(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~OtherConnection() { sqlite3_close(m_pDb); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // "" on success, else the database's message.
    std::string run(const char* sql)
    {
        char* error = nullptr;
        sqlite3_exec(m_pDb, sql, nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        return message;
    }

private:
    sqlite3* m_pDb = nullptr;
};
