#include "settings/inifile.h"

#include "settings/storeerror.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zelto {

namespace {

constexpr qint64 kMaxFileSize = 1024 * 1024; // a history of 200 long addresses is far below this

// A file with a byte-order mark other than UTF-8's is decoded whole; false when it is not text.
bool decodeWhole(const QByteArray& bytes, QStringConverter::Encoding eEncoding, QString& sText)
{
    QStringDecoder decoder(eEncoding);
    sText = decoder(bytes);
    return !decoder.hasError() && !sText.contains(QChar(0));
}

QString writeFailure(const QString& sPath, const QString& sReason)
{
    return QStringLiteral("Файлът „%1“ не може да бъде записан: %2").arg(sPath, sReason);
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
    if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly)) {
        m_bDamaged = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    const std::optional<QStringConverter::Encoding> eBom = QStringConverter::encodingForData(bytes);
    if (eBom && *eBom != QStringConverter::Utf8) {
        QString sText;
        m_bDamaged = !decodeWhole(bytes, *eBom, sText);
        if (!m_bDamaged)
            addLines(sText.remove(QLatin1Char('\r')).split(QLatin1Char('\n')));
        return;
    }
    if (bytes.contains('\0')) {
        m_bDamaged = true;
        return;
    }
    loadUtf8Lines(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
}

void IniFile::addLines(QStringList lines)
{
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    m_lines.reserve(lines.size());
    for (const QString& sLine : lines)
        m_lines.push_back(parse(sLine));
}

// Line by line, so one bad byte costs only its own line: a key line that is not UTF-8 is left out
// and remembered as undecodable (the file is set aside whole before it is rewritten). A section
// header that is not UTF-8 stays, read byte for byte, so the keys under it stay in their own section.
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
        const Line line = parse(bClean ? sLine : QString::fromLatin1(raw));
        if (line.eKind == Line::Kind::Header)
            sSection = line.sName;
        if (!bClean) {
            m_bDamaged = true;
            if (line.eKind == Line::Kind::Key)
                m_undecodable.insert(sSection + QLatin1Char('\n') + line.sName);
            if (line.eKind != Line::Kind::Header)
                continue;
        }
        m_lines.push_back(line);
    }
}

bool IniFile::isUndecodable(const QString& sSection, const QString& sKey) const
{
    return m_undecodable.contains(sSection.toLower() + QLatin1Char('\n') + sKey.toLower());
}

IniFile::Line IniFile::parse(const QString& sText)
{
    Line line{ sText, (sText + QLatin1Char('\n')).toUtf8(), Line::Kind::Other, QString() };
    const QString sTrimmed = sText.trimmed();
    const int nClose = int(sTrimmed.indexOf(QLatin1Char(']')));
    if (sTrimmed.startsWith(QLatin1Char('[')) && nClose > 0) {
        line.eKind = Line::Kind::Header;
        line.sName = sTrimmed.mid(1, nClose - 1).trimmed().toLower();
        return line;
    }
    const int nEquals = int(sText.indexOf(QLatin1Char('=')));
    const QString sKey = nEquals < 0 ? QString() : sText.left(nEquals).trimmed();
    if (!sKey.isEmpty() && !sKey.startsWith(QLatin1Char(';')) && !sKey.startsWith(QLatin1Char('#'))) {
        line.eKind = Line::Kind::Key;
        line.sName = sKey.toLower();
    }
    return line;
}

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
    const int nHeader = sectionHeader(sSection, 0);
    if (nHeader < 0)
        return -1;
    const int nEnd = sectionEnd(nHeader);
    const QString sName = sKey.toLower();
    for (int i = nHeader + 1; i < nEnd; ++i) {
        if (m_lines.at(i).eKind == Line::Kind::Key && m_lines.at(i).sName == sName)
            return i;
    }
    return -1;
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
    return sLine.mid(sLine.indexOf(QLatin1Char('=')) + 1).left(kMaxValueLength);
}

QStringList IniFile::keys(const QString& sSection) const
{
    QStringList names;
    const int nHeader = sectionHeader(sSection, 0);
    if (nHeader < 0)
        return names;
    const int nEnd = sectionEnd(nHeader);
    for (int i = nHeader + 1; i < nEnd; ++i) {
        const QString& sLine = m_lines.at(i).sText;
        if (m_lines.at(i).eKind == Line::Kind::Key)
            names << sLine.left(sLine.indexOf(QLatin1Char('='))).trimmed();
    }
    return names;
}

QString IniFile::storable(const QString& sValue)
{
    QString sResult = sValue;
    return sResult.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void IniFile::setValue(const QString& sSection, const QString& sKey, const QString& sValue)
{
    const Line line = parse(sKey + QLatin1Char('=') + storable(sValue));
    const int nLine = keyLine(sSection, sKey);
    if (nLine >= 0 && m_lines.at(nLine).sText == line.sText && !m_bDamaged)
        return; // the file already says so
    const QVector<Line> before = m_lines;
    if (nLine >= 0) {
        m_lines[nLine] = line;
    } else if (const int nHeader = sectionHeader(sSection, 0); nHeader >= 0) {
        int nAt = sectionEnd(nHeader);
        while (nAt > nHeader + 1 && m_lines.at(nAt - 1).sText.trimmed().isEmpty())
            --nAt; // after the section's last key, not after the blank line that ends it
        m_lines.insert(nAt, line);
    } else {
        m_lines << parse(QLatin1Char('[') + sSection + QLatin1Char(']')) << line;
    }
    saveOrRollBack(before);
}

void IniFile::removeSection(const QString& sSection)
{
    const QVector<Line> before = m_lines;
    for (int nHeader = sectionHeader(sSection, 0); nHeader >= 0; nHeader = sectionHeader(sSection, nHeader))
        m_lines.erase(m_lines.begin() + nHeader, m_lines.begin() + sectionEnd(nHeader));
    saveOrRollBack(before);
}

void IniFile::beginBatch()
{
    if (m_bBatch)
        return;
    m_bBatch = true;
    m_batchStart = m_lines;
}

void IniFile::commitBatch()
{
    if (!m_bBatch)
        return;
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
        m_lines = before;
        throw;
    }
}

void IniFile::setAsideDamagedFile()
{
    const QString sAside = m_sPath + QStringLiteral(".damaged");
    QFile::remove(sAside);
    if (QFile::exists(m_sPath) && !QFile::rename(m_sPath, sAside))
        throw StoreError(writeFailure(m_sPath, QStringLiteral("повреденият файл не може да бъде преместен в „%1“").arg(sAside)));
}

void IniFile::save()
{
    if (m_bDamaged) {
        setAsideDamagedFile();
        m_bDamaged = false;
    }
    QTemporaryFile temp(m_sPath + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw StoreError(writeFailure(m_sPath, temp.errorString()));
    QByteArray text;
    for (const Line& line : m_lines)
        text += line.utf8;
    if (temp.write(text) != text.size() || !temp.flush())
        throw StoreError(writeFailure(m_sPath, temp.errorString()));
    temp.close();
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(m_sPath);
    if (std::rename(from.constData(), to.constData()) != 0)
        throw StoreError(writeFailure(m_sPath, QString::fromLocal8Bit(std::strerror(errno))));
    temp.setAutoRemove(false);
}

} // namespace zelto
