#include "cataloguefixture.h"

#include "catalogue/streamaddress.h"
#include "settings/passwordprotector.h"
#include "settings/urluserinfo.h"
#include "tests/support/succeeded.h"

#include <QFileInfo>

#include <utility>

using zelto::TCameraField;
using zelto::TCameraQuery;
using zelto::TQueryState;

namespace {

using QueryTest = CatalogueTest;

TEST_F(QueryTest, FirstStartCreatesAnEmptyCatalogueAndASecondStartKeepsItsRows)
{
    ASSERT_FALSE(QFileInfo::exists(dbPath()));
    openCatalogue();
    EXPECT_TRUE(QFileInfo::exists(dbPath()));
    EXPECT_TRUE(QSelect->isEmpty());
    EXPECT_TRUE(QSelect->eof());
    EXPECT_EQ(QSelect->recNo(), 0);
    EXPECT_EQ(
        QSelect->SQL(), QStringList({QStringLiteral("select * from zelto "), QStringLiteral("order by name asc")}));
    addCamera(QStringLiteral("Вход"));
    ASSERT_TRUE(Succeeded(QSelect->close()));
    DB.close();

    openCatalogue();
    EXPECT_EQ(namesInViewOrder(), QStringList{QStringLiteral("Вход")});
}

TEST_F(QueryTest, AppendedRowGetsTheDefaultSizeAndStaysPendingUntilPosted)
{
    openCatalogue();
    addCamera(QStringLiteral("a"));
    ASSERT_TRUE(QSelect->append());
    EXPECT_EQ(QSelect->state(), TQueryState::Insert);
    EXPECT_EQ(QSelect->recordCount(), 2);
    EXPECT_EQ(QSelect->recNo(), 2);
    EXPECT_EQ(QSelect->fieldInt(QStringLiteral("width")), 1280);
    EXPECT_EQ(QSelect->fieldInt(QStringLiteral("HEIGHT")), 720);
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("name")), QString());
    EXPECT_EQ(storedColumn("width").size(), 1);

    // Field names in any letter case find the same field.
    QSelect->setFieldText(QStringLiteral("name"), QStringLiteral("b"));
    QSelect->setFieldText(QStringLiteral("Url"), QStringLiteral("h/s"));
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("NAME")), QStringLiteral("b"));
    EXPECT_FALSE(QSelect->setFieldText(QStringLiteral("nosuchfield"), QStringLiteral("x")));
    ASSERT_TRUE(Succeeded(QSelect->post()));
    EXPECT_EQ(QSelect->state(), TQueryState::Browse);
    EXPECT_EQ(storedColumn("width"), QStringList({QStringLiteral("a|1280"), QStringLiteral("b|1280")}));
}

struct CheckCase {
    const char* what;
    const char* name;
    int width;
    int height;
    const char* url;
    QString message;
    TCameraField field;
};

TEST_F(QueryTest, PostRunsTheFourChecksInOrderAndKeepsTheRefusedRow)
{
    const CheckCase cases[] = {
        {"blank name", "  \t ", 1280, 720, "h/s", TCameraQuery::MsgNoName(), TCameraField::Name},
        {"name and URL missing: only the name", "", 1280, 720, "", TCameraQuery::MsgNoName(), TCameraField::Name},
        {"width 0", "cam", 0, 720, "h/s", TCameraQuery::MsgNoWidth(), TCameraField::Width},
        {"width before height and URL", "cam", 0, 0, "", TCameraQuery::MsgNoWidth(), TCameraField::Width},
        {"height 0", "cam", 1280, 0, "", TCameraQuery::MsgNoHeight(), TCameraField::Height},
        {"blank URL", "cam", 1280, 720, "   ", TCameraQuery::MsgNoUrl(), TCameraField::Url},
    };
    openCatalogue();
    for (const auto& c : cases) {
        checkMessages.clear();
        checkFields.clear();
        ASSERT_TRUE(QSelect->append()) << c.what;
        QSelect->setFieldText(QStringLiteral("NAME"), QString::fromUtf8(c.name));
        QSelect->setFieldInt(QStringLiteral("width"), c.width);
        QSelect->setFieldInt(QStringLiteral("height"), c.height);
        QSelect->setFieldText(QStringLiteral("URL"), QString::fromUtf8(c.url));
        QSelect->setFieldText(QStringLiteral("COMMENT"), QStringLiteral("kept"));

        EXPECT_FALSE(QSelect->post().ok()) << c.what;
        EXPECT_EQ(checkMessages, QStringList{c.message}) << c.what;
        EXPECT_EQ(checkFields, QList<TCameraField>{c.field}) << c.what;
        EXPECT_EQ(QSelect->state(), TQueryState::Insert) << c.what;
        EXPECT_EQ(QSelect->fieldText(QStringLiteral("COMMENT")), QStringLiteral("kept")) << c.what;
        EXPECT_EQ(QSelect->fieldText(QStringLiteral("URL")), QString::fromUtf8(c.url)) << c.what;
        EXPECT_TRUE(storedColumn("NAME").isEmpty()) << c.what;
        ASSERT_TRUE(QSelect->cancel());
    }
    EXPECT_TRUE(errorMessages.isEmpty());
}

TEST_F(QueryTest, DuplicateNameIsReportedInBulgarianOnInsertAndOnRename)
{
    openCatalogue();
    addCamera(QStringLiteral("Двор"));
    addCamera(QStringLiteral("Гараж"));

    ASSERT_TRUE(QSelect->append());
    QSelect->setFieldText(QStringLiteral("NAME"), QStringLiteral("Двор"));
    QSelect->setFieldText(QStringLiteral("URL"), QStringLiteral("other/url"));
    EXPECT_FALSE(QSelect->post().ok());
    EXPECT_EQ(errorMessages, QStringList{TCameraQuery::MsgDuplicateName()});
    EXPECT_EQ(QSelect->state(), TQueryState::Insert);
    QSelect->setFieldText(QStringLiteral("NAME"), QStringLiteral("Двор 2"));
    EXPECT_TRUE(Succeeded(QSelect->post()));

    errorMessages.clear();
    ASSERT_TRUE(QSelect->locate(QStringLiteral("Гараж")));
    QSelect->setFieldText(QStringLiteral("NAME"), QStringLiteral("Двор"));
    EXPECT_FALSE(QSelect->post().ok());
    EXPECT_EQ(errorMessages, QStringList{TCameraQuery::MsgDuplicateName()});
    EXPECT_EQ(QSelect->state(), TQueryState::Edit);
    EXPECT_EQ(storedColumn("URL").size(), 3);
    EXPECT_TRUE(storedColumn("NAME").contains(QStringLiteral("Гараж|Гараж")));

    // A rename writes over the row it came from.
    QSelect->setFieldText(QStringLiteral("NAME"), QStringLiteral("Гараж нов"));
    ASSERT_TRUE(Succeeded(QSelect->post()));
    EXPECT_EQ(storedColumn("NAME"),
        QStringList(
            {QStringLiteral("Гараж нов|Гараж нов"), QStringLiteral("Двор|Двор"), QStringLiteral("Двор 2|Двор 2")}));
    EXPECT_TRUE(checkMessages.isEmpty());
}

TEST_F(QueryTest, NavigationLocateAndDelete)
{
    openCatalogue();
    for (const char* name : {"c", "a", "B", "b"})
        addCamera(QString::fromLatin1(name));
    ASSERT_TRUE(Succeeded(QSelect->open()));
    EXPECT_EQ(namesInViewOrder(), QStringList({"B", "a", "b", "c"})); // SQLite's binary collation
    EXPECT_EQ(QSelect->recNo(), 1);

    EXPECT_TRUE(QSelect->last());
    EXPECT_FALSE(QSelect->eof());
    EXPECT_FALSE(QSelect->next());
    EXPECT_TRUE(QSelect->eof());
    EXPECT_EQ(QSelect->recNo(), 4);
    EXPECT_TRUE(QSelect->prior());
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("name")), QStringLiteral("b"));
    EXPECT_TRUE(QSelect->setRecNo(2));
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("name")), QStringLiteral("a"));
    EXPECT_FALSE(QSelect->setRecNo(5));

    // Locating compares names exactly.
    EXPECT_TRUE(QSelect->locate(QStringLiteral("B")));
    EXPECT_EQ(QSelect->recNo(), 1);
    EXPECT_FALSE(QSelect->locate(QStringLiteral("C")));
    EXPECT_FALSE(QSelect->locate(QStringLiteral("b ")));
    EXPECT_EQ(QSelect->recNo(), 1);

    // The walk the camera list and the editor make over all rows: first, then next until the end flag.
    QStringList walked;
    for (QSelect->first(); !QSelect->eof(); QSelect->next())
        walked << QSelect->fieldText(QStringLiteral("NAME"));
    EXPECT_EQ(walked, namesInViewOrder());

    ASSERT_TRUE(QSelect->locate(QStringLiteral("a")));
    ASSERT_TRUE(QSelect->deleteRow());
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("NAME")), QStringLiteral("b"));
    EXPECT_EQ(storedColumn("NAME"), QStringList({"B|B", "b|b", "c|c"}));
    ASSERT_TRUE(QSelect->last());
    ASSERT_TRUE(QSelect->deleteRow());
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("NAME")), QStringLiteral("b"));
}

TEST_F(QueryTest, MovingAwayPostsThePendingRowAndARefusedPostKeepsTheRowCurrent)
{
    openCatalogue();
    addCamera(QStringLiteral("a"));
    addCamera(QStringLiteral("b"));
    ASSERT_TRUE(QSelect->first());
    QSelect->setFieldText(QStringLiteral("COMMENT"), QStringLiteral("edited"));
    ASSERT_TRUE(QSelect->next());
    EXPECT_EQ(storedColumn("COMMENT"), QStringList({"a|edited", "b|"}));

    QSelect->setFieldText(QStringLiteral("URL"), QStringLiteral(" "));
    EXPECT_FALSE(QSelect->first());
    EXPECT_FALSE(QSelect->locate(QStringLiteral("a")));
    EXPECT_EQ(checkMessages, QStringList({TCameraQuery::MsgNoUrl(), TCameraQuery::MsgNoUrl()}));
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("NAME")), QStringLiteral("b"));
    EXPECT_EQ(QSelect->state(), TQueryState::Edit);
}

TEST_F(QueryTest, BookmarksSurviveMovesReorderingAndOtherRowsGoing)
{
    openCatalogue();
    for (const char* name : {"a", "b", "c", "d"})
        addCamera(QString::fromLatin1(name), QStringLiteral("h/") + QString::fromLatin1(name));
    ASSERT_TRUE(QSelect->locate(QStringLiteral("c")));
    const zelto::TBookmark c = QSelect->bookmark();
    ASSERT_TRUE(QSelect->locate(QStringLiteral("a")));
    const zelto::TBookmark a = QSelect->bookmark();
    EXPECT_NE(a, c);

    ASSERT_TRUE(QSelect->SortByField(QStringLiteral("NAME"))); // descending now
    EXPECT_EQ(namesInViewOrder(), QStringList({"d", "c", "b", "a"}));
    ASSERT_TRUE(QSelect->gotoBookmark(c));
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("NAME")), QStringLiteral("c"));

    ASSERT_TRUE(QSelect->locate(QStringLiteral("d")));
    ASSERT_TRUE(QSelect->deleteRow());
    ASSERT_TRUE(QSelect->gotoBookmark(a));
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("NAME")), QStringLiteral("a"));
    ASSERT_TRUE(QSelect->deleteRow());
    EXPECT_FALSE(QSelect->bookmarkValid(a));
    EXPECT_FALSE(QSelect->gotoBookmark(a));
    EXPECT_EQ(QSelect->indexOfBookmark(c), 0);
}

TEST_F(QueryTest, SortingTogglesTheDirectionAndOnlyKnownColumnsReachTheStatement)
{
    openCatalogue();
    addCamera(QStringLiteral("a"), QStringLiteral("h/1"), QStringLiteral("rtsp"));
    addCamera(QStringLiteral("b"), QStringLiteral("h/2"), QStringLiteral("http"));
    addCamera(QStringLiteral("c"), QStringLiteral("h/3"), QStringLiteral("mms"));
    for (const auto& [name, sub] : {std::pair{"a", "h/1/sub"}, std::pair{"b", "h/0/sub"}}) {
        ASSERT_TRUE(QSelect->locate(QString::fromLatin1(name)));
        QSelect->setField(TCameraField::SubStream, QString::fromLatin1(sub));
    }
    ASSERT_TRUE(QSelect->first());

    const struct {
        const char* clicked;
        const char* line;
        QStringList order;
    } clicks[] = {
        {"NAME", "order by NAME desc", {"c", "b", "a"}},
        {"PROTOCOL", "order by PROTOCOL asc", {"b", "c", "a"}},
        {"protocol", "order by PROTOCOL desc", {"a", "c", "b"}},
        {"PROTOCOL", "order by PROTOCOL asc", {"b", "c", "a"}},
        {"SUBSTREAM", "order by SUBSTREAM asc", {"c", "b", "a"}},
        {"URL", "order by URL asc", {"a", "b", "c"}}, // the sub stream's name does not hold "URL"
        {"substream", "order by SUBSTREAM asc", {"c", "b", "a"}},
        {"SUBSTREAM", "order by SUBSTREAM desc", {"a", "b", "c"}},
    };
    for (const auto& click : clicks) {
        ASSERT_TRUE(QSelect->SortByField(QString::fromLatin1(click.clicked))) << click.clicked;
        EXPECT_EQ(QSelect->orderingLine().toStdString(), click.line);
        EXPECT_EQ(namesInViewOrder(), click.order) << click.line;
        EXPECT_EQ(QSelect->recNo(), 1);
    }

    for (const char* bad : {"order by NAME asc; drop table zelto", "order by width asc", "order by name",
             "order by (select password from zelto) asc", "order by NAME asc\n", "NAME asc"}) {
        EXPECT_FALSE(QSelect->setOrderingLine(QString::fromLatin1(bad))) << bad;
    }
    EXPECT_FALSE(QSelect->SortByField(QStringLiteral("width")));
    EXPECT_TRUE(QSelect->setOrderingLine(QStringLiteral("order by username DESC")));
    EXPECT_TRUE(Succeeded(QSelect->open()));
    EXPECT_EQ(storedColumn("NAME").size(), 3);
}

// Sorting and closing re-read or drop the rows; a pending row must never vanish with them.
TEST_F(QueryTest, SortingPostsThePendingRowFirstAndDoesNotReorderWhenRefused)
{
    openCatalogue();
    addCamera(QStringLiteral("b"));
    ASSERT_TRUE(QSelect->append());
    QSelect->setFieldText(QStringLiteral("NAME"), QStringLiteral("a"));
    QSelect->setFieldText(QStringLiteral("URL"), QStringLiteral("h/a"));
    ASSERT_TRUE(QSelect->SortByField(QStringLiteral("NAME")));
    EXPECT_EQ(storedColumn("URL"), QStringList({"a|h/a", "b|192.168.0.10:554/live"}));
    EXPECT_EQ(namesInViewOrder(), QStringList({"b", "a"}));

    ASSERT_TRUE(QSelect->append());
    QSelect->setFieldText(QStringLiteral("NAME"), QStringLiteral("c"));
    EXPECT_FALSE(QSelect->SortByField(QStringLiteral("NAME")));
    EXPECT_EQ(checkMessages, QStringList{TCameraQuery::MsgNoUrl()});
    EXPECT_EQ(QSelect->orderingLine(), QStringLiteral("order by NAME desc"));
    EXPECT_EQ(QSelect->state(), TQueryState::Insert);
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("NAME")), QStringLiteral("c"));
    EXPECT_EQ(namesInViewOrder(), QStringList({"b", "a", "c"}));
}

TEST_F(QueryTest, ClosingPostsThePendingRowAndReportsARefusal)
{
    openCatalogue();
    ASSERT_TRUE(QSelect->append());
    QSelect->setFieldText(QStringLiteral("NAME"), QStringLiteral("saved"));
    QSelect->setFieldText(QStringLiteral("URL"), QStringLiteral("h/s"));
    EXPECT_TRUE(Succeeded(QSelect->close()));
    EXPECT_EQ(storedColumn("NAME"), QStringList{"saved|saved"});

    ASSERT_TRUE(Succeeded(QSelect->open()));
    ASSERT_TRUE(QSelect->append());
    QSelect->setFieldText(QStringLiteral("URL"), QStringLiteral("h/s"));
    EXPECT_FALSE(QSelect->close().ok());
    EXPECT_EQ(checkMessages, QStringList{TCameraQuery::MsgNoName()});
    EXPECT_FALSE(QSelect->isActive());
}

struct AddressNameCase {
    const char* url;
    const char* name; // "" when no camera plays it
};

// An address that arrives from outside finds the camera that plays it, whoever logs in.
TEST_F(QueryTest, NameOfAddressFindsTheCameraThatPlaysItWhateverTheUserInformation)
{
    openCatalogue();
    addCamera(QStringLiteral("Двор"), QStringLiteral("10.0.0.5:554/live"), QStringLiteral("rtsp"),
        QStringLiteral("admin"), QStringLiteral("s3cret"));
    addCamera(QStringLiteral("Вход"), QStringLiteral("rtsp://viewer:pw@10.0.0.6/main"));
    addCamera(QStringLiteral("Клип"), QStringLiteral("/home/u/clip.mp4"), QStringLiteral("local file"));
    ASSERT_TRUE(QSelect->locate(QStringLiteral("Клип")));
    const AddressNameCase cases[] = {
        {"rtsp://admin:s3cret@10.0.0.5:554/live", "Двор"},
        {"rtsp://10.0.0.5:554/live", "Двор"},
        {"rtsp://other:wrong@10.0.0.5:554/live", "Двор"},
        {"rtsp://10.0.0.6/main", "Вход"},
        {"rtsp://admin:x@10.0.0.6/main", "Вход"},
        {"/home/u/clip.mp4", "Клип"},
        {"rtsp://10.0.0.5:554/live2", ""},
        {"rtsp://10.0.0.5/live", ""},
        {"http://10.0.0.5:554/live", ""},
        {"/home/u/other.mp4", ""},
    };
    for (const AddressNameCase& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(QSelect->nameOfAddress(QString::fromUtf8(c.url)), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("NAME")), QStringLiteral("Клип")) << "the current row stays";
}

TEST_F(QueryTest, PasswordIsProtectedAtRestAndPlainOldValuesStillPlay)
{
    openCatalogue();
    addCamera(QStringLiteral("new"), QStringLiteral("h/s"), QStringLiteral("rtsp"), QStringLiteral("admin"),
        QStringLiteral("s3cret"));
    const QString stored = storedColumn("password").value(0).section(QLatin1Char('|'), 1);
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret"))) << stored.toStdString();
    EXPECT_TRUE(zelto::PasswordProtector::isProtected(stored));

    runForeignSql("insert into zelto (NAME, PROTOCOL, URL, username, password, width, height, COMMENT) values "
                  "('old', 'rtsp', 'h/o', 'admin', 'plain', 1280, 720, ''),"
                  "('alien', 'rtsp', 'h/x', 'admin', '{zpw1}not-decryptable', 1280, 720, '')");
    ASSERT_TRUE(Succeeded(QSelect->open()));
    ASSERT_TRUE(QSelect->locate(QStringLiteral("new")));
    EXPECT_EQ(zelto::PlayRow(QSelect->currentRecord()), QStringLiteral("rtsp://admin:s3cret@h/s"));
    ASSERT_TRUE(QSelect->locate(QStringLiteral("old")));
    EXPECT_EQ(zelto::PlayRow(QSelect->currentRecord()), QStringLiteral("rtsp://admin:plain@h/o"));

    // Writing the old row protects its password; an undecryptable one reads as "" (so playing it
    // leads to the login prompt) and is not wiped when another field of its row changes.
    QSelect->setFieldText(QStringLiteral("COMMENT"), QStringLiteral("seen"));
    ASSERT_TRUE(QSelect->locate(QStringLiteral("alien")));
    EXPECT_EQ(QSelect->fieldText(QStringLiteral("password")), QString());
    QSelect->setFieldText(QStringLiteral("COMMENT"), QStringLiteral("seen"));
    ASSERT_TRUE(Succeeded(QSelect->post()));
    const QStringList passwords = storedColumn("password");
    EXPECT_EQ(passwords.value(0), QStringLiteral("alien|{zpw1}not-decryptable"));
    EXPECT_FALSE(passwords.value(2).contains(QStringLiteral("plain")));
    EXPECT_TRUE(zelto::PasswordProtector::isProtected(passwords.value(2).section(QLatin1Char('|'), 1)));
}

// The sub stream address may carry its own login; its password is kept as the camera's password is.
TEST_F(QueryTest, SubStreamAddressIsKeptWithItsPasswordProtected)
{
    openCatalogue();
    const struct {
        const char* name;
        const char* typed;
        bool protectedInFile; // else the file holds it as typed
    } cases[] = {
        {"none", "", false},
        {"plain", "rtsp://10.0.0.5:554/sub", false},
        {"user only", "rtsp://op@10.0.0.5/sub", false},
        {"login", "rtsp://op:Tajna-9@10.0.0.5/sub", true},
        {"scheme left out", "10.0.0.5/Streaming/Channels/102", false},
    };
    for (const auto& c : cases) {
        addCamera(QString::fromLatin1(c.name));
        QSelect->setField(TCameraField::SubStream, QString::fromUtf8(c.typed));
        ASSERT_TRUE(Succeeded(QSelect->post())) << c.name;
    }
    ASSERT_TRUE(Succeeded(QSelect->close()));
    DB.close();
    openCatalogue();
    const QStringList stored = storedColumn("SUBSTREAM");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QSelect->locate(QString::fromLatin1(c.name)));
        EXPECT_EQ(QSelect->currentRecord().SUBSTREAM, QString::fromUtf8(c.typed));
        EXPECT_EQ(zelto::PlayRow(QSelect->currentRecord()), QStringLiteral("rtsp://192.168.0.10:554/live"));
        const QString inFile =
            stored.filter(QString::fromLatin1(c.name) + QLatin1Char('|')).value(0).section(QLatin1Char('|'), 1);
        if (!c.protectedInFile) {
            EXPECT_EQ(inFile, QString::fromUtf8(c.typed));
        } else {
            EXPECT_FALSE(inFile.contains(QStringLiteral("Tajna"))) << inFile.toStdString();
            EXPECT_TRUE(zelto::PasswordProtector::isProtected(zelto::UrlUserInfo(inFile).password()));
            EXPECT_TRUE(inFile.startsWith(QStringLiteral("rtsp://op:"))) << inFile.toStdString();
        }
    }

    // A password this user cannot decrypt reads as "" and survives a change to another field.
    runForeignSql("update zelto set SUBSTREAM = 'rtsp://op:{zpw1}not-decryptable@h/sub' where NAME = 'login'");
    ASSERT_TRUE(Succeeded(QSelect->open()));
    ASSERT_TRUE(QSelect->locate(QStringLiteral("login")));
    EXPECT_EQ(QSelect->currentRecord().SUBSTREAM, QStringLiteral("rtsp://op:@h/sub"));
    QSelect->setField(TCameraField::Comment, QStringLiteral("seen"));
    ASSERT_TRUE(Succeeded(QSelect->post()));
    EXPECT_TRUE(storedColumn("SUBSTREAM").contains(QStringLiteral("login|rtsp://op:{zpw1}not-decryptable@h/sub")));
}

// Earlier builds stored a sub stream address with the row's own login inside, its password protected; the
// camera got the login twice and never answered. Such a row reads with its sub stream playing the row's login,
// and the file is rewritten without the login; an address typed with the row's login is stored without it.
TEST_F(QueryTest, TheRowsOwnLoginInASubStreamAddressIsLeftToTheRow)
{
    openCatalogue();
    addCamera(QStringLiteral("imported"), QStringLiteral("rtsp://h/main"), QStringLiteral("rtsp"),
        QStringLiteral("admin"), QStringLiteral("p@ss"));
    addCamera(QStringLiteral("typed"), QStringLiteral("rtsp://h/main"), QStringLiteral("rtsp"), QStringLiteral("admin"),
        QStringLiteral("p@ss"));
    QSelect->setField(TCameraField::SubStream, QStringLiteral("rtsp://admin:p%40ss@h/sub"));
    ASSERT_TRUE(Succeeded(QSelect->post()));
    EXPECT_EQ(QSelect->currentRecord().SUBSTREAM, QStringLiteral("rtsp://h/sub"));
    addCamera(QStringLiteral("other account"), QStringLiteral("rtsp://h/main"), QStringLiteral("rtsp"),
        QStringLiteral("admin"), QStringLiteral("p@ss"));
    QSelect->setField(TCameraField::SubStream, QStringLiteral("rtsp://op:Tajna@h/sub"));
    ASSERT_TRUE(Succeeded(QSelect->post()));
    ASSERT_TRUE(Succeeded(QSelect->close()));

    const QString stored =
        QStringLiteral("rtsp://admin:%1@h/sub").arg(zelto::PasswordProtector::protect(QStringLiteral("p%40ss")));
    runForeignSql(
        QStringLiteral("update zelto set SUBSTREAM = '%1' where NAME = 'imported'").arg(stored).toUtf8().constData());
    ASSERT_TRUE(Succeeded(QSelect->open()));
    for (const char* name : {"imported", "typed"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QSelect->locate(QString::fromLatin1(name)));
        EXPECT_EQ(QSelect->currentRecord().SUBSTREAM, QStringLiteral("rtsp://h/sub"));
        EXPECT_EQ(zelto::PlaySubStream(QSelect->currentRecord()), QStringLiteral("rtsp://admin:p%40ss@h/sub"));
    }
    ASSERT_TRUE(QSelect->locate(QStringLiteral("other account")));
    EXPECT_EQ(zelto::PlaySubStream(QSelect->currentRecord()), QStringLiteral("rtsp://op:Tajna@h/sub"));
    const QStringList inFile = storedColumn("SUBSTREAM");
    EXPECT_TRUE(inFile.contains(QStringLiteral("imported|rtsp://h/sub"))) << inFile.join(' ').toStdString();
    EXPECT_TRUE(inFile.contains(QStringLiteral("typed|rtsp://h/sub"))) << inFile.join(' ').toStdString();
    EXPECT_FALSE(inFile.join(' ').contains(QStringLiteral("Tajna"))) << inFile.join(' ').toStdString();
    EXPECT_EQ(QSelect->state(), TQueryState::Browse);
}

} // namespace
