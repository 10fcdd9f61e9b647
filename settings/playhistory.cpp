#include "settings/playhistory.h"

#include "settings/datapaths.h"
#include "settings/hotkeytext.h"
#include "settings/inifile.h"
#include "settings/storeerror.h"
#include "settings/urluserinfo.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <limits>

namespace zelto {

namespace {

const QString kSection = QStringLiteral("History");
const QString kCount = QStringLiteral("Count");

QString titleKey(qsizetype i)
{
    return QStringLiteral("Item%1_Title").arg(i);
}
QString urlKey(qsizetype i)
{
    return QStringLiteral("Item%1_URL").arg(i);
}

// The entry index a key names, or -1: "Item<n>_Title" or "Item<n>_URL", n written as the program
// writes it (no leading zeros), so that the key read back under that index is this very key.
int entryIndexOf(const QString& sKey)
{
    static const QRegularExpression s_entryKey(
        QStringLiteral("^Item(0|[1-9]\\d*)_(Title|URL)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = s_entryKey.match(sKey);
    bool bOk = false;
    const int nIndex = match.hasMatch() ? match.captured(1).toInt(&bOk) : -1;
    return bOk ? nIndex : -1;
}

// The indices "Count" lets the list reach (those below it): none when it is not a whole number;
// every one the file holds when it is below 0, beyond any list or a line that was not text.
qint64 countReach(const IniFile& ini)
{
    static const QRegularExpression s_wholeNumber(QStringLiteral("^[+-]?\\d+$"));
    constexpr qint64 kEvery = std::numeric_limits<qint64>::max();
    if (ini.isUndecodable(kSection, kCount))
        return kEvery;
    const QString sCount = ini.value(kSection, kCount).trimmed();
    if (!s_wholeNumber.match(sCount).hasMatch())
        return 0;
    bool bOk = false;
    const qlonglong nCount = sCount.toLongLong(&bOk);
    return bOk && nCount >= 0 ? nCount : kEvery;
}

bool entryDecodes(const IniFile& ini, int nIndex)
{
    return !ini.isUndecodable(kSection, titleKey(nIndex)) && !ini.isUndecodable(kSection, urlKey(nIndex));
}

QString storedForm(const QString& sUrl)
{
    return UrlUserInfo(sUrl).withProtectedPassword();
}
QString playableForm(const QString& sStored)
{
    return UrlUserInfo(sStored).withRevealedPassword();
}

} // namespace

PlayHistory::PlayHistory(const QString& sPath) : m_sPath(sPath)
{
}

QString PlayHistory::defaultPath()
{
    return DataPaths::file(QStringLiteral("history.ini"));
}

// The indices of the entries that count, in order: only those with a key in the file, so neither a
// far index nor a huge "Count" costs more than the file itself. An entry of which a line was not
// valid text is left out, so nothing half read is ever written back (the whole file stays in its
// ".damaged" copy).
QVector<int> PlayHistory::listedIndices(const IniFile& ini) const
{
    const qint64 nReach = countReach(ini);
    QVector<int> indices;
    for (const QString& sKey : ini.keys(kSection)) {
        const int nIndex = entryIndexOf(sKey);
        if (nIndex >= 0 && nIndex < nReach && entryDecodes(ini, nIndex))
            indices.push_back(nIndex);
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

QVector<PlayHistory::StoredEntry> PlayHistory::storedEntries(const IniFile& ini) const
{
    QVector<StoredEntry> list;
    for (const int nIndex : listedIndices(ini))
        list.push_back({ini.value(kSection, titleKey(nIndex)), ini.value(kSection, urlKey(nIndex))});
    return list;
}

// The list at indices 0 .. nCount-1 (entry 0 even when nCount is below 1) and its "Count"; keys
// beyond stay as they are. A file whose entries were out of place has them closed up here.
void PlayHistory::writeEntries(IniFile& ini, const QVector<StoredEntry>& list, qsizetype nCount) const
{
    const qsizetype nWritten = std::clamp<qsizetype>(nCount, 1, list.size());
    for (qsizetype j = 0; j < nWritten; ++j) {
        ini.setValue(kSection, titleKey(j), list.at(j).sTitle);
        ini.setValue(kSection, urlKey(j), list.at(j).sUrl);
    }
    ini.setValue(kSection, kCount, QString::number(nCount));
}

Result<void> PlayHistory::AddToHistory(const QString& Title, const QString& URL, int MAX_RECENT)
{
    // Compared in the form a line of the file can hold, so a title with a line break still matches itself.
    const QString sTitle = IniFile::storable(removeHotkeyMarkers(Title));
    const QString sUrl = IniFile::storable(URL);
    IniFile ini(m_sPath);
    const auto noteSetAside = qScopeGuard([&] { m_sSetAsideNotice = ini.setAsideNotice(); });
    return asStoreResult([&] {
        ini.beginBatch();
        QVector<StoredEntry> list = storedEntries(ini);
        const auto match = std::find_if(list.begin(), list.end(), [&](const StoredEntry& entry) {
            return removeHotkeyMarkers(entry.sTitle) == sTitle && playableForm(entry.sUrl) == sUrl;
        });
        // A replay keeps the list's length; a new play adds one, up to MAX_RECENT.
        const bool bReplay = match != list.end();
        const qsizetype nCount = bReplay ? list.size() : std::min<qint64>(list.size(), qint64(MAX_RECENT) - 1) + 1;
        if (bReplay)
            list.erase(match);
        list.prepend({sTitle, storedForm(sUrl)});
        writeEntries(ini, list, nCount);
        ini.commitBatch();
    });
}

QVector<HistoryEntry> PlayHistory::entries() const
{
    QVector<HistoryEntry> list;
    for (const StoredEntry& entry : storedEntries(IniFile(m_sPath)))
        list.push_back({entry.sTitle, playableForm(entry.sUrl), UrlUserInfo(entry.sUrl).masked()});
    return list;
}

Result<void> PlayHistory::clear()
{
    IniFile ini(m_sPath);
    const auto noteSetAside = qScopeGuard([&] { m_sSetAsideNotice = ini.setAsideNotice(); });
    return asStoreResult([&] { ini.removeSection(kSection); });
}

} // namespace zelto
