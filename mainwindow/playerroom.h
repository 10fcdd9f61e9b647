#pragma once

#include <QString>

// Whether this machine can take one more player. A player costs tens of megabytes, a few dozen
// threads and a few hundred memory maps; a process that runs out of any of them does not fail
// politely but dies inside libmpv, so a batch of new tabs stops while there is still room.
// Everything is read from the proc file system; what cannot be read is not held against a player.
class TPlayerRoom {
public:
    explicit TPlayerRoom(const QString& sProcFolder = QStringLiteral("/proc"));

    // Empty while one more player fits; otherwise what runs short, as a sentence for the user.
    QString Shortage() const;

    static constexpr qint64 kPlayerMemoryKb = 64 * 1024;
    static constexpr qint64 kReservedMemoryKb = 256 * 1024; // for the rest of the desktop
    static constexpr qint64 kPlayerThreads = 32;
    static constexpr qint64 kPlayerMaps = 500;

private:
    QString MemoryShortage() const;
    QString ThreadShortage() const;
    QString MapShortage() const;
    // The number after sKey ("MemAvailable:") on its line of the file; -1 when there is none.
    qint64 ValueAfter(const QString& sFile, const QString& sKey) const;
    // The first number of the file; -1 when there is none.
    qint64 NumberIn(const QString& sFile) const;
    qint64 LineCount(const QString& sFile) const;
    qint64 SmallestThreadLimit() const;

    QString m_sProcFolder;
};
