// A catalogue file that does not simply open: an older table, one that cannot be altered, one held
// by another program.

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <sqlite3.h>

#include "catalogue/cameraquery.h"
#include "catalogue/ui/cameralist.h"
#include "catalogue/ui/frmcamerasettings.h"
#include "mainwindow/frmzeltoplayer.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/otherconnection.h"
#include "tests/support/succeeded.h"

using zelto::test::Component;

namespace {

QAbstractButton* ButtonTitled(QMessageBox* box, const QString& sText)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == sText)
            return button;
    return nullptr;
}

class CatalogueOpenTest : public MainWindowTest {
protected:
    QString CataloguePath() const { return DataFile(QStringLiteral("zelto.DB3")); }

    // The catalogue as the program makes it, with one camera, then held exclusively by another program.
    void HoldCatalogueWithOneCamera(OtherConnection& other)
    {
        ASSERT_EQ(other.run("CREATE TABLE zelto (NAME Char(256) NOT NULL PRIMARY KEY, PROTOCOL Char(10), "
                            "URL Char(1024), username Char(256), password Char(256), width Integer, "
                            "height Integer, COMMENT CHAR(500));"
                            "insert into zelto (NAME, PROTOCOL, URL, width, height) "
                            "values ('cam', 'rtsp', 'h/1', 640, 480);"),
            "");
        ASSERT_EQ(other.run("begin exclusive;"), "");
    }

    QStringList ListedNames() const
    {
        QStringList names;
        QAbstractItemModel* model = Component<QTreeView>(m_cWindow.get(), "cxDBCamera")->model();
        for (int row = 0; model && row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }
};

TEST_F(CatalogueOpenTest, AnOlderCatalogueGetsItsMissingColumnsAndKeepsWhatIsSavedInThem)
{
    // Made before the remark column, and by another tool without the NAME column the list is ordered by.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(CataloguePath().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                  "create table zelto (PROTOCOL Char(10), URL Char(1024), width Integer, height Integer);"
                  "insert into zelto values ('rtsp', 'h/1', 640, 480);",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    ModalResponder responder(ModalResponder::Accept);
    Tfrmzeltoplayer* w = StartWindow();
    EXPECT_EQ(responder.count(), 0) << responder.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(w->DatabaseOpen());
    ASSERT_EQ(Catalogue(w)->recordCount(), 1);
    EXPECT_EQ(Catalogue(w)->currentRecord().URL, QStringLiteral("h/1"));

    // A camera with a remark is saved, and is there at the next start.
    zelto::TCameraQuery& query = *Catalogue(w);
    ASSERT_TRUE(query.append());
    query.setField(zelto::TCameraField::Name, QStringLiteral("Двор"));
    query.setField(zelto::TCameraField::Url, QStringLiteral("h/2"));
    query.setField(zelto::TCameraField::Comment, QStringLiteral("до вратата"));
    ASSERT_TRUE(Succeeded(query.post()));
    CloseWindow();

    w = StartWindow();
    EXPECT_EQ(responder.count(), 0);
    ASSERT_TRUE(Catalogue(w)->locate(QStringLiteral("Двор")));
    EXPECT_EQ(Catalogue(w)->currentRecord().COMMENT, QStringLiteral("до вратата"));
}

TEST_F(CatalogueOpenTest, ACatalogueThatCannotBeAlteredIsReportedWithItsPath)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(CataloguePath().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "create table cams (NAME text, URL text); create view zelto as select * from cams;",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    QSettings stored(QStringLiteral("Tavo Software"), QStringLiteral("zelto"));
    stored.setValue("Width", 1234);
    stored.setValue("Height", 777);
    stored.sync();

    ModalResponder responder(ModalResponder::Accept);
    Tfrmzeltoplayer* w = StartWindow();
    ASSERT_EQ(responder.count(), 1);
    EXPECT_EQ(responder.classes().first(), QStringLiteral("QMessageBox"));
    const QString text = responder.texts().first();
    EXPECT_TRUE(text.contains(QStringLiteral("view"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(CataloguePath()))) << text.toStdString();
    EXPECT_FALSE(w->DatabaseOpen());
    EXPECT_EQ(Catalogue(w), nullptr);
    w->SBPlayClick();
    EXPECT_EQ(Tabs(w)->count(), 0);

    // The start never read the stored size, so closing does not write its stand-in over it.
    CloseWindow();
    stored.sync();
    EXPECT_EQ(stored.value("Width").toInt(), 1234);
    EXPECT_EQ(stored.value("Height").toInt(), 777);
}

TEST_F(CatalogueOpenTest, ACatalogueHeldAtStartOpensWhenTheUserTriesAgain)
{
    OtherConnection other(CataloguePath());
    HoldCatalogueWithOneCamera(other);

    QString sText;
    ModalResponder responder([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        sText = box->text();
        other.run("commit;");
        if (QAbstractButton* retry = ButtonTitled(box, Tfrmzeltoplayer::CatalogueRetryCaption()))
            retry->click();
        else
            box->close();
    });
    Tfrmzeltoplayer* w = StartWindow();
    EXPECT_EQ(responder.count(), 1);
    EXPECT_TRUE(sText.contains(QStringLiteral("database is locked"))) << sText.toStdString();
    EXPECT_TRUE(sText.contains(QDir::toNativeSeparators(CataloguePath()))) << sText.toStdString();
    ASSERT_TRUE(w->DatabaseOpen());
    EXPECT_NO_THROW(Component<TCameraList>(w, QStringLiteral("CameraList")));
    EXPECT_EQ(ListedNames(), QStringList{QStringLiteral("cam")});
}

TEST_F(CatalogueOpenTest, ACatalogueHeldAtStartIsTriedAgainWhenTheUserAddsACamera)
{
    OtherConnection other(CataloguePath());
    HoldCatalogueWithOneCamera(other);
    QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).setValue("MAX_RECENT_FILES", 5);

    bool bEditorShown = false;
    bool bNewRowPending = false;
    ModalResponder responder([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->button(QMessageBox::Ok)->click();
        } else if (auto* editor = qobject_cast<TFrmCameraSettings*>(modal)) {
            bEditorShown = true;
            bNewRowPending = Catalogue(m_cWindow.get())->state() == zelto::TQueryState::Insert;
            Catalogue(m_cWindow.get())->cancel();
            editor->close();
        }
    });
    Tfrmzeltoplayer* w = StartWindow();
    ASSERT_EQ(responder.count(), 1);
    ASSERT_FALSE(w->DatabaseOpen());

    // Still held: "+" says so again rather than doing nothing.
    Component<QToolButton>(w, "SBAdd")->click();
    ASSERT_TRUE(WaitUntil([&] { return responder.count() == 2; }));
    EXPECT_EQ(responder.classes().last(), QStringLiteral("QMessageBox"));
    EXPECT_TRUE(responder.texts().last().contains(QStringLiteral("database is locked")));
    EXPECT_FALSE(w->DatabaseOpen());

    // Let go: "+" opens the catalogue, fills the list and adds a camera in the editor.
    ASSERT_EQ(other.run("commit;"), "");
    Component<QToolButton>(w, "SBAdd")->click();
    ASSERT_TRUE(WaitUntil([&] { return bEditorShown; }));
    EXPECT_TRUE(bNewRowPending);
    EXPECT_TRUE(w->DatabaseOpen());
    EXPECT_EQ(ListedNames(), QStringList{QStringLiteral("cam")});
    // The settings the failed start skipped are in force before anything is played or written back.
    EXPECT_EQ(w->MAX_RECENT, 5);

    // The list's own search works from now on.
    Component<QLineEdit>(w, "edSearch")->setText(QStringLiteral("ca"));
    Component<QPushButton>(w, "cxSearchDX")->click();
    EXPECT_EQ(w->FLastSearchText, QStringLiteral("ca"));
}

} // namespace
