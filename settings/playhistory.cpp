#include "settings/playhistory.h"

#include "settings/datapaths.h"
#include "settings/hotkeytext.h"
#include "settings/inifile.h"
#include "settings/urluserinfo.h"

#include <QRegularExpression>

#include <algorithm>

namespace zelto {

namespace {

const QString kSection = QStringLiteral("History");
const QString kCount = QStringLiteral("Count");

QString titleKey(int i) { return QStringLiteral("Item%1_Title").arg(i); }
QString urlKey(int i) { return QStringLiteral("Item%1_URL").arg(i); }

// The highest entry index that has a key in the file, or -1.
int highestStoredIndex(const IniFile& ini)
{
    static const QRegularExpression s_entryKey(QStringLiteral("^Item(\\d+)_(Title|URL)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    int nHighest = -1;
    for (const QString& sKey : ini.keys(kSection)) {
        const QRegularExpressionMatch match = s_entryKey.match(sKey);
        bool bOk = false;
        const int nIndex = match.hasMatch() ? match.captured(1).toInt(&bOk) : -1;
        if (bOk)
            nHighest = std::max(nHighest, nIndex);
    }
    return nHighest;
}

QString storedForm(const QString& sUrl) { return UrlUserInfo(sUrl).withProtectedPassword(); }
QString playableForm(const QString& sStored) { return UrlUserInfo(sStored).withRevealedPassword(); }

} // namespace

PlayHistory::PlayHistory(const QString& sPath) : m_sPath(sPath) {}

QString PlayHistory::defaultPath()
{
    return DataPaths::file(QStringLiteral("history.ini"));
}

// "Count" as the list's length: not a whole number reads as 0; a whole number beyond the keys actually
// present (a damaged file, a count too large for any list) or below 0 reads as the entries present.
int PlayHistory::countOf(const IniFile& ini) const
{
    static const QRegularExpression s_wholeNumber(QStringLiteral("^[+-]?\\d+$"));
    const int nPresent = highestStoredIndex(ini) + 1;
    const QString sCount = ini.value(kSection, kCount).trimmed();
    if (ini.isUndecodable(kSection, kCount))
        return nPresent;
    if (!s_wholeNumber.match(sCount).hasMatch())
        return 0;
    bool bOk = false;
    const qlonglong nCount = sCount.toLongLong(&bOk);
    return bOk && nCount >= 0 && nCount <= nPresent ? int(nCount) : nPresent;
}

bool PlayHistory::entryDecodes(const IniFile& ini, int nIndex) const
{
    return !ini.isUndecodable(kSection, titleKey(nIndex)) && !ini.isUndecodable(kSection, urlKey(nIndex));
}

// Entries of which a line was not valid text are left out and the rest close up, so nothing half
// read is ever written back (the whole file stays in its ".damaged" copy).
int PlayHistory::closeUpUndecodable(IniFile& ini, int nCount) const
{
    if (!ini.wasDamaged())
        return nCount;
    int nKept = 0;
    for (int i = 0; i < nCount; ++i) {
        if (!entryDecodes(ini, i))
            continue;
        if (nKept != i)
            copyEntry(ini, i, nKept);
        ++nKept;
    }
    if (nKept != nCount)
        ini.setValue(kSection, kCount, QString::number(nKept));
    return nKept;
}

void PlayHistory::copyEntry(IniFile& ini, int nFrom, int nTo) const
{
    ini.setValue(kSection, titleKey(nTo), ini.value(kSection, titleKey(nFrom)));
    ini.setValue(kSection, urlKey(nTo), ini.value(kSection, urlKey(nFrom)));
}

void PlayHistory::shiftDown(IniFile& ini, int nTop) const
{
    for (int j = nTop; j >= 1; --j)
        copyEntry(ini, j - 1, j);
}

int PlayHistory::findEntry(const IniFile& ini, int nCount, const QString& sTitle, const QString& sUrl) const
{
    for (int i = 0; i < nCount; ++i) {
        if (removeHotkeyMarkers(ini.value(kSection, titleKey(i))) == sTitle
            && playableForm(ini.value(kSection, urlKey(i))) == sUrl)
            return i;
    }
    return -1;
}

void PlayHistory::AddToHistory(const QString& Title, const QString& URL, int MAX_RECENT)
{
    // Compared in the form a line of the file can hold, so a title with a line break still matches itself.
    const QString sTitle = IniFile::storable(removeHotkeyMarkers(Title));
    const QString sUrl = IniFile::storable(URL);
    IniFile ini(m_sPath);
    ini.beginBatch();
    const int nCount = closeUpUndecodable(ini, countOf(ini));
    const int nMatch = findEntry(ini, nCount, sTitle, sUrl);
    if (nMatch >= 0) {
        shiftDown(ini, nMatch);
        ini.setValue(kSection, titleKey(0), sTitle);
        ini.setValue(kSection, urlKey(0), storedForm(sUrl));
        ini.commitBatch();
        return;
    }
    const int nLast = nCount >= MAX_RECENT ? MAX_RECENT - 1 : nCount;
    shiftDown(ini, nLast);
    ini.setValue(kSection, titleKey(0), sTitle);
    ini.setValue(kSection, urlKey(0), storedForm(sUrl));
    ini.setValue(kSection, kCount, QString::number(nLast + 1));
    ini.commitBatch();
}

QVector<HistoryEntry> PlayHistory::entries() const
{
    const IniFile ini(m_sPath);
    const int nCount = countOf(ini);
    QVector<HistoryEntry> list;
    list.reserve(nCount);
    for (int i = 0; i < nCount; ++i) {
        if (!entryDecodes(ini, i))
            continue;
        const QString sStored = ini.value(kSection, urlKey(i));
        list.push_back({ ini.value(kSection, titleKey(i)), playableForm(sStored), UrlUserInfo(sStored).masked() });
    }
    return list;
}

void PlayHistory::clear()
{
    IniFile ini(m_sPath);
    ini.removeSection(kSection);
}

} // namespace zelto
