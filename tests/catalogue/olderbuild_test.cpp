// The catalogue file between builds: a file from the build before the sub stream column opens in this
// one, and a file this build wrote still serves that older build.
#include "cataloguefixture.h"

#include "catalogue/sqlitestatement.h"
#include "settings/passwordprotector.h"
#include "tests/support/succeeded.h"

#include <QMap>

#include <cstdio>
#include <cstdlib>

using zelto::SqliteStatement;
using zelto::TCameraField;

namespace {

// Everything the build before the sub stream column ran on the file, word for word.
namespace olderbuild {
const char* const kCreateTable = "CREATE TABLE IF NOT EXISTS zelto (\n"
                                 "NAME Char(256) NOT NULL PRIMARY KEY,\n"
                                 "PROTOCOL  Char(10),\n"
                                 "URL  Char(1024),\n"
                                 "username Char(256),\n"
                                 "password Char(256),\n"
                                 "width Integer,\n"
                                 "height Integer,\n"
                                 "COMMENT CHAR(500))";
const char* const kColumns = "PRAGMA table_info(zelto)";
const char* const kSelect = "select * from zelto \norder by name asc";
const char* const kInsert = "insert into zelto (NAME, PROTOCOL, URL, username, password, width, height, COMMENT) "
                            "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
const char* const kUpdate = "update zelto set NAME = ?1, PROTOCOL = ?2, URL = ?3, username = ?4, password = ?5, "
                            "width = ?6, height = ?7, COMMENT = ?8 where NAME is ?9";
const char* const kDelete = "delete from zelto where NAME is ?1";
// Its columns; it read a row by these names (any letter case) and passed over any other column.
const QStringList kFields = {"NAME", "PROTOCOL", "URL", "USERNAME", "PASSWORD", "WIDTH", "HEIGHT", "COMMENT"};
} // namespace olderbuild

// Each row of the columns the older build knew, as SQL literals, in file order.
const char* const kOlderColumnsDump = "select quote(NAME) || ',' || quote(PROTOCOL) || ',' || quote(URL) || ',' || "
                                      "quote(username) || ',' || quote(password) || ',' || quote(width) || ',' || "
                                      "quote(height) || ',' || quote(COMMENT) from zelto order by rowid";
const char* const kSchemaDump = "select name || ' ' || type || ' ' || \"notnull\" || ' ' || pk "
                                "from pragma_table_info('zelto') order by cid";

class OlderBuildTest : public CatalogueTest {
protected:
    // An older build's catalogue, its rows as that build and other tools left them.
    void makeOlderFile()
    {
        const QByteArray password = zelto::PasswordProtector::protect(QStringLiteral("s3cret")).toUtf8();
        const QByteArray sql = QByteArray(olderbuild::kCreateTable) +
            ";insert into zelto values ('Вход', 'rtsp', '10.0.0.5/live', 'admin', '" + password +
            "', 1280, 720, 'до вратата');"
            "insert into zelto values ('Склад', null, 'h/2', null, 'plain', 640, 480, null);"
            "insert into zelto values ('Клип', 'local file', '/видео/a.mp4', '', '', 0, 0, '');";
        runForeignSql(sql.constData());
    }

    // The first column of every row the SQL gives, read past the program.
    QStringList rows(const char* sql) const
    {
        sqlite3* db = nullptr;
        QStringList values;
        if (sqlite3_open_v2(dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            SqliteStatement st(db, QString::fromUtf8(sql));
            while (st.isPrepared() && st.step() == SQLITE_ROW)
                values << (st.columnIsNull(0) ? QStringLiteral("<null>") : st.columnText(0));
        }
        sqlite3_close(db);
        return values;
    }

    void reopen()
    {
        QSelect.reset();
        DB.close();
        openCatalogue();
    }
};

TEST_F(OlderBuildTest, AnOlderFileGainsTheSubStreamColumnOnceAndKeepsEveryRow)
{
    makeOlderFile();
    const QStringList rowsBefore = rows(kOlderColumnsDump);
    const QStringList schemaBefore = rows(kSchemaDump);
    ASSERT_EQ(schemaBefore.size(), 8);

    openCatalogue();
    EXPECT_EQ(rows(kSchemaDump), (schemaBefore + QStringList{"SUBSTREAM Char(1024) 0 0", "ONVIF Char(1024) 0 0"}));
    EXPECT_EQ(rows(kOlderColumnsDump), rowsBefore);
    EXPECT_EQ(rows("select quote(SUBSTREAM) from zelto"), QStringList({"NULL", "NULL", "NULL"}));
    ASSERT_EQ(QSelect->recordCount(), 3);
    ASSERT_TRUE(QSelect->locate(QStringLiteral("Вход")));
    zelto::CameraRecord expected{QStringLiteral("Вход"), QStringLiteral("rtsp"), QStringLiteral("10.0.0.5/live"),
        QStringLiteral("admin"), QStringLiteral("s3cret"), 1280, 720, QStringLiteral("до вратата"), QString()};
    EXPECT_TRUE(QSelect->currentRecord() == expected);
    EXPECT_TRUE(QSelect->storesField(TCameraField::SubStream));

    // Added once: the next start finds the column and changes nothing.
    const QStringList tableSql = rows("select sql from sqlite_master where name = 'zelto'");
    reopen();
    EXPECT_EQ(rows("select sql from sqlite_master where name = 'zelto'"), tableSql);
    EXPECT_EQ(rows(kOlderColumnsDump), rowsBefore);
    EXPECT_EQ(QSelect->recordCount(), 3);
    EXPECT_TRUE(errorMessages.isEmpty()) << errorMessages.join(QLatin1Char(';')).toStdString();
}

TEST_F(OlderBuildTest, TheOlderBuildReadsAndWritesANewFileAndLeavesTheSubStreamsAlone)
{
    // A login of its own, which the sub stream keeps (the row's own would be left to the row's columns).
    const QString sub = QStringLiteral("rtsp://operator:s3cret@10.0.0.5/sub");
    openCatalogue();
    addCamera(QStringLiteral("Вход"), QStringLiteral("10.0.0.5/live"), QStringLiteral("rtsp"), QStringLiteral("admin"),
        QStringLiteral("s3cret"));
    QSelect->setField(TCameraField::SubStream, sub);
    ASSERT_TRUE(Succeeded(QSelect->post()));
    addCamera(QStringLiteral("Склад"));
    ASSERT_TRUE(Succeeded(QSelect->close()));
    QSelect.reset();
    DB.close();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &db), SQLITE_OK);
    auto run = [db](const char* sql) {
        SqliteStatement st(db, QString::fromUtf8(sql));
        return st.isPrepared() && st.execute();
    };
    // Opening: the table is there and has every column that build knows, so it adds none.
    EXPECT_TRUE(run(olderbuild::kCreateTable));
    QStringList known;
    {
        SqliteStatement columns(db, QString::fromLatin1(olderbuild::kColumns));
        while (columns.step() == SQLITE_ROW)
            known << columns.columnText(1).toUpper();
    }
    for (const QString& field : olderbuild::kFields)
        EXPECT_TRUE(known.contains(field)) << field.toStdString();

    // Reading: the row comes back by name, the one column it does not know passed over.
    QMap<QString, QString> entry;
    QStringList passedOver;
    {
        SqliteStatement select(db, QString::fromLatin1(olderbuild::kSelect));
        ASSERT_EQ(select.step(), SQLITE_ROW);
        for (int i = 0; i < select.columnCount(); ++i) {
            const QString column = select.columnName(i).toUpper();
            if (olderbuild::kFields.contains(column))
                entry.insert(column, select.columnText(i));
            else
                passedOver << column;
        }
    }
    EXPECT_EQ(passedOver, (QStringList{"SUBSTREAM", "ONVIF"}));
    EXPECT_EQ(entry.value("NAME"), QStringLiteral("Вход"));
    EXPECT_EQ(entry.value("URL"), QStringLiteral("10.0.0.5/live"));
    EXPECT_EQ(zelto::PasswordProtector::reveal(entry.value("PASSWORD")), QStringLiteral("s3cret"));
    EXPECT_EQ(entry.value("WIDTH"), QStringLiteral("1280"));

    // Writing: an edit, a new camera and a deletion, each on exactly one row.
    {
        SqliteStatement update(db, QString::fromLatin1(olderbuild::kUpdate));
        int parameter = 0;
        for (const QString& field : olderbuild::kFields)
            update.bindText(
                ++parameter, field == QLatin1String("COMMENT") ? QStringLiteral("от стария") : entry.value(field));
        update.bindText(9, entry.value("NAME"));
        EXPECT_TRUE(update.execute()) << update.errorMessage().toStdString();
        EXPECT_EQ(update.changes(), 1);
        SqliteStatement insert(db, QString::fromLatin1(olderbuild::kInsert));
        const QStringList values = {"Двор", "rtsp", "h/3", "", "", "640", "480", ""};
        for (int i = 0; i < values.size(); ++i)
            insert.bindText(i + 1, values[i]);
        EXPECT_TRUE(insert.execute()) << insert.errorMessage().toStdString();
        SqliteStatement remove(db, QString::fromLatin1(olderbuild::kDelete));
        remove.bindText(1, QStringLiteral("Склад"));
        EXPECT_TRUE(remove.execute()) << remove.errorMessage().toStdString();
        EXPECT_EQ(remove.changes(), 1);
    }
    sqlite3_close(db);

    // Back in this build: the edited camera kept its sub stream, the older build's new one has none.
    openCatalogue();
    EXPECT_EQ(namesInViewOrder(), QStringList({"Вход", "Двор"}));
    ASSERT_TRUE(QSelect->locate(QStringLiteral("Вход")));
    EXPECT_EQ(QSelect->currentRecord().SUBSTREAM, sub);
    EXPECT_EQ(QSelect->currentRecord().COMMENT, QStringLiteral("от стария"));
    ASSERT_TRUE(QSelect->locate(QStringLiteral("Двор")));
    EXPECT_EQ(QSelect->currentRecord().SUBSTREAM, QString());
}

TEST_F(OlderBuildTest, AReadOnlyOlderFileOpensWithoutTheSubStreamAndLosesNothing)
{
    makeOlderFile();
    shareCatalogueForReading();
    const QByteArray before = storedBytes();
    EXPECT_EXIT(
        {
            becomeCatalogueReader();
            openCatalogue();
            CHILD_EXPECT(!QSelect->storesField(TCameraField::SubStream));
            CHILD_EXPECT(QSelect->recordCount() == 3);
            CHILD_EXPECT(QSelect->locate(QStringLiteral("Вход")));
            CHILD_EXPECT(QSelect->currentRecord().password == QStringLiteral("s3cret"));
            // A write is refused for the file's sake, never for the column it lacks.
            QSelect->setField(TCameraField::SubStream, QStringLiteral("h/sub"));
            CHILD_EXPECT(!QSelect->post().ok());
            std::fprintf(stderr, "error: %s\n", errorMessages.join(QLatin1Char(';')).toUtf8().constData());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "column SUBSTREAM could not be added, sub streams are off: attempt to write a readonly database.*"
        "error: attempt to write a readonly database\n");
    EXPECT_EQ(storedBytes(), before);
}

} // namespace
