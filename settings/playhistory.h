#pragma once

#include "settings/historyentry.h"
#include "settings/result.h"

#include <QString>
#include <QVector>

namespace zelto {

class IniFile;

// The list of recent plays in "history.ini", section "History": "Count", "Item%d_Title", "Item%d_URL",
// newest first. The file is the only state: each operation opens it, works and lets it go, and every
// key is written at once. Passwords inside stored addresses are kept in protected form; addresses
// written in the clear by earlier versions read and replay unchanged. Reading costs time in
// proportion to the file, whatever indices and "Count" it holds.
class PlayHistory {
public:
    // Defaults to DataPaths::file("history.ini").
    explicit PlayHistory(const QString& sPath = defaultPath());
    static QString defaultPath();

    QString path() const { return m_sPath; }

    // Records a play (moves a known title-and-address pair to the top, else adds it and drops what is
    // beyond MAX_RECENT). Fails with a message naming the file when it cannot be written.
    Result<void> AddToHistory(const QString& Title, const QString& URL, int MAX_RECENT);
    // Entries 0 .. Count-1 that the file holds, newest first, addresses restored. Never fails: an
    // unreadable or damaged file gives an empty list.
    QVector<HistoryEntry> entries() const;
    // Erases the whole section, stale keys beyond "Count" included. Fails like AddToHistory.
    Result<void> clear();

    // After AddToHistory or clear: what to tell the user when they moved a damaged file aside, else "".
    QString setAsideNotice() const { return m_sSetAsideNotice; }

private:
    // One entry as the file holds it: the address still in its stored form.
    struct StoredEntry {
        QString sTitle;
        QString sUrl;
    };
    QVector<StoredEntry> storedEntries(const IniFile& ini) const;
    QVector<int> listedIndices(const IniFile& ini) const;
    void writeEntries(IniFile& ini, const QVector<StoredEntry>& list, qsizetype nCount) const;

    QString m_sPath;
    QString m_sSetAsideNotice;
};

} // namespace zelto
