#include "settings/inifile.h"
#include "settings/passwordprotector.h"
#include "settings/playhistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/settings/caseindex.h"
#include "tests/support/succeeded.h"
#include <gtest/gtest.h>

#include <vector>

using zelto::HistoryEntry;
using zelto::IniFile;
using zelto::PasswordProtector;
using zelto::PlayHistory;

namespace {

class History : public testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("history.ini")); }
    QString key(const QString& sKey) const { return IniFile(path()).value(QStringLiteral("History"), sKey); }
    bool hasKey(const QString& sKey) const { return IniFile(path()).contains(QStringLiteral("History"), sKey); }
    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList titles() const
    {
        QStringList list;
        for (const HistoryEntry& entry : PlayHistory(path()).entries())
            list << entry.Title;
        return list;
    }
    void play(int nFrom, int nTo, int nLimit) const
    {
        for (int i = nFrom; i <= nTo; ++i)
            ASSERT_TRUE(Succeeded(PlayHistory(path()).AddToHistory(
                QStringLiteral("Cam%1").arg(i), QStringLiteral("rtsp://h/%1").arg(i), nLimit)));
    }

    QTemporaryDir m_dir;
};

struct Play {
    const char* title;
    const char* url;
    int nLimit;
};

struct SequenceCase {
    const char* name;
    std::vector<Play> plays;
    std::vector<const char*> titles; // newest first, as the menu lists them
    int nCount;
};

void PrintTo(const SequenceCase& c, std::ostream* pOut)
{
    printLabel(c.name, pOut);
}

const SequenceCase kSequences[] = {
    {"first play", {{"Cam", "rtsp://h/1", 20}}, {"Cam"}, 1},
    {"repeat moves to top, older entries keep their places",
        {{"A", "rtsp://a", 20}, {"B", "rtsp://b", 20}, {"C", "rtsp://c", 20}, {"D", "rtsp://d", 20},
            {"B", "rtsp://b", 20}},
        {"B", "D", "C", "A"}, 4},
    {"full list drops the oldest",
        {{"A", "rtsp://a", 3}, {"B", "rtsp://b", 3}, {"C", "rtsp://c", 3}, {"D", "rtsp://d", 3}}, {"D", "C", "B"}, 3},
    {"limit 1 keeps only the newest", {{"A", "rtsp://a", 1}, {"B", "rtsp://b", 1}}, {"B"}, 1},
    {"same address under another title is another entry", {{"A", "rtsp://x", 20}, {"B", "rtsp://x", 20}}, {"B", "A"},
        2},
    {"same title with another address is another entry", {{"A", "rtsp://x", 20}, {"A", "rtsp://y", 20}}, {"A", "A"}, 2},
    {"addresses compare case-sensitively", {{"A", "rtsp://x", 20}, {"A", "RTSP://x", 20}}, {"A", "A"}, 2},
    {"hotkey markers: a lone & is dropped, && leaves one; the title as the menu gives it back matches",
        {{"A&B", "rtsp://1", 20}, {"C&&D", "rtsp://2", 20}, {"AB", "rtsp://1", 20}, {"x&", "rtsp://3", 20}},
        {"x", "AB", "C&D"}, 3},
    {"Cyrillic titles", {{"Камера Вход", "rtsp://a", 20}, {"Двор", "rtsp://b", 20}, {"Камера Вход", "rtsp://a", 20}},
        {"Камера Вход", "Двор"}, 2},
    {"limit 0 writes an entry that no count shows", {{"A", "rtsp://a", 0}}, {}, 0},
};

class HistorySequence : public History, public testing::WithParamInterface<SequenceCase> { };

TEST_P(HistorySequence, ListsNewestFirstWithoutRepeats)
{
    for (const Play& p : GetParam().plays)
        ASSERT_TRUE(Succeeded(
            PlayHistory(path()).AddToHistory(QString::fromUtf8(p.title), QString::fromUtf8(p.url), p.nLimit)));
    QStringList expected;
    for (const char* title : GetParam().titles)
        expected << QString::fromUtf8(title);
    EXPECT_EQ(titles(), expected);
    EXPECT_EQ(key(QStringLiteral("Count")), QString::number(GetParam().nCount));
}

INSTANTIATE_TEST_SUITE_P(Plays, HistorySequence, testing::ValuesIn(kSequences), caseIndex);

TEST_F(History, NoFileMeansEmptyListAndFirstPlayCreatesIt)
{
    EXPECT_TRUE(PlayHistory(path()).entries().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
    ASSERT_TRUE(Succeeded(PlayHistory(path()).AddToHistory(QStringLiteral("Cam"), QStringLiteral("rtsp://h/1"), 20)));
    EXPECT_EQ(fileBytes(), QByteArray("[History]\nItem0_Title=Cam\nItem0_URL=rtsp://h/1\nCount=1\n"));
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1) << "no temporary file left";
}

TEST_F(History, LoweredLimitAppliesAtNextNewPlayAndStaleKeysStayUntilCleared)
{
    play(0, 19, 20);
    ASSERT_TRUE(Succeeded(PlayHistory(path()).AddToHistory(QStringLiteral("Cam5"), QStringLiteral("rtsp://h/5"), 5)));
    EXPECT_EQ(titles().size(), 20) << "replaying a listed entry does not shorten the list";
    EXPECT_EQ(titles().first(), QStringLiteral("Cam5"));

    ASSERT_TRUE(Succeeded(PlayHistory(path()).AddToHistory(QStringLiteral("New"), QStringLiteral("rtsp://new"), 5)));
    EXPECT_EQ(titles(), (QStringList{"New", "Cam5", "Cam19", "Cam18", "Cam17"}));
    EXPECT_EQ(key(QStringLiteral("Count")), QStringLiteral("5"));
    EXPECT_TRUE(hasKey(QStringLiteral("Item19_URL"))) << "stale keys beyond Count stay in the file";

    QFile other(path());
    ASSERT_TRUE(other.open(QIODevice::Append));
    other.write("[Other]\nkeep=1\n");
    other.close();
    ASSERT_TRUE(Succeeded(PlayHistory(path()).clear()));
    EXPECT_TRUE(PlayHistory(path()).entries().isEmpty());
    EXPECT_TRUE(IniFile(path()).keys(QStringLiteral("History")).isEmpty());
    EXPECT_EQ(IniFile(path()).value(QStringLiteral("Other"), QStringLiteral("keep")), QStringLiteral("1"));
}

TEST_F(History, PasswordNeverPlainInFileAndReplayGivesFullAddress)
{
    const QString sUrl = QStringLiteral("rtsp://admin:Tajna-Parola@127.0.0.1:8554/cam");
    ASSERT_TRUE(Succeeded(PlayHistory(path()).AddToHistory(QStringLiteral("Вход"), sUrl, 20)));
    ASSERT_TRUE(
        Succeeded(PlayHistory(path()).AddToHistory(QStringLiteral("Other"), QStringLiteral("rtsp://127.0.0.1/x"), 20)));
    ASSERT_TRUE(Succeeded(PlayHistory(path()).AddToHistory(QStringLiteral("Вход"), sUrl, 20)));

    EXPECT_FALSE(fileBytes().contains("Tajna-Parola"));
    EXPECT_TRUE(fileBytes().contains("Вход")) << "titles are UTF-8 text";
    const QVector<HistoryEntry> list = PlayHistory(path()).entries();
    ASSERT_EQ(list.size(), 2) << "the protected entry is recognised on replay";
    EXPECT_EQ(list[0].URL, sUrl);
    EXPECT_EQ(list[0].Hint, QStringLiteral("rtsp://admin:***@127.0.0.1:8554/cam"));
    EXPECT_EQ(list[1].Hint, QStringLiteral("rtsp://127.0.0.1/x"));

    PasswordProtector::resetKeyCache();
    QTemporaryDir otherUser;
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(otherUser.path()));
    EXPECT_EQ(PlayHistory(path()).entries()[0].URL, QStringLiteral("rtsp://admin:@127.0.0.1:8554/cam"))
        << "another user's entry plays without its password, which brings up the credentials prompt";
    qputenv("XDG_CONFIG_HOME", before);
    PasswordProtector::resetKeyCache();
}

TEST_F(History, PlainFileWrittenEarlierStillReplays)
{
    writeFile("\xEF\xBB\xBF[history]\r\ncount=2\r\nItem0_Title=Двор\r\nItem0_URL=rtsp://u:plain@10.0.0.9/s\r\n"
              "Item1_Title=B\r\nItem1_URL=rtsp://b\r\n");
    QVector<HistoryEntry> list = PlayHistory(path()).entries();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].Title, QStringLiteral("Двор"));
    EXPECT_EQ(list[0].URL, QStringLiteral("rtsp://u:plain@10.0.0.9/s"));

    ASSERT_TRUE(Succeeded(PlayHistory(path()).AddToHistory(QStringLiteral("B"), QStringLiteral("rtsp://b"), 20)));
    list = PlayHistory(path()).entries();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].URL, QStringLiteral("rtsp://u:plain@10.0.0.9/s")) << "old entries are copied as stored";
}

TEST_F(History, LongValuesReadWhole)
{
    const QString sLong = QStringLiteral("rtsp://h/") + QString(2047 - 9, QLatin1Char('x'));
    ASSERT_TRUE(Succeeded(PlayHistory(path()).AddToHistory(QStringLiteral("long"), sLong, 20)));
    EXPECT_EQ(PlayHistory(path()).entries()[0].URL, sLong);

    IniFile(path()).setValue(QStringLiteral("History"), QStringLiteral("Item0_Title"), QString(3000, QLatin1Char('t')));
    EXPECT_EQ(PlayHistory(path()).entries()[0].Title, QString(3000, QLatin1Char('t')));
}

TEST_F(History, ALargeValidFileIsReadWholeAndKeptAsItIs)
{
    // 10 MB of text: 200 entries with addresses of 50,000 characters.
    const QByteArray tail(50000, 'x');
    QByteArray bytes = "[History]\nCount=200\n";
    for (int i = 0; i < 200; ++i)
        bytes += "Item" + QByteArray::number(i) + "_Title=" + QStringLiteral("Камера %1").arg(i).toUtf8() + "\nItem" +
            QByteArray::number(i) + "_URL=rtsp://h/" + QByteArray::number(i) + "/" + tail + "\n";
    writeFile(bytes);
    QVector<HistoryEntry> list = PlayHistory(path()).entries();
    ASSERT_EQ(list.size(), 200);
    EXPECT_EQ(list[199].URL, QString::fromLatin1("rtsp://h/199/" + tail));

    PlayHistory history(path());
    ASSERT_TRUE(Succeeded(history.AddToHistory(QStringLiteral("Ново"), QStringLiteral("rtsp://new"), 201)));
    EXPECT_EQ(history.setAsideNotice(), QString());
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".damaged")));
    list = PlayHistory(path()).entries();
    ASSERT_EQ(list.size(), 201);
    EXPECT_EQ(list[0].Title, QStringLiteral("Ново"));
    EXPECT_EQ(list[200].Title, QStringLiteral("Камера 199"));
    EXPECT_EQ(list[200].URL, QString::fromLatin1("rtsp://h/199/" + tail));
}

struct BrokenFileCase {
    const char* name;
    QByteArray bytes;
    int nEntries;
    bool bSetAside;
};

void PrintTo(const BrokenFileCase& c, std::ostream* pOut)
{
    printLabel(c.name, pOut);
}

const char kJunk[] = "\x00\xff\xfe\x01[History]\nCount=3\x00\x80\x81";

// The text as a UTF-16 file with its byte-order mark; \uXXXX escapes may stand for halves of pairs.
QByteArray Utf16File(const char16_t* sText, bool bBigEndian = false)
{
    QByteArray bytes(bBigEndian ? "\xfe\xff" : "\xff\xfe");
    for (const char16_t* p = sText; *p; ++p) {
        const char cHigh = char(*p >> 8), cLow = char(*p & 0xff);
        bytes.append(bBigEndian ? cHigh : cLow).append(bBigEndian ? cLow : cHigh);
    }
    return bytes;
}

const BrokenFileCase kBrokenFiles[] = {
    {"not text", QByteArray(kJunk, sizeof kJunk - 1), 0, true},
    {"8-bit text, not UTF-8", "[History]\nCount=1\nItem0_Title=\xca\xe0\xec\xe5\xf0\xe0\nItem0_URL=rtsp://a\n", 0,
        true},
    {"one bad byte among UTF-8 titles",
        "[History]\nCount=3\nItem0_Title=\xd0\x9a\nItem0_URL=rtsp://a\nItem1_Title=B\xff\nItem1_URL=rtsp://"
        "b\nItem2_Title=C\nItem2_URL=rtsp://c\n",
        2, true},
    {"bad byte in Count",
        "[History]\nCount=2\xff\nItem0_Title=A\nItem0_URL=rtsp://a\nItem1_Title=B\nItem1_URL=rtsp://b\n", 2, true},
    {"Count not a number", "[History]\nCount=three\nItem0_Title=A\nItem0_URL=rtsp://a\n", 0, false},
    {"negative Count", "[History]\nCount=-4\nItem0_Title=A\nItem0_URL=rtsp://a\n", 1, false},
    {"Count beyond any int",
        "[History]\nCount=2147483648\nItem0_Title=A\nItem0_URL=rtsp://a\nItem1_Title=B\nItem1_URL=rtsp://b\n", 2,
        false},
    {"Count beyond any number", "[History]\nCount=99999999999999999999999\nItem0_Title=A\nItem0_URL=rtsp://a\n", 1,
        false},
    {"Count far beyond the keys", "[History]\nCount=999999999\nItem0_Title=A\nItem0_URL=rtsp://a\n", 1, false},
    {"missing keys read as empty", "[History]\nCount=2\nItem0_Title=A\nItem1_URL=rtsp://b\n", 2, false},
    {"an index without any key is not listed", "[History]\nCount=3\nItem0_URL=rtsp://a\nItem2_URL=rtsp://c\n", 2,
        false},
    {"one far entry under the largest Count", "[History]\nCount=2147483647\nItem2147483646_URL=rtsp://x/\n", 1, false},
    {"one far entry under a negative Count", "[History]\nCount=-1\nItem99999_URL=rtsp://x/\n", 1, false},
    {"an index beyond any int", "[History]\nCount=-1\nItem0_URL=rtsp://a\nItem2147483648_URL=rtsp://x/\n", 1, false},
    {"an index with leading zeros", "[History]\nCount=2\nItem0_URL=rtsp://a\nItem01_URL=rtsp://x/\n", 1, false},
    {"UTF-16, read whole",
        Utf16File(
            u"[History]\nCount=2\nItem0_Title=Вход\nItem0_URL=rtsp://a\nItem1_Title=B\nItem1_URL=rtsp://b\n", true),
        2, false},
    {"UTF-16 with half a surrogate pair in a title",
        Utf16File(u"[History]\nCount=2\nItem0_Title=A\xd800\nItem0_URL=rtsp://a\nItem1_Title=B\nItem1_URL=rtsp://b\n"),
        1, true},
    {"UTF-16 with half a surrogate pair in a protected password",
        Utf16File(u"[History]\nCount=1\nItem0_Title=A\nItem0_URL=rtsp://u:\xdc01@a/\n"), 0, true},
    // A byte-order mark before a line is none of its text, however many there are.
    {"UTF-16 whose first line starts with U+FEFF",
        Utf16File(u"\xfeff[History]\nCount=1\nItem0_Title=A\nItem0_URL=rtsp://a\n"), 1, false},
    {"UTF-8 whose first line starts with marks",
        "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[History]\nCount=1\nItem0_Title=A\n", 1, false},
    {"UTF-8 with two marks before a later header",
        "[Other]\nk=1\n\xEF\xBB\xBF\xEF\xBB\xBF[History]\nCount=1\nItem0_Title=A\n", 1, false},
    {"no section", "Count=2\nItem0_Title=A\n", 0, false},
    {"empty file", "", 0, false},
};

class HistoryBrokenFile : public History, public testing::WithParamInterface<BrokenFileCase> { };

TEST_P(HistoryBrokenFile, ReadsWhatItCanAndLosesNothingOnNextPlay)
{
    writeFile(GetParam().bytes);
    EXPECT_EQ(PlayHistory(path()).entries().size(), GetParam().nEntries);

    PlayHistory history(path());
    ASSERT_TRUE(Succeeded(history.AddToHistory(QStringLiteral("New"), QStringLiteral("rtsp://new"), 20)));
    EXPECT_EQ(titles().first(), QStringLiteral("New"));
    EXPECT_EQ(titles().size(), GetParam().nEntries + 1);
    EXPECT_EQ(key(QStringLiteral("Count")), QString::number(GetParam().nEntries + 1));
    const QString sAside = path() + QStringLiteral(".damaged");
    QFile aside(sAside);
    EXPECT_EQ(aside.exists(), GetParam().bSetAside);
    if (GetParam().bSetAside) {
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), GetParam().bytes) << "a file that is not text is set aside, not overwritten";
        EXPECT_TRUE(history.setAsideNotice().contains(QStringLiteral("„%1“").arg(path())))
            << qPrintable(history.setAsideNotice());
        EXPECT_TRUE(history.setAsideNotice().contains(QStringLiteral("„%1“").arg(sAside)))
            << qPrintable(history.setAsideNotice());
    } else {
        EXPECT_EQ(history.setAsideNotice(), QString());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HistoryBrokenFile, testing::ValuesIn(kBrokenFiles), caseIndex);

TEST_F(History, OneBadByteCostsOnlyItsOwnEntry)
{
    const QByteArray bytes = QStringLiteral("[History]\nCount=3\nItem0_Title=Камера\nItem0_URL=rtsp://a\n"
                                            "Item1_Title=Двор")
                                 .toUtf8() +
        "\xff\nItem1_URL=rtsp://b\n" + QStringLiteral("Item2_Title=Кухня\nItem2_URL=rtsp://c\n").toUtf8();
    writeFile(bytes);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Камера"), QStringLiteral("Кухня")}));

    ASSERT_TRUE(Succeeded(PlayHistory(path()).AddToHistory(QStringLiteral("Ново"), QStringLiteral("rtsp://new"), 20)));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Ново"), QStringLiteral("Камера"), QStringLiteral("Кухня")}));
    EXPECT_EQ(PlayHistory(path()).entries().at(2).URL, QStringLiteral("rtsp://c"));
    EXPECT_FALSE(fileBytes().contains("rtsp://b")) << "an entry half read is not written back";
    QFile aside(path() + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), bytes);
}

TEST_F(History, ASecondDamagedFileDoesNotReplaceTheFirstOnesCopy)
{
    const QByteArray first("[History]\nCount=1\nItem0_Title=\xff\nItem0_URL=rtsp://a\n");
    const QByteArray second("[History]\nCount=1\nItem0_Title=\xfe\nItem0_URL=rtsp://b\n");
    writeFile(first);
    ASSERT_TRUE(Succeeded(PlayHistory(path()).clear()));
    writeFile(second);
    PlayHistory history(path());
    ASSERT_TRUE(Succeeded(history.AddToHistory(QStringLiteral("New"), QStringLiteral("rtsp://new"), 20)));
    QFile firstCopy(path() + QStringLiteral(".damaged"));
    QFile secondCopy(path() + QStringLiteral(".damaged.2"));
    ASSERT_TRUE(firstCopy.open(QIODevice::ReadOnly));
    ASSERT_TRUE(secondCopy.open(QIODevice::ReadOnly));
    EXPECT_EQ(firstCopy.readAll(), first);
    EXPECT_EQ(secondCopy.readAll(), second);
    EXPECT_TRUE(history.setAsideNotice().contains(secondCopy.fileName()));
}

TEST_F(History, OnlyTheFirstHistorySectionCountsAndOtherSectionsStayIntact)
{
    writeFile(
        "[History]\nCount=1\nItem0_Title=A\nItem0_URL=rtsp://a\n\n[Other]\nkeep=1\n[history]\nItem1_Title=hidden\n");
    play(1, 2, 20);
    EXPECT_EQ(titles(), (QStringList{"Cam2", "Cam1", "A"}));
    EXPECT_EQ(IniFile(path()).value(QStringLiteral("Other"), QStringLiteral("keep")), QStringLiteral("1"));
    EXPECT_EQ(fileBytes(),
        QByteArray("[History]\nCount=3\nItem0_Title=Cam2\nItem0_URL=rtsp://h/2\nItem1_Title=Cam1\n"
                   "Item1_URL=rtsp://h/1\nItem2_Title=A\nItem2_URL=rtsp://a\n\n[Other]\nkeep=1\n"
                   "[history]\nItem1_Title=hidden\n"));
}

TEST_F(History, ACountTooLargeForAnyListNeverOverwritesTheNewestEntry)
{
    writeFile("[History]\nCount=2147483648\nItem0_Title=A\nItem0_URL=rtsp://a\nItem1_Title=B\nItem1_URL=rtsp://b\n");
    ASSERT_TRUE(Succeeded(PlayHistory(path()).AddToHistory(QStringLiteral("C"), QStringLiteral("rtsp://c"), 20)));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(key(QStringLiteral("Count")), QStringLiteral("3"));
}

TEST_F(History, UnwritableFolderIsReportedWithTheFileName)
{
    // A folder below a plain file can be written by nobody, root included.
    writeFile("[History]\nCount=1\nItem0_Title=A\nItem0_URL=rtsp://a\n");
    const QString sBlocked = path() + QStringLiteral("/history.ini");
    const zelto::Result<void> added =
        PlayHistory(sBlocked).AddToHistory(QStringLiteral("B"), QStringLiteral("rtsp://b"), 20);
    ASSERT_FALSE(added.ok());
    EXPECT_TRUE(added.error().contains(sBlocked)) << qPrintable(added.error());
    const zelto::Result<void> cleared = PlayHistory(sBlocked).clear();
    EXPECT_FALSE(cleared.ok());
    EXPECT_TRUE(cleared.error().contains(sBlocked)) << qPrintable(cleared.error());
    EXPECT_TRUE(PlayHistory(sBlocked).entries().isEmpty());
}

} // namespace
