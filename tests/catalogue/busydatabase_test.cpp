// The catalogue file shared with another program that holds it for a while.
#include "cataloguefixture.h"
#include "tests/support/otherconnection.h"
#include "tests/support/succeeded.h"

#include <QFile>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

using zelto::TQueryState;

namespace {

// Returns the permission bits alone, without the file type. The struct starts zeroed, so a failed
// stat gives 0, which matches neither mode expected below.
mode_t modeOf(const QString& path)
{
    struct stat st { };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

using BusyDatabaseTest = CatalogueTest;

// One way of blocking a save: what is run to take the lock, and what is run to give it up.
struct HoldCase {
    const char* what;
    const char* hold;    // run on the other connection before the save
    const char* release; // run on it after the refused save
};

// The other program either reads (so our commit cannot finish) or writes (so our update cannot start).
const HoldCase kHoldCases[] = {
    {"a reader keeps its transaction open", "begin; select count(*) from zelto;", "commit;"},
    {"a writer holds the file exclusively", "begin exclusive; update zelto set URL = 'h/other';", "rollback;"},
};

TEST_F(BusyDatabaseTest, ASaveRefusedWhileTheFileIsHeldLeavesNoTransactionAndTheNextSaveIsCommitted)
{
    openCatalogue();
    addCamera(QStringLiteral("cam"));
    for (const HoldCase& c : kHoldCases) {
        SCOPED_TRACE(c.what);
        const QString comment = QString::fromUtf8(c.what);
        OtherConnection other(dbPath());
        ASSERT_EQ(other.run(c.hold), "");
        ASSERT_TRUE(QSelect->locate(QStringLiteral("cam")));
        QSelect->setFieldText(QStringLiteral("COMMENT"), comment);
        EXPECT_FALSE(QSelect->post().ok());
        // The last message is read with value(), which gives an empty string when the list is
        // empty, so a missing message fails the comparison instead of indexing out of range.
        EXPECT_EQ(errorMessages.value(errorMessages.size() - 1).toStdString(), "database is locked");
        EXPECT_EQ(QSelect->state(), TQueryState::Edit);
        // Nonzero means no transaction is open on this connection. After a refused save this shows
        // that the attempt was rolled back and did not stay pending.
        EXPECT_NE(sqlite3_get_autocommit(DB.handle()), 0);
        ASSERT_EQ(other.run(c.release), "");

        // The same edit is posted again without being retyped, because the refused post left the
        // query in Edit state.
        ASSERT_TRUE(Succeeded(QSelect->post()));
        EXPECT_NE(sqlite3_get_autocommit(DB.handle()), 0);
        EXPECT_EQ(storedColumn("COMMENT").join(QLatin1Char(';')).toStdString(), "cam|" + std::string(c.what));
        // Nothing of ours is left holding the file: another program writes at once.
        EXPECT_EQ(other.run("pragma busy_timeout = 0; update zelto set width = 641;"), "");
    }
}

TEST_F(BusyDatabaseTest, ACatalogueHeldForAMomentAtStartIsWaitedFor)
{
    openCatalogue();
    addCamera(QStringLiteral("cam"));
    QSelect.reset();
    DB.close();

    OtherConnection other(dbPath());
    // Asserted before the thread starts: returning early with a joinable std::thread would
    // terminate the program.
    ASSERT_EQ(other.run("begin exclusive;"), "");
    std::thread releaser([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.run("commit;");
    });
    // The lock is held for about 300 ms, so connecting and opening must together outlast it
    // without reporting an error.
    const zelto::Result<void> connected = DB.CONNSqlLiteDB();
    zelto::TCameraQuery query(DB);
    const zelto::Result<void> opened = query.open();
    // Joined before the checks, and before `other`, which the thread uses by reference, goes out
    // of scope.
    releaser.join();
    EXPECT_TRUE(Succeeded(connected));
    EXPECT_TRUE(Succeeded(opened));
    EXPECT_EQ(query.recordCount(), 1);
}

TEST_F(BusyDatabaseTest, ANewCatalogueIsReadableByItsOwnerOnlyAndAnOldOneKeepsItsMode)
{
    // Under umask 022 a file created with SQLite's usual 0644 would stay readable by everyone, so
    // 0600 can't be a side effect of the environment. The mask belongs to the whole process, so it
    // is put back at the end.
    const mode_t before = ::umask(022);
    openCatalogue();
    addCamera(QStringLiteral("cam"));
    EXPECT_EQ(modeOf(dbPath()), mode_t(0600));

    QSelect.reset();
    DB.close();
    ::chmod(QFile::encodeName(dbPath()).constData(), 0640);
    // Opening and writing an existing file must not tighten its mode back to 0600.
    openCatalogue();
    addCamera(QStringLiteral("cam 2"));
    EXPECT_EQ(modeOf(dbPath()), mode_t(0640));
    ::umask(before);
}

} // namespace
