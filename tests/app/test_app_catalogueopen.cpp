// A catalogue file that opens but whose table the query cannot read.

#include <QTabWidget>

#include <sqlite3.h>

#include "app/frmzeltoplayer.h"
#include "tests/app/apptestsupport.h"

TEST_F(MainWindowTest, ACatalogueQueryThatCannotOpenIsReportedAsAFailedOpen)
{
    // Made by another tool, without the NAME column the list is ordered by.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DataFile(QStringLiteral("zelto.DB3")).toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "create table zelto (PROTOCOL Char(10), URL Char(1024)); insert into zelto values ('rtsp', 'h/1');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    ModalResponder responder(ModalResponder::Accept);
    Tfrmzeltoplayer* w = StartWindow();
    ASSERT_EQ(responder.count(), 1);
    EXPECT_EQ(responder.classes().first(), QStringLiteral("QMessageBox"));
    EXPECT_TRUE(responder.texts().first().contains(QStringLiteral("no such column"))) << responder.texts().first().toStdString();
    EXPECT_FALSE(w->DatabaseOpen());
    EXPECT_EQ(w->QSelect(), nullptr);
    w->SBPlayClick();
    EXPECT_EQ(w->cxPageVideo->count(), 0);
}
