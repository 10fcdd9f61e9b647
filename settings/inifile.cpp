#include "settings/inifile.h"

#include "settings/storeerror.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zelto {

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// A file with a byte-order mark other than UTF-8's is decoded whole; false when it is not text.
bool decodeWhole(const QByteArray& bytes, QStringConverter::Encoding eEncoding, QString& sText)
{
    QStringDecoder decoder(eEncoding);
    sText = decoder(bytes);
    // A NUL character marks binary data, even when the decoder found no error.
    return !decoder.hasError() && !sText.contains(QChar(0));
}

// U+FEFF before a line's text is a byte-order mark left by an editor or by files put together, not
// part of the line (a decoder drops one before the first character of what it decodes): all of them
// go, so that the line written back reads as it read, a header as a header.
QString withoutLeadingMarks(const QString& sLine)
{
    qsizetype n = 0;
    while (n < sLine.size() && sLine.at(n) == QChar(0xFEFF))
        ++n;
    return sLine.mid(n);
}

QString writeFailure(const QString& sPath, const QString& sReason)
{
    // Both texts go into one arg() call, so a "%2" inside the path is not taken for a placeholder.
    return QCoreApplication::translate("IniFile", "Файлът „%1“ не може да бъде записан: %2").arg(sPath, sReason);
}

} // namespace

IniFile::IniFile(const QString& sPath) : m_sPath(sPath)
{
    load();
}

void IniFile::load()
{
    QFile file(m_sPath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_bDamaged = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_bDamaged = true;
        return;
    }
    const std::optional<QStringConverter::Encoding> eBom = QStringConverter::encodingForData(bytes);
    if (eBom && *eBom != QStringConverter::Utf8) {
        QString sText;
        m_bDamaged = !decodeWhole(bytes, *eBom, sText);
        if (!m_bDamaged)
            addDecodedLines(sText.remove(QLatin1Char('\r')).split(QLatin1Char('\n')));
        return;
    }
    if (bytes.contains('\0')) {
        m_bDamaged = true;
        return;
    }
    loadUtf8Lines(bytes.startsWith(kUtf8Bom) ? bytes.mid(3) : bytes);
}

// A UTF-16 (or UTF-32) file's text. A half of a surrogate pair alone stands for no character: UTF-8
// has no way to write it back, so its line goes as a line of bad bytes goes in a UTF-8 file.
void IniFile::addDecodedLines(QStringList lines)
{
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    m_lines.reserve(lines.size());
    QString sSection;
    for (const QString& sLine : lines)
        addLine(parse(withoutLeadingMarks(sLine)), sLine.isValidUtf16(), sSection);
}

// Line by line, so one bad byte costs only its own line (the file is set aside whole before it is
// rewritten). A section header that is not UTF-8 is read byte for byte.
void IniFile::loadUtf8Lines(const QByteArray& bytes)
{
    QList<QByteArray> rawLines = bytes.split('\n');
    if (!rawLines.isEmpty() && rawLines.last().isEmpty())
        rawLines.removeLast();
    m_lines.reserve(rawLines.size());
    QString sSection;
    for (QByteArray raw : rawLines) {
        raw.replace("\r", "");
        QStringDecoder decoder(QStringConverter::Utf8);
        const QString sLine = decoder(raw);
        const bool bClean = !decoder.hasError();
        addLine(parse(bClean ? withoutLeadingMarks(sLine) : QString::fromLatin1(raw)), bClean, sSection);
    }
}

// A line that is not clean text marks the file damaged; a key line of it is left out and remembered
// as undecodable, a section header stays, so the keys under it stay in their own section.
void IniFile::addLine(const Line& line, bool bClean, QString& sSection)
{
    if (line.eKind == Line::Kind::Header)
        sSection = line.sName;
    if (!bClean) {
        m_bDamaged = true;
        if (line.eKind == Line::Kind::Key)
            m_undecodable.insert(lowerKey(sSection, line.sName));
        if (line.eKind != Line::Kind::Header)
            return;
    }
    m_lines.push_back(line);
}

bool IniFile::isUndecodable(const QString& sSection, const QString& sKey) const
{
    return m_undecodable.contains(lowerKey(sSection.toLower(), sKey.toLower()));
}

QString IniFile::lowerKey(const QString& sLowerSection, const QString& sLowerKey)
{
    // Lines are split at "\n", so no name read from the file holds one: section "a" with key "bc"
    // cannot collide with "ab" and "c".
    return sLowerSection + QLatin1Char('\n') + sLowerKey;
}

IniFile::Line IniFile::parse(const QString& sText)
{
    Line line{sText, (sText + QLatin1Char('\n')).toUtf8(), Line::Kind::Other, QString()};
    const QString sTrimmed = sText.trimmed();
    const int nClose = int(sTrimmed.indexOf(QLatin1Char(']')));
    // Tested before the key rule, so "[a=b]" is a header. Text after the bracket is ignored: " [
    // Main ] x" is named "main".
    if (sTrimmed.startsWith(QLatin1Char('[')) && nClose > 0) {
        line.eKind = Line::Kind::Header;
        line.sName = sTrimmed.mid(1, nClose - 1).trimmed().toLower();
        return line;
    }
    const int nEquals = int(sText.indexOf(QLatin1Char('=')));
    const QString sKey = nEquals < 0 ? QString() : sText.left(nEquals).trimmed();
    // "Volume = 5" becomes the key "volume"; "=5", a line without "=" and a comment stay Other,
    // kept but not found by lookups.
    if (!sKey.isEmpty() && !sKey.startsWith(QLatin1Char(';')) && !sKey.startsWith(QLatin1Char('#'))) {
        line.eKind = Line::Kind::Key;
        line.sName = sKey.toLower();
    }
    return line;
}

// Built in one walk and kept until an edit clears m_bIndexed. Keys above the first header belong
// to no section and are not indexed.
const IniFile::Index& IniFile::index() const
{
    if (m_bIndexed)
        return m_index;
    m_index = Index();
    QString sSection;
    bool bFirstOfItsName = false; // a later section of the same name is not looked into
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines.at(i);
        if (line.eKind == Line::Kind::Header) {
            if (bFirstOfItsName)
                m_index.sections[sSection].nEnd = i;
            sSection = line.sName;
            bFirstOfItsName = !m_index.sections.contains(sSection);
            if (bFirstOfItsName)
                m_index.sections.insert(sSection, Span{i, int(m_lines.size())});
        } else if (line.eKind == Line::Kind::Key && bFirstOfItsName) {
            const QString sKey = lowerKey(sSection, line.sName);
            // The first of two equal keys in a section wins.
            if (!m_index.keys.contains(sKey))
                m_index.keys.insert(sKey, i);
        }
    }
    m_bIndexed = true;
    return m_index;
}

IniFile::Span IniFile::firstSection(const QString& sSection) const
{
    return index().sections.value(sSection.toLower());
}

// Walks the lines instead of the index, because removeSection() calls it while erasing and also
// needs the later sections of the same name.
int IniFile::sectionHeader(const QString& sSection, int nFrom) const
{
    const QString sName = sSection.toLower();
    for (int i = nFrom; i < m_lines.size(); ++i) {
        if (m_lines.at(i).eKind == Line::Kind::Header && m_lines.at(i).sName == sName)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int nHeader) const
{
    int i = nHeader + 1;
    while (i < m_lines.size() && m_lines.at(i).eKind != Line::Kind::Header)
        ++i;
    return i;
}

int IniFile::keyLine(const QString& sSection, const QString& sKey) const
{
    return index().keys.value(lowerKey(sSection.toLower(), sKey.toLower()), -1);
}

bool IniFile::contains(const QString& sSection, const QString& sKey) const
{
    return keyLine(sSection, sKey) >= 0;
}

QString IniFile::value(const QString& sSection, const QString& sKey) const
{
    const int nLine = keyLine(sSection, sKey);
    if (nLine < 0)
        return QString();
    const QString& sLine = m_lines.at(nLine).sText;
    // Cut at the first "=" and not trimmed: "a= b=c" yields " b=c".
    return sLine.mid(sLine.indexOf(QLatin1Char('=')) + 1);
}

// Names keep the letter case of the file. A key written twice is listed twice, although value()
// reads only its first line.
QStringList IniFile::keys(const QString& sSection) const
{
    QStringList names;
    const Span span = firstSection(sSection);
    for (int i = span.nHeader + 1; span.nHeader >= 0 && i < span.nEnd; ++i) {
        const QString& sLine = m_lines.at(i).sText;
        if (m_lines.at(i).eKind == Line::Kind::Key)
            names << sLine.left(sLine.indexOf(QLatin1Char('='))).trimmed();
    }
    return names;
}

QString IniFile::storable(const QString& sValue)
{
    QString sResult = sValue;
    // A break left in the value would split it into two lines at the next load. "\r\n" becomes two
    // blanks.
    return sResult.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void IniFile::setValue(const QString& sSection, const QString& sKey, const QString& sValue)
{
    const Line line = parse(sKey + QLatin1Char('=') + storable(sValue));
    const int nLine = keyLine(sSection, sKey);
    // A damaged file is rewritten even for an equal value, since that write is what moves the old
    // one aside.
    if (nLine >= 0 && m_lines.at(nLine).sText == line.sText && !m_bDamaged)
        return; // the file already says so
    const QVector<Line> before = rollbackPoint();
    if (nLine >= 0) {
        // The line keeps its place and its name, so the index stays valid.
        m_lines[nLine] = line;
    } else if (const Span span = firstSection(sSection); span.nHeader >= 0) {
        insertIntoSection(sSection, span, line);
    } else {
        m_lines << parse(QLatin1Char('[') + sSection + QLatin1Char(']')) << line;
        m_bIndexed = false;
    }
    saveOrRollBack(before);
}

void IniFile::insertIntoSection(const QString& sSection, Span span, const Line& line)
{
    int nAt = span.nEnd;
    while (nAt > span.nHeader + 1 && m_lines.at(nAt - 1).sText.trimmed().isEmpty())
        --nAt; // after the section's last key, not after the blank line that ends it
    const bool bLastInFile = span.nEnd == m_lines.size();
    m_lines.insert(nAt, line);
    if (!bLastInFile) {
        m_bIndexed = false; // the lines of the sections after it have moved
        return;
    }
    // Only blank lines moved: a list that grows key by key costs no new index.
    const QString sName = sSection.toLower();
    m_index.sections[sName].nEnd = span.nEnd + 1;
    m_index.keys.insert(lowerKey(sName, line.sName), nAt);
}

// Removes every section of that name, not just the first one that lookups see; otherwise a later
// duplicate would come into view. The file is written even when none was found.
void IniFile::removeSection(const QString& sSection)
{
    const QVector<Line> before = rollbackPoint();
    for (int nHeader = sectionHeader(sSection, 0); nHeader >= 0; nHeader = sectionHeader(sSection, nHeader))
        m_lines.erase(m_lines.begin() + nHeader, m_lines.begin() + sectionEnd(nHeader));
    m_bIndexed = false;
    saveOrRollBack(before);
}

// Inside a batch the start of the batch is the point to go back to: no copy per change.
QVector<IniFile::Line> IniFile::rollbackPoint() const
{
    return m_bBatch ? QVector<Line>() : m_lines;
}

void IniFile::beginBatch()
{
    // Batches do not nest: a second begin keeps the first starting point, and the first commit
    // ends the batch.
    if (m_bBatch)
        return;
    m_bBatch = true;
    m_batchStart = m_lines;
}

void IniFile::commitBatch()
{
    if (!m_bBatch)
        return;
    // Cleared before the save, because saveOrRollBack() writes nothing while a batch is open.
    m_bBatch = false;
    saveOrRollBack(m_batchStart);
    m_batchStart.clear();
}

void IniFile::saveOrRollBack(const QVector<Line>& before)
{
    if (m_bBatch)
        return;
    try {
        save();
    } catch (...) {
        // Memory goes back to the state before the edit, so it does not show a change the caller
        // is told has failed. The index may describe the dropped lines and is rebuilt.
        m_lines = before;
        m_bIndexed = false;
        throw;
    }
}

// A copy set aside earlier is never replaced: each damaged file keeps a name of its own.
QString IniFile::freeAsidePath() const
{
    const QString sFirst = m_sPath + QStringLiteral(".damaged");
    QString sAside = sFirst;
    // Counting starts at 2, as the first copy has no number: "a.ini.damaged", "a.ini.damaged.2",
    // "a.ini.damaged.3".
    for (int n = 2; QFileInfo::exists(sAside); ++n)
        sAside = sFirst + QLatin1Char('.') + QString::number(n);
    return sAside;
}

void IniFile::setAsideDamagedFile()
{
    if (!QFileInfo::exists(m_sPath))
        return;
    const QString sAside = freeAsidePath();
    if (!QFile::rename(m_sPath, sAside))
        throw StoreError(writeFailure(m_sPath,
            QCoreApplication::translate("IniFile", "повреденият файл не може да бъде преместен в „%1“").arg(sAside)));
    m_sSetAsideNotice =
        QCoreApplication::translate("IniFile", "Файлът „%1“ е повреден и е преместен в „%2“.").arg(m_sPath, sAside);
}

// The new text is complete on disk before a damaged file is moved out of its way.
void IniFile::save()
{
    // Made beside the target, since a rename cannot cross file systems. If a step before the
    // rename throws, the destructor deletes it.
    QTemporaryFile temp(m_sPath + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw StoreError(writeFailure(m_sPath, temp.errorString()));
    QByteArray text;
    for (const Line& line : m_lines)
        text += line.utf8;
    // The flush brings out errors, such as a full disk, that buffering would hide from write().
    if (temp.write(text) != text.size() || !temp.flush())
        throw StoreError(writeFailure(m_sPath, temp.errorString()));
    temp.close();
    if (m_bDamaged) {
        setAsideDamagedFile();
        m_bDamaged = false;
    }
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(m_sPath);
    // std::rename replaces an existing target in one step, whereas QFile::rename would refuse it.
    if (std::rename(from.constData(), to.constData()) != 0)
        throw StoreError(writeFailure(m_sPath, QString::fromLocal8Bit(std::strerror(errno))));
    temp.setAutoRemove(false);
}

} // namespace zelto
