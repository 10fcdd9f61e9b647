#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace zelto {

// A small INI file ("[Section]" lines, then "key=value" lines) read whole when constructed and
// written back whole, through a temporary file and a rename, at every change: a crash never leaves
// half a file and nothing waits in memory for a save. Section and key names match without regard
// to letter case; lines it does not understand are kept as they are. Text is UTF-8 (a UTF-16 file
// with a byte-order mark is read too), of any size and with values of any length. A missing file
// reads as empty; so does a damaged one (not text, or not readable). A key line that is not UTF-8
// (or, in a UTF-16 file, holds half a surrogate pair) is left out and reported by isUndecodable();
// every other line reads as usual, and reads the same from the file written back. A file that was not
// clean UTF-8 is moved aside to "<name>.damaged" (or the first free "<name>.damaged.N") before the
// first write replaces it, so nothing of it is lost; setAsideNotice() then says so.
class IniFile {
public:
    explicit IniFile(const QString& sPath);

    QString path() const { return m_sPath; }
    bool wasDamaged() const { return m_bDamaged; }
    // Once a damaged file has been moved aside: the message naming both files, else "".
    QString setAsideNotice() const { return m_sSetAsideNotice; }

    bool contains(const QString& sSection, const QString& sKey) const;
    // The key had a line that was not valid text; it reads as absent.
    bool isUndecodable(const QString& sSection, const QString& sKey) const;
    // "" when absent.
    QString value(const QString& sSection, const QString& sKey) const;
    // The names of the keys in a section, in file order.
    QStringList keys(const QString& sSection) const;

    // Both throw StoreError naming the file when it cannot be written; the file is then unchanged.
    // PlayHistory turns that into a failed result.
    void setValue(const QString& sSection, const QString& sKey, const QString& sValue);
    void removeSection(const QString& sSection);

    // Changes between these two reach the file as one rewrite at commitBatch(), so an operation that
    // moves many keys costs one write instead of one per key; the file never shows half of it.
    void beginBatch();
    void commitBatch(); // throws StoreError like setValue; the file is then unchanged

    // A value as a line can hold it: line breaks become blanks.
    static QString storable(const QString& sValue);

private:
    // A line as written, with the name it carries already folded for matching.
    struct Line {
        QString sText;
        QByteArray utf8; // sText + "\n", encoded once: the file is written whole at every change
        enum class Kind { Other, Header, Key } eKind = Kind::Other;
        QString sName; // section or key name in lower case
    };
    // The lines of the first section of a name: its header and the index after its last line.
    struct Span {
        int nHeader = -1;
        int nEnd = -1;
    };
    // Where each section and key is, so that a lookup does not walk the file.
    struct Index {
        QHash<QString, Span> sections; // by lower-case name
        QHash<QString, int> keys;      // by lowerKey(): the first line of that key in its section
    };

    void load();
    void addDecodedLines(QStringList lines);
    void loadUtf8Lines(const QByteArray& bytes);
    void addLine(const Line& line, bool bClean, QString& sSection);
    void save();
    void setAsideDamagedFile();
    QString freeAsidePath() const;
    static Line parse(const QString& sText);
    static QString lowerKey(const QString& sLowerSection, const QString& sLowerKey);
    const Index& index() const;
    Span firstSection(const QString& sSection) const;            // nHeader -1 when none
    int sectionHeader(const QString& sSection, int nFrom) const; // line index, -1 when none
    int sectionEnd(int nHeader) const;                           // index after its last line
    int keyLine(const QString& sSection, const QString& sKey) const;
    void insertIntoSection(const QString& sSection, Span span, const Line& line);
    QVector<Line> rollbackPoint() const;
    void saveOrRollBack(const QVector<Line>& before);

    QString m_sPath;
    QVector<Line> m_lines;
    bool m_bDamaged = false;
    QString m_sSetAsideNotice;
    QSet<QString> m_undecodable; // lowerKey()
    bool m_bBatch = false;
    QVector<Line> m_batchStart;
    mutable Index m_index;
    mutable bool m_bIndexed = false;
};

} // namespace zelto
