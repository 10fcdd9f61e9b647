#pragma once

#include "settings/historyentry.h"

#include <QString>
#include <QVector>

namespace zelto {

class IniFile;

// The list of recent plays in "history.ini", section "History": "Count", "Item%d_Title", "Item%d_URL",
// newest first. The file is the only state: each operation opens it, works and lets it go, and every
// key is written at once. Passwords inside stored addresses are kept in protected form; addresses
// written in the clear by earlier versions read and replay unchanged.
class PlayHistory {
public:
    // Defaults to DataPaths::file("history.ini").
    explicit PlayHistory(const QString& sPath = defaultPath());
    static QString defaultPath();

    QString path() const { return m_sPath; }

    // Records a play (moves a known title-and-address pair to the top, else adds it and drops what is
    // beyond MAX_RECENT). Throws StoreError naming the file when it cannot be written.
    void AddToHistory(const QString& Title, const QString& URL, int MAX_RECENT);
    // Entries 0 .. Count-1, newest first, addresses restored. Never fails: an unreadable or damaged
    // file gives an empty list.
    QVector<HistoryEntry> entries() const;
    // Erases the whole section, stale keys beyond "Count" included. Throws StoreError like AddToHistory.
    void clear();

private:
    int countOf(const IniFile& ini) const;
    bool entryDecodes(const IniFile& ini, int nIndex) const;
    int closeUpUndecodable(IniFile& ini, int nCount) const;
    void copyEntry(IniFile& ini, int nFrom, int nTo) const;
    void shiftDown(IniFile& ini, int nTop) const;
    int findEntry(const IniFile& ini, int nCount, const QString& sTitle, const QString& sUrl) const;

    QString m_sPath;
};

} // namespace zelto
