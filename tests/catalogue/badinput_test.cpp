/*
 * Checks what the catalogue does with SQLite files that are damaged, read-only, or made by another
 * tool. The tests mostly prepare the file at dbPath() through raw bytes, foreign SQL or
 * permissions, then open it with DB.CONNSqlLiteDB() or openCatalogue() and compare the reported
 * error with what is left on disk. Where permissions matter, the open runs inside an EXPECT_EXIT
 * child, so the privileges given up there are not lost to the test process. Edits go through
 * QSelect, and a refused post() must keep both the stored rows and the typed text.
 */
#include "cataloguefixture.h"
#include "tests/support/succeeded.h"
#include "tests/support/unprivilegedchild.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

using zelto::TCameraQuery;
using zelto::TQueryState;

namespace {

using BadInputTest = CatalogueTest;

TEST_F(BadInputTest, AFileThatIsNotADatabaseIsReportedAndLeftAlone)
{
    // 37 bytes repeated 200 times make 7,400 bytes, more than SQLite's 100-byte header, so there
    // is a full header for it to reject.
    const QByteArray garbage = QByteArray("this is a text file, not a catalogue\n").repeated(200);
    {
        // The inner scope closes the file, which flushes QFile's buffer before the catalogue tries
        // to open the same path.
        QFile file(dbPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    EXPECT_EQ(DB.CONNSqlLiteDB().error(), QStringLiteral("file is not a database"));
    EXPECT_FALSE(DB.isOpen());
    EXPECT_EQ(storedBytes(), garbage);

    // The query sits on a connection that failed to open. The message count covers open() and
    // append() together: one message in total, not one for each call.
    TCameraQuery query(DB);
    QStringList errors;
    QObject::connect(&query, &TCameraQuery::databaseError, [&errors](const QString& m) { errors << m; });
    EXPECT_FALSE(query.open().ok());
    EXPECT_FALSE(query.append());
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(BadInputTest, AReadOnlyFolderWithoutACatalogueGivesTheDatabaseMessage)
{
    ::chmod(QFile::encodeName(m_cDir.path()).constData(), 0755);
    // Mode 0755 lets other users enter the folder but not create files in it. The body runs in a
    // child process, so its verdict comes back only through the exit code and stderr; without the
    // final exit(0) the statement would return and the death test would fail.
    EXPECT_EXIT(
        {
            becomeUnprivilegedOrLockFolder(m_cDir.path());
            const QString result = DB.CONNSqlLiteDB().error();
            std::fprintf(stderr, "result: %s\n", result.toUtf8().constData());
            CHILD_EXPECT(result == QStringLiteral("unable to open database file"));
            CHILD_EXPECT(!DB.isOpen());
            CHILD_EXPECT(!QFile::exists(dbPath()));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "result: unable to open database file");
}

// The parent process writes one camera and closes everything before the child opens the file again
// as a reader. The child must be able to read the row, be refused on post(), and still be in Edit
// state with its new text.
TEST_F(BadInputTest, AReadOnlyCatalogueReadsAndRefusesWritesWithoutLosingTheEdit)
{
    openCatalogue();
    addCamera(QStringLiteral("cam"));
    // The query is closed before the connection it runs on.
    ASSERT_TRUE(Succeeded(QSelect->close()));
    DB.close();
    shareCatalogueForReading();
    // Taken after the connection is closed and the file is shared, so the setup's own writes are
    // already in the snapshot.
    const QByteArray before = storedBytes();

    EXPECT_EXIT(
        {
            becomeCatalogueReader();
            openCatalogue();
            CHILD_EXPECT(QSelect->recordCount() == 1);
            QSelect->setFieldText(QStringLiteral("COMMENT"), QStringLiteral("edited"));
            CHILD_EXPECT(!QSelect->post().ok());
            std::fprintf(stderr, "error: %s\n", errorMessages.join(QLatin1Char(';')).toUtf8().constData());
            CHILD_EXPECT(QSelect->state() == TQueryState::Edit);
            CHILD_EXPECT(QSelect->fieldText(QStringLiteral("COMMENT")) == QStringLiteral("edited"));
            CHILD_EXPECT(!QSelect->append());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "error: attempt to write a readonly database");
    // Compared in the parent, after the child has exited, so it also covers anything the child did
    // to the file while shutting down.
    EXPECT_EQ(storedBytes(), before);
}

TEST_F(BadInputTest, AForeignTableWithNullsAndOverLongTextLosesNothing)
{
    // Made by another tool: no key, no NOT NULL, text far over the declared widths.
    runForeignSql("create table zelto (NAME Char(256), PROTOCOL Char(10), URL Char(1024), username Char(256), "
                  "password Char(256), width Integer, height Integer, COMMENT CHAR(500));"
                  "insert into zelto values (null, null, null, null, null, null, null, null);"
                  "insert into zelto values ('twin', 'rtsp', 'h/1', null, null, 640, 480, null);"
                  "insert into zelto values ('twin', 'rtsp', 'h/2', null, null, 640, 480, null);"
                  "insert into zelto (NAME, URL, width, height, COMMENT) values "
                  "  ('long' || printf('%.300c', 'x'), 'h/' || printf('%.2000c', 'u'), 'wide', 720, "
                  "   printf('%.5000c', 'c'))");
    openCatalogue();
    ASSERT_EQ(QSelect->recordCount(), 4);

    // Nulls read as "" and 0; a row with a null size cannot be posted.
    ASSERT_TRUE(QSelect->first());
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("NAME")), QString());
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("password")), QString());
    EXPECT_EQ(QSelect->fieldInt(QStringLiteral("width")), 0);
    QSelect->setFieldText(QStringLiteral("NAME"), QStringLiteral("named"));
    QSelect->setFieldText(QStringLiteral("URL"), QStringLiteral("h/n"));
    // Width and height both read as 0, yet only the width message is expected: one refused post
    // reports one problem. Setting both to 1 is enough to make the row valid.
    EXPECT_FALSE(QSelect->post().ok());
    EXPECT_EQ(checkMessages, QStringList{TCameraQuery::MsgNoWidth()});
    QSelect->setFieldInt(QStringLiteral("width"), 1);
    QSelect->setFieldInt(QStringLiteral("height"), 1);
    ASSERT_TRUE(Succeeded(QSelect->post()));

    // Over-long text is read and written back whole; text in an integer column reads as 0.
    ASSERT_TRUE(QSelect->setRecNo(2));
    // Four letters of 'long' plus 300 repeated characters give 304, above the declared 256; 'h/'
    // plus 2000 gives 2002, above 1024. SQLite does not enforce declared text widths. Record
    // numbers start at 1 and follow name order with the null name first, so record 2 is the 'long'
    // row although it was inserted last.
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("NAME")).size(), 304);
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("URL")).size(), 2002);
    EXPECT_EQ(QSelect->fieldInt(QStringLiteral("width")), 0);
    // The text 'wide' reads as 0, which would block the post just as a null does, so a real width
    // is set first.
    QSelect->setFieldInt(QStringLiteral("width"), 1280);
    ASSERT_TRUE(Succeeded(QSelect->post()));
    // Stored values come back as "NAME|value". 'long' sorts before 'named', so value(0) is the
    // over-long row, and section() drops the name to leave "2002,5000".
    EXPECT_EQ(storedColumn("length(URL) || ',' || length(COMMENT)").value(0).section(QLatin1Char('|'), 1),
        QStringLiteral("2002,5000"));

    // One name standing for two rows: editing one would overwrite both, so nothing is written.
    ASSERT_TRUE(QSelect->locate(QStringLiteral("twin")));
    QSelect->setFieldText(QStringLiteral("URL"), QStringLiteral("h/changed"));
    EXPECT_FALSE(QSelect->post().ok());
    EXPECT_EQ(errorMessages, QStringList{TCameraQuery::MsgManyRows()});
    EXPECT_EQ(storedColumn("URL").filter(QStringLiteral("twin|")), QStringList({"twin|h/1", "twin|h/2"}));
    // The refused text stays in the record, so the user does not have to type it again.
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("URL")), QStringLiteral("h/changed"));
}

struct OlderTableCase {
    const char* what;
    // May hold several statements, here a create followed by an insert.
    const char* sql;          // the table as the other tool left it, with one row
    const char* storedBefore; // "NAME|URL" of that row, read back after opening
};

TEST_F(BadInputTest, AnOlderOrForeignTableGetsItsMissingColumnsAddedEmptyAndKeepsItsRows)
{
    const OlderTableCase cases[] = {
        {"no remark column",
            "create table zelto (NAME Char(256) NOT NULL PRIMARY KEY, PROTOCOL Char(10), URL Char(1024), "
            "username Char(256), password Char(256), width Integer, height Integer);"
            "insert into zelto values ('old', 'rtsp', 'h/old', null, null, 640, 480);",
            "old|h/old"},
        {"only an address, in other letter case", "create table zelto (url text); insert into zelto values ('h/bare');",
            "<null>|h/bare"},
    };
    for (const OlderTableCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases create a table with the same name, so the previous case's file has to go
        // first.
        QFile::remove(dbPath());
        runForeignSql(c.sql);
        openCatalogue();
        ASSERT_EQ(QSelect->recordCount(), 1);
        // SQLite compares column names without regard to case, so the second case's "url" already
        // serves as URL and its value is found there.
        EXPECT_EQ(storedColumn("URL"), QStringList{QString::fromLatin1(c.storedBefore)});
        // The name part is reused to build the expectation: "old|h/old" gives "old|<null>", and
        // "<null>|h/bare" gives "<null>|<null>". Added columns therefore hold null in existing
        // rows, not an empty string.
        EXPECT_EQ(storedColumn("COMMENT"),
            QStringList{QString::fromLatin1(c.storedBefore).section(QLatin1Char('|'), 0, 0) + "|<null>"});

        // A new row with a remark shows that the added column can be written as well as read.
        addCamera(QStringLiteral("new"));
        QSelect->setFieldText(QStringLiteral("COMMENT"), QStringLiteral("до вратата"));
        ASSERT_TRUE(Succeeded(QSelect->post()));
        EXPECT_TRUE(storedColumn("COMMENT").contains(QStringLiteral("new|до вратата")));
        EXPECT_TRUE(errorMessages.isEmpty()) << errorMessages.join(QLatin1Char(';')).toStdString();
        QSelect.reset();
        DB.close();
    }
}

TEST_F(BadInputTest, ATableThatCannotTakeTheMissingColumnsIsReportedAndNotOpened)
{
    // A view by the table's name: it cannot be altered, whoever runs the program.
    runForeignSql("create table cams (NAME text, URL text); create view zelto as select * from cams;");
    const zelto::Result<void> opened = DB.CONNSqlLiteDB();
    EXPECT_FALSE(opened.ok());
    const QString result = opened.error();
    // Only one word is matched, so the test does not depend on the full wording of SQLite's
    // message.
    EXPECT_TRUE(result.contains(QStringLiteral("view"))) << result.toStdString();
    EXPECT_FALSE(DB.isOpen());
    // What the user is shown names the file.
    EXPECT_EQ(DB.aboutFile(result), result + QLatin1Char('\n') + QDir::toNativeSeparators(dbPath()));
}

// The table lacks columns that opening has to add, so for a reader the open itself fails. A
// read-only catalogue with all its columns opens normally and refuses only the writes.
TEST_F(BadInputTest, AReadOnlyOlderCatalogueIsReportedAtOpen)
{
    runForeignSql("create table zelto (NAME Char(256) NOT NULL PRIMARY KEY, URL Char(1024));");
    shareCatalogueForReading();
    EXPECT_EXIT(
        {
            becomeCatalogueReader();
            const zelto::Result<void> opened = DB.CONNSqlLiteDB();
            const QString result = opened.ok() ? QStringLiteral("OK") : opened.error();
            std::fprintf(stderr, "result: %s\n", result.toUtf8().constData());
            CHILD_EXPECT(!DB.isOpen());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "result: attempt to write a readonly database");
}

} // namespace
