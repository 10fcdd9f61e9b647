// The camera list beside the tabs: binding, buttons, playing, adding and the list search.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "catalogue/cameraquery.h"
#include "catalogue/ui/cameragrid.h"
#include "catalogue/ui/cameralist.h"
#include "catalogue/ui/cameralistmodel.h"
#include "catalogue/ui/frmcamerasettings.h"
#include "live/tabdata.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "settings/scaling.h"
#include "tests/catalogue/catalogue_ui_fixture.h"
#include "tests/support/component.h"
#include "tests/support/rtsptestserver.h"
#include "widgets/tabsheet.h"

using zelto::test::Component;

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// Binding ------------------------------------------------------------------------------------------

TEST_F(CatalogueUiTest, ListShowsEveryCameraInCatalogueOrderWithItsButtons)
{
    // The cameras are given out of order, so the expected list shows sorting by name, with Latin
    // letters before Cyrillic.
    StartWith({{"Порта", "10.0.0.3/a"}, {"Alpha", "10.0.0.1/a"}, {"Двор", "10.0.0.2/a"}});
    EXPECT_EQ(ListNames(), QStringList({"Alpha", "Двор", "Порта"}));

    TCameraListModel* model = ListModel();
    const double scale = m_cWindow->Scale;
    EXPECT_EQ(List()->columnWidth(0), zelto::scaled(170, scale));
    EXPECT_EQ(List()->columnWidth(1), zelto::scaled(26, scale));
    EXPECT_EQ(List()->columnWidth(2), zelto::scaled(26, scale));
    EXPECT_EQ(List()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(List()->rootIsDecorated());

    struct ColumnCase {
        int column;
        const char* caption;
        const char* hint;
        int tag;
    };
    // The tag is not the column number: column 1 carries tag 2 and column 2 carries tag 1.
    for (const ColumnCase& c : {ColumnCase{1, "⚙", "Настройки", 2}, ColumnCase{2, "▶", "Възпроизвеждане", 1}}) {
        const QModelIndex cell = model->index(1, c.column);
        EXPECT_EQ(cell.data().toString(), QString::fromUtf8(c.caption));
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), QString::fromUtf8(c.hint));
        EXPECT_EQ(model->headerData(c.column, Qt::Horizontal, TCameraListModel::TagRole).toInt(), c.tag);
        EXPECT_FALSE(cell.flags() & Qt::ItemIsEditable);
    }
    // The name is its own hint, even when it fits.
    EXPECT_EQ(model->index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Двор"));
    EXPECT_FALSE(model->index(1, 0).flags() & Qt::ItemIsEditable);
}

// Checks both directions: a click in the list moves the query's current row, and moving the query
// moves the list's focus.
TEST_F(CatalogueUiTest, ListFocusAndCatalogueRowFollowEachOther)
{
    StartWith({{"A", "h/1"}, {"B", "h/2"}, {"C", "h/3"}});
    ClickCell(List(), ListModel()->index(1, 0));
    EXPECT_EQ(Query().currentRecord().NAME, QStringLiteral("B"));

    Query().last();
    EXPECT_EQ(List()->currentIndex().row(), 2);

    // Rows added and changed elsewhere show at once.
    AddCamera({"AA", "h/4"});
    // The new row stays at the end although "AA" sorts before "B"; adding a camera does not sort
    // the list again.
    EXPECT_EQ(ListNames(), QStringList({"A", "B", "C", "AA"}));
    EXPECT_EQ(List()->currentIndex().row(), 3);
    // No post() follows, so the list must show the edited field before it is saved.
    Query().setField(zelto::TCameraField::Name, QStringLiteral("AB"));
    EXPECT_EQ(ListNames().last(), QStringLiteral("AB"));
}

TEST_F(CatalogueUiTest, ListNeverShowsAPassword)
{
    StartWith({{"Гараж", "10.0.0.1/live", "rtsp", "admin", "Pa55-tajna"}});
    // A widget does not take ownership of a style set on it, so the recorder is parented to the
    // list to be deleted with it.
    auto* recorder = new PaintedTextRecorder;
    recorder->setParent(List());
    List()->setStyle(recorder);
    List()->viewport()->repaint();
    // Without this the loop below would pass even if nothing had been painted.
    ASSERT_FALSE(recorder->texts().isEmpty());
    for (const QString& text : recorder->texts())
        EXPECT_FALSE(text.contains(QStringLiteral("Pa55"))) << text.toStdString();
    // Painting covers only what is visible, so the model is also asked directly for the roles that
    // tooltips, editors and screen readers use.
    for (int column = 0; column < ListModel()->columnCount(); ++column)
        for (int role : {Qt::DisplayRole, Qt::ToolTipRole, Qt::EditRole, Qt::AccessibleTextRole})
            EXPECT_FALSE(ListModel()->index(0, column).data(role).toString().contains(QStringLiteral("Pa55")));
    // The stored value must also differ from the password as it was typed.
    EXPECT_NE(StoredPassword(QStringLiteral("Гараж")), QStringLiteral("Pa55-tajna"));
}

// Playing ------------------------------------------------------------------------------------------------

class CameraListPlayTest : public CatalogueUiTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the server check then stops a test early if there is
        // nothing to play from.
        CatalogueUiTest::SetUp();
        ASSERT_TRUE(m_cServer.ok());
    }
    // Polls until every tab's player reports mpsPlay. A tab may exist before its sheet data or
    // player does, so nulls count as not ready yet. With no tabs it is true at once, so callers
    // check the tab list first.
    bool AllTabsPlay()
    {
        return WaitUntil([this] {
            for (int i = 0; i < ::Tabs(m_cWindow.get())->count(); ++i) {
                TTabSheet* sheet = TabAt(m_cWindow.get(), i);
                if (!sheet || !sheet->Data || !sheet->Data->Player || sheet->Data->Player->GetState() != mpsPlay)
                    return false;
            }
            return true;
        });
    }
    RtspTestServer m_cServer;
};

TEST_F(CameraListPlayTest, AddedCameraPlaysByButtonByNameAndFromTheMenu)
{
    const QString hd = Q(m_cServer.url("hd"));
    const QString pal = Q(m_cServer.url("pal"));
    const QString secure = Q(m_cServer.url("secure"));
    StartWith({{"Б-пал", pal}, {"В-защитена", secure, "rtsp", RtspTestServer::kUser, RtspTestServer::kPassword}});

    // Add through the editor: a new row with the defaults, filled in the grid and saved.
    int nEditorShown = 0;
    // Handles the editor while it is open as a modal window, so the grid is filled and saved from
    // inside this callback. Other modal windows are ignored.
    ModalResponder responder([&](QWidget* modal) {
        auto* editor = qobject_cast<TFrmCameraSettings*>(modal);
        if (!editor)
            return;
        ++nEditorShown;
        EXPECT_EQ(Query().state(), zelto::TQueryState::Insert);
        EXPECT_EQ(Query().currentRecord().width, 1280);
        EXPECT_EQ(Query().currentRecord().height, 720);
        QAbstractItemModel* grid = Grid(editor)->model();
        // The appended row is the query's current one, and its index is used as the grid row to
        // fill.
        const int row = Query().currentIndex();
        grid->setData(grid->index(row, 0), QStringLiteral("А-хд"));
        grid->setData(grid->index(row, 2), hd);
        Click(editor, "SBSave");
        Click(editor, "SBExit");
    });
    Component<QToolButton>(m_cWindow.get(), "SBAdd")->click();
    // Waits for the editor to have been shown once and hidden again before the results are read.
    ASSERT_TRUE(WaitUntil([&] { return nEditorShown == 1 && !Editor()->isVisible(); }));
    // The list keeps the new camera last, while the stored names come back sorted with it first.
    // Row 2 is therefore the new camera in the steps below.
    EXPECT_EQ(ListNames(), QStringList({"Б-пал", "В-защитена", "А-хд"}));
    EXPECT_EQ(StoredNames(), QStringList({"А-хд", "Б-пал", "В-защитена"}));

    // "▶" on the new row.
    ClickCell(List(), ListModel()->index(2, TCameraListModel::PlayColumn));
    ASSERT_TRUE(WaitUntil([&] { return ::Tabs(m_cWindow.get())->count() == 1; }));
    EXPECT_EQ(Tabs(), QStringList({"А-хд|" + hd}));

    // A double-click on the name plays that row; on empty space below the rows, nothing.
    DoubleClickCell(List(), ListModel()->index(0, TCameraListModel::NameColumn));
    ASSERT_TRUE(WaitUntil([&] { return ::Tabs(m_cWindow.get())->count() == 2; }));
    const QPoint below(5, List()->viewport()->height() - 3);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    // Gives a tab opened by mistake time to appear; checking the count straight away could miss
    // it.
    QTest::qWait(200);
    EXPECT_EQ(::Tabs(m_cWindow.get())->count(), 2);

    // Close the tabs, select all three rows (in reverse) and play them from the context menu.
    Component<QAction>(m_cWindow.get(), "Close1")->trigger();
    // A plain click replaces the selection and the Ctrl clicks extend it. Rows are picked as 2, 1,
    // 0, but the tabs are expected in list order, so playing must not follow the order of
    // selection.
    ClickCell(List(), ListModel()->index(2, 0));
    ClickCell(List(), ListModel()->index(1, 0), Qt::ControlModifier);
    ClickCell(List(), ListModel()->index(0, 0), Qt::ControlModifier);
    Component<QAction>(m_cWindow.get(), "P1")->trigger();
    const QString secureWithLogin = secure.left(7) + "viewer:s3cret@" + secure.mid(7);
    EXPECT_EQ(Tabs(), QStringList({"Б-пал|" + pal, "В-защитена|" + secureWithLogin, "А-хд|" + hd}));
    EXPECT_TRUE(AllTabsPlay());
    // The last row played is the catalogue's current row, and the list follows it.
    EXPECT_EQ(Query().currentRecord().NAME, QStringLiteral("А-хд"));
    EXPECT_EQ(List()->currentIndex().row(), 2);
}

TEST_F(CatalogueUiTest, MenuPlayWithNothingSelectedDoesNothing)
{
    StartWith({{"A", "h/1"}});
    // clearSelection() leaves the current index alone, so the menu must go by the selection and
    // not by the focused row.
    List()->selectionModel()->clearSelection();
    Component<QAction>(m_cWindow.get(), "P1")->trigger();
    EXPECT_EQ(::Tabs(m_cWindow.get())->count(), 0);
}

TEST_F(CatalogueUiTest, SettingsButtonOpensTheEditorOnThatRow)
{
    StartWith({{"A", "h/1"}, {"B", "h/2"}, {"C", "h/3"}});
    QString sCurrentInEditor;
    ModalResponder responder([&](QWidget* modal) {
        if (auto* editor = qobject_cast<TFrmCameraSettings*>(modal)) {
            sCurrentInEditor = Grid(editor)->currentIndex().data().toString();
            // Closing the editor ends its modal state and lets the test go on.
            editor->close();
        }
    });
    ClickCell(List(), ListModel()->index(1, TCameraListModel::SettingsColumn));
    ASSERT_TRUE(WaitUntil([&] { return !sCurrentInEditor.isEmpty(); }));
    EXPECT_EQ(sCurrentInEditor, QStringLiteral("B"));
    // The settings cell must not also start the camera.
    EXPECT_EQ(::Tabs(m_cWindow.get())->count(), 0);
}

// Searching -----------------------------------------------------------------------------------------------

struct SearchStep {
    const char* text;
    const char* expectFocused; // the name focused afterwards
    // The expected return value of the search, kept apart from the focus because a miss leaves the
    // focus on a valid row.
    bool found;
};

// The steps depend on each other, since each starts from the focus and the last search text left
// by the one before. Repeating "камера" visits rows 0, 2 and 4, then row 0 again. "Камера" is then
// searched from row 2 and lands on row 0, not row 4, which shows that changed letter case starts
// over.
TEST_F(CatalogueUiTest, ListSearchStepsThroughMatchesAndWraps)
{
    StartWith(
        {{"Вход камера", "h/1"}, {"Двор", "h/2"}, {"КАМЕРА гараж", "h/3"}, {"Офис", "h/4"}, {"Склад камера", "h/5"}});
    // Names in catalogue order: Вход камера, Двор, КАМЕРА гараж, Офис, Склад камера.
    const SearchStep steps[] = {
        {"камера", "Вход камера", true},  // first match from the top
        {"камера", "КАМЕРА гараж", true}, // the same text goes on, whatever the case of the name
        {"камера", "Склад камера", true}, {"камера", "Вход камера", true}, // wraps to the first match
        {"камера", "КАМЕРА гараж", true},
        {"Камера", "Вход камера", true},              // other letter case: a new search from the top
        {"офи", "Офис", true}, {"офи", "Офис", true}, // a single match keeps the focus
        {"nothing", "Офис", false},                   // no match leaves the focus where it was
        {"камера", "Вход камера", true},              // and the next search starts from the top
        {"", "Вход камера", false},                   // an empty box does nothing
    };
    QLineEdit* search = Component<QLineEdit>(m_cWindow.get(), "edSearch");
    for (const SearchStep& step : steps) {
        search->setText(QString::fromUtf8(step.text));
        const bool found = CameraList()->FindNextInTreeList(search->text(), List());
        EXPECT_EQ(found, step.found) << step.text;
        EXPECT_EQ(List()->currentIndex().data().toString(), QString::fromUtf8(step.expectFocused)) << step.text;
        // The query's current record must move with the focus, so a found camera is also the one
        // that later actions work on.
        EXPECT_EQ(Query().currentRecord().NAME, QString::fromUtf8(step.expectFocused)) << step.text;
    }
    // The empty last step neither searches nor overwrites the remembered text, so "камера" from
    // the step before is still there.
    EXPECT_EQ(m_cWindow->FLastSearchText, QStringLiteral("камера"));
    Component<QLineEdit>(m_cWindow.get(), "edSearch")->setText(QStringLiteral("nothing"));
    Component<QPushButton>(m_cWindow.get(), "cxSearchDX")->click();
    // A search without a match clears the remembered text, which is why the next search begins at
    // the top even if the same text is entered again.
    EXPECT_TRUE(m_cWindow->FLastSearchText.isEmpty());
}
