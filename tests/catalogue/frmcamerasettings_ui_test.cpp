// The catalogue editor: layout, editing with its checks, copy, delete, marks, sorting, search and play.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <sqlite3.h>

#include <functional>
#include <utility>

#include "catalogue/cameramodel.h"
#include "catalogue/cameraquery.h"
#include "catalogue/ui/cameragrid.h"
#include "catalogue/ui/cameragriddelegate.h"
#include "catalogue/ui/cameralist.h"
#include "catalogue/ui/cameralistmodel.h"
#include "catalogue/ui/frmcamerasettings.h"
#include "mainwindow/frmzeltoplayer.h"
#include "settings/scaling.h"
#include "tests/catalogue/catalogue_ui_fixture.h"
#include "tests/support/component.h"
#include "tests/support/otherconnection.h"
#include "tests/support/succeeded.h"

using zelto::test::Component;

using zelto::TCameraField;
using zelto::TCameraModel;
using zelto::test::Component;

namespace {

int ColumnOf(TCameraField field)
{
    return TCameraModel::columnOfField(field);
}

} // namespace

class CameraSettingsTest : public CatalogueUiTest {
protected:
    // The editor shown as the list shows it, but without blocking the test.
    TFrmCameraSettings* Open(const std::vector<TestCamera>& cameras)
    {
        StartWith(cameras);
        TFrmCameraSettings* editor = Editor();
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
        return editor;
    }
    void TearDown() override
    {
        if (m_cWindow)
            if (auto* editor = m_cWindow->findChild<TFrmCameraSettings*>())
                editor->hide();
        CatalogueUiTest::TearDown();
    }
    // Types into a cell as the grid's in-place editor would leave it.
    void SetCell(TFrmCameraSettings* editor, TCameraField field, const QString& sText)
    {
        QAbstractItemModel* model = Grid(editor)->model();
        model->setData(model->index(Query().currentIndex(), ColumnOf(field)), sText);
    }
    // A click on a column's title, as the user sorts.
    void ClickTitle(TFrmCameraSettings* editor, TCameraField field)
    {
        QHeaderView* header = Grid(editor)->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(header->sectionViewportPosition(ColumnOf(field)) + 5, 5));
    }
    void GoTo(const QString& sName) { ASSERT_TRUE(Query().locate(sName)); }
    void Mark(TFrmCameraSettings* editor, const QString& sName)
    {
        GoTo(sName);
        Click(editor, "SBMarkUnmark");
    }
    // A row as another program may have left it, written straight into the file, then read again.
    void WriteRawRow(const QString& sName, const QString& sUrl, int nWidth, int nHeight)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DataFile(QStringLiteral("zelto.DB3")).toUtf8().constData(), &db), SQLITE_OK);
        const QString sql = QStringLiteral("insert into zelto (NAME, PROTOCOL, URL, width, height) "
                                           "values ('%1', 'rtsp', '%2', %3, %4)")
                                .arg(sName, sUrl)
                                .arg(nWidth)
                                .arg(nHeight);
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        EXPECT_TRUE(Succeeded(Query().open()));
    }
    QStringList MarkedNames(TFrmCameraSettings* editor)
    {
        QStringList names;
        for (int row = 0; row < Query().recordCount(); ++row)
            if (editor->Marks().isRowMarked(row))
                names << Query().record(row).NAME;
        return names;
    }
};

// Layout ----------------------------------------------------------------------------------------------

TEST_F(CameraSettingsTest, WindowCarriesEveryComponentWithItsTexts)
{
    TFrmCameraSettings* editor = Open({{"A", "h/1"}});
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Настройки"));
    EXPECT_TRUE(editor->isModal());

    struct ButtonCase {
        const char* name;
        const char* hint;
        const char* caption;
    };
    const ButtonCase buttons[] = {
        {"SBAdd", "Добавяне", ""},
        {"SBSave", "Запис", ""},
        {"SBCopy", "Копиране", ""},
        {"SBDelete", "Изтриване", ""},
        {"SBMarkUnmark", "Маркира/Размаркира", ""},
        {"SBMarkAll", "Маркира всичко", ""},
        {"SBClear", "Размаркира всичко", ""},
        {"SBExit", "Изход", ""},
        {"SBPlay", "Възпроизвеждане", ""},
        {"SBPause", "Пауза", ""},
        {"SBStop", "Стоп", ""},
        {"SBFirst", "Първи запис", "<<"},
        {"SBPrior", "Предишен запис", "<"},
        {"SBNext", "Следващ запис", ">"},
        {"SBLast", "Последен запис", ">>"},
    };
    for (const ButtonCase& c : buttons) {
        auto* button = editor->findChild<QToolButton*>(QLatin1String(c.name));
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        if (*c.caption)
            EXPECT_EQ(button->text(), QString::fromUtf8(c.caption)) << c.name;
        else
            EXPECT_FALSE(button->icon().isNull()) << c.name;
    }
    // Head: four on the left, four on the right, in this order.
    auto x = [editor](const char* sButton) { return Component<QToolButton>(editor, sButton)->x(); };
    EXPECT_LT(x("SBAdd"), x("SBSave"));
    EXPECT_LT(x("SBDelete"), x("SBMarkUnmark"));
    EXPECT_LT(x("SBClear"), x("SBExit"));
    EXPECT_GT(Component<QToolButton>(editor, "SBExit")->geometry().right(), editor->width() - 10);
    EXPECT_EQ(Component<QLabel>(editor, "Label1")->text(), QStringLiteral("Търсене:"));
    EXPECT_EQ(Component<QPushButton>(editor, "BSearch")->text(), QStringLiteral("Търси"));

    // Play, pause and stop: at most one down, and all may be up.
    auto* play = Component<QToolButton>(editor, "SBPlay");
    auto* pause = Component<QToolButton>(editor, "SBPause");
    auto* stop = Component<QToolButton>(editor, "SBStop");
    pause->setChecked(true);
    stop->setChecked(true);
    EXPECT_FALSE(pause->isChecked());
    stop->setChecked(false);
    EXPECT_FALSE(play->isChecked() || pause->isChecked() || stop->isChecked());

    TCameraGrid* grid = Grid(editor);
    QStringList titles;
    for (int visual = 0; visual < grid->model()->columnCount(); ++visual) {
        const int column = grid->horizontalHeader()->logicalIndex(visual);
        if (!grid->isColumnHidden(column))
            titles << grid->model()->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titles, QStringList({"Име", "Протокол", "URL", "Потребител", "Парола", "Забележка", "Подпоток"}));
    EXPECT_EQ(grid->columnWidth(ColumnOf(TCameraField::Url)), zelto::scaled(338, m_cWindow->Scale));
    EXPECT_EQ(grid->columnWidth(ColumnOf(TCameraField::SubStream)), zelto::scaled(338, m_cWindow->Scale));
    EXPECT_EQ(grid->columnWidth(ColumnOf(TCameraField::Comment)), zelto::scaled(243, m_cWindow->Scale));
    EXPECT_GT(grid->columnWidth(ColumnOf(TCameraField::Name)), grid->columnWidth(ColumnOf(TCameraField::Protocol)));

    QStringList items;
    for (QAction* item : Component<QMenu>(editor, "PopupMenu1")->actions())
        items << item->objectName() + "=" + item->text() + (item->isEnabled() ? "" : " (off)");
    EXPECT_EQ(items,
        QStringList({"N3=Добавяне", "N2=Запис", "N5=Копиране", "N4=Изтриване", "N1=Възпроизвеждане",
            "N6=Маркира/Размаркира", "N7=Маркира всичко", "N8=Размаркира всичко", "NDiscover=Търси камери в мрежата",
            "Cam1=Камера 1 (off)", "Cam2=Камера 2 (off)", "Cam3=Камера 3 (off)", "Cam4=Камера 4 (off)"}));
    // The window's own focus child: the application's focus also needs X focus, which a bare Xvfb may not give.
    EXPECT_EQ(editor->focusWidget(), Grid(editor));
}

TEST_F(CameraSettingsTest, ProtocolListOffersButDoesNotRestrict)
{
    TFrmCameraSettings* editor = Open({{"A", "h/1"}});
    const QModelIndex cell = Grid(editor)->model()->index(0, ColumnOf(TCameraField::Protocol));
    Grid(editor)->setCurrentIndex(cell);
    Grid(editor)->edit(cell);
    auto* combo = qobject_cast<QComboBox*>(Grid(editor)->openEditor());
    ASSERT_NE(combo, nullptr);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    EXPECT_EQ(offered, QStringList({"rtsp", "http", "rtp", "mms", "local file"}));
    combo->setCurrentText(QStringLiteral("rtmp"));
    Click(editor, "SBSave");
    EXPECT_EQ(Query().record(0).PROTOCOL, QStringLiteral("rtmp"));
    EXPECT_EQ(Query().state(), zelto::TQueryState::Browse);
}

// Checks ---------------------------------------------------------------------------------------------

struct CheckCase {
    const char* name;
    const char* url;
    const char* width;
    const char* height;
    const char* message;
    int column; // where the grid's current column ends
};

TEST_F(CameraSettingsTest, SaveShowsTheFirstFailedCheckAndKeepsTheRowPending)
{
    TFrmCameraSettings* editor = Open({});
    const int comment = ColumnOf(TCameraField::Comment);
    const CheckCase cases[] = {
        {"   ", "", "1280", "720", "Не сте въвели Име.", ColumnOf(TCameraField::Name)},
        {"Вход", "", "1280", "720", "Не сте въвели URL.", ColumnOf(TCameraField::Url)},
        {"Вход", "h/1", "0", "720", "Не сте въвели ширина.", comment},
        {"Вход", "h/1", "1280", "0", "Не сте въвели височина.", comment},
    };
    for (const CheckCase& c : cases) {
        Trigger(editor, "N3"); // the menu's "Добавяне" appends like the button
        ASSERT_EQ(Query().state(), zelto::TQueryState::Insert);
        SetCell(editor, TCameraField::Name, QString::fromUtf8(c.name));
        SetCell(editor, TCameraField::Url, QString::fromUtf8(c.url));
        Query().setField(TCameraField::Width, QString::fromUtf8(c.width));
        Query().setField(TCameraField::Height, QString::fromUtf8(c.height));
        Grid(editor)->setCurrentIndex(Grid(editor)->model()->index(Query().currentIndex(), comment));
        {
            ModalResponder responder(Answer(QMessageBox::Ok));
            Click(editor, "SBSave");
            EXPECT_EQ(MessageTexts(responder), QStringList({QString::fromUtf8(c.message)})) << c.message;
        }
        EXPECT_EQ(Query().state(), zelto::TQueryState::Insert) << c.message;
        EXPECT_EQ(Query().currentRecord().NAME, QString::fromUtf8(c.name)) << c.message;
        EXPECT_EQ(Grid(editor)->currentIndex().column(), c.column) << c.message;
        Query().cancel();
    }
    EXPECT_TRUE(StoredNames().isEmpty());
}

// A camera added by hand with the keyboard alone: after "+" the new row's name is being edited, typing on a
// selected cell edits it, Tab goes on to the next cell; a double click still plays the row.
TEST_F(CameraSettingsTest, ANewRowIsFilledInByTypingAlone)
{
    TFrmCameraSettings* editor = Open({{"A", "h/1"}});
    TCameraGrid* grid = Grid(editor);
    QTest::mouseClick(Component<QToolButton>(editor, "SBAdd"), Qt::LeftButton);
    ASSERT_EQ(Query().state(), zelto::TQueryState::Insert);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(Query().currentIndex(), ColumnOf(TCameraField::Name)));
    ASSERT_NE(grid->openEditor(), nullptr) << "the new row's name is not being edited";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Dvor"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(Query().currentRecord().NAME, QStringLiteral("Dvor"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("rtsp"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10.0.0.7/live"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return grid->openEditor() == nullptr; }));
    // On a selected cell that is not being edited, the first key typed starts editing it and is kept.
    grid->setCurrentIndex(grid->model()->index(Query().currentIndex(), ColumnOf(TCameraField::Comment)));
    QTest::keyClick(grid, 'N');
    ASSERT_NE(grid->openEditor(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ovo"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return grid->openEditor() == nullptr; }));
    Click(editor, "SBSave");
    ASSERT_EQ(Query().state(), zelto::TQueryState::Browse);
    EXPECT_EQ(StoredNames(), QStringList({"A", "Dvor"}));
    ASSERT_TRUE(Query().locate(QStringLiteral("Dvor")));
    const zelto::CameraRecord row = Query().currentRecord();
    EXPECT_EQ(row.PROTOCOL, QStringLiteral("rtsp"));
    EXPECT_EQ(row.URL, QStringLiteral("10.0.0.7/live"));
    EXPECT_EQ(row.COMMENT, QStringLiteral("Novo"));

    // A double click on a cell plays its row, and edits nothing.
    const QModelIndex cell = grid->model()->index(Query().currentIndex(), ColumnOf(TCameraField::Name));
    DoubleClickCell(grid, cell);
    EXPECT_EQ(grid->openEditor(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !Tabs().isEmpty(); })) << "the row was not played";
    EXPECT_EQ(Tabs().value(0), QStringLiteral("Dvor|rtsp://10.0.0.7/live"));
}

// The camera list's "+" opens the editor on the new row, its name being edited.
TEST_F(CameraSettingsTest, TheListsAddButtonOpensTheEditorWithTheNewNameBeingEdited)
{
    StartWith({{"A", "h/1"}});
    bool bTyped = false;
    ModalResponder responder([&](QWidget* modal) {
        auto* editor = qobject_cast<TFrmCameraSettings*>(modal);
        if (!editor || bTyped || !QTest::qWaitForWindowActive(editor))
            return;
        bTyped = true;
        EXPECT_NE(Grid(editor)->openEditor(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Dvor"));
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("h/2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(WaitUntil([&] { return Grid(editor)->openEditor() == nullptr; }));
        editor->reject();
    });
    Component<QToolButton>(m_cWindow.get(), "SBAdd")->click();
    ASSERT_TRUE(bTyped);
    EXPECT_EQ(StoredNames(), QStringList({"A", "Dvor"}));
    ASSERT_TRUE(Query().locate(QStringLiteral("Dvor")));
    EXPECT_EQ(Query().currentRecord().URL, QStringLiteral("h/2"));
}

TEST_F(CameraSettingsTest, DuplicateNameOnAddOrRenameIsRefusedAndStaysPending)
{
    TFrmCameraSettings* editor = Open({{"Алфа", "h/1"}, {"Бета", "h/2"}});
    {
        ModalResponder responder(Answer(QMessageBox::Ok));
        Click(editor, "SBAdd");
        SetCell(editor, TCameraField::Name, QStringLiteral("Алфа"));
        SetCell(editor, TCameraField::Url, QStringLiteral("h/3"));
        Click(editor, "SBSave");
        EXPECT_EQ(MessageTexts(responder), QStringList({"Вече има такова Име"}));
    }
    EXPECT_EQ(Query().state(), zelto::TQueryState::Insert);
    EXPECT_EQ(Query().currentRecord().URL, QStringLiteral("h/3"));
    SetCell(editor, TCameraField::Name, QStringLiteral("Гама"));
    Click(editor, "SBSave");
    EXPECT_EQ(StoredNames(), QStringList({"Алфа", "Бета", "Гама"}));

    GoTo(QStringLiteral("Бета"));
    {
        ModalResponder responder(Answer(QMessageBox::Ok));
        SetCell(editor, TCameraField::Name, QStringLiteral("Алфа"));
        Click(editor, "SBSave");
        EXPECT_EQ(MessageTexts(responder), QStringList({zelto::TCameraQuery::MsgDuplicateName()}));
    }
    EXPECT_EQ(Query().state(), zelto::TQueryState::Edit);
    EXPECT_EQ(StoredNames(), QStringList({"Алфа", "Бета", "Гама"}));
}

TEST_F(CameraSettingsTest, CopyKeepsEveryFieldAndASecondCopyIsADuplicate)
{
    TFrmCameraSettings* editor =
        Open({{"Вход", "10.0.0.5/live", "http", "admin", "tajna", "до вратата", "rtsp://admin:tajna@10.0.0.5/sub"}});
    Query().setField(TCameraField::Width, QStringLiteral("640"));
    Query().setField(TCameraField::Height, QStringLiteral("480"));
    ASSERT_TRUE(Succeeded(Query().post()));

    Click(editor, "SBCopy");
    EXPECT_EQ(Query().state(), zelto::TQueryState::Browse);
    zelto::CameraRecord copy = Query().currentRecord();
    EXPECT_EQ(copy.NAME, QStringLiteral("Копие на Вход"));
    zelto::CameraRecord expected = Query().record(0);
    expected.NAME = copy.NAME;
    EXPECT_TRUE(copy == expected);
    EXPECT_EQ(copy.width, 640);
    EXPECT_EQ(copy.height, 480);
    // The sub stream address gave the row's own login up to the row when it was written.
    EXPECT_EQ(copy.SUBSTREAM, QStringLiteral("rtsp://10.0.0.5/sub"));
    EXPECT_EQ(StoredNames(), QStringList({"Вход", "Копие на Вход"}));

    GoTo(QStringLiteral("Вход"));
    {
        ModalResponder responder(Answer(QMessageBox::Ok));
        Trigger(editor, "N5");
        EXPECT_EQ(MessageTexts(responder), QStringList({zelto::TCameraQuery::MsgDuplicateName()}));
    }
    EXPECT_EQ(Query().state(), zelto::TQueryState::Insert);
    EXPECT_EQ(Query().currentRecord().NAME, QStringLiteral("Копие на Вход"));
    EXPECT_EQ(StoredNames(), QStringList({"Вход", "Копие на Вход"}));
}

// Delete and marks -------------------------------------------------------------------------------------

TEST_F(CameraSettingsTest, DeleteAsksOnceAndRemovesExactlyTheMarkedRows)
{
    TFrmCameraSettings* editor = Open({{"A", "h/1"}, {"B", "h/2"}, {"C", "h/3"}, {"D", "h/4"}, {"E", "h/5"}});
    for (const char* name : {"A", "C", "E"})
        Mark(editor, QString::fromLatin1(name));
    GoTo(QStringLiteral("B"));
    {
        ModalResponder responder(Answer(QMessageBox::No));
        Click(editor, "SBDelete");
        EXPECT_EQ(MessageTexts(responder), QStringList({"Сигурни ли сте?"}));
    }
    EXPECT_EQ(StoredNames(), QStringList({"A", "B", "C", "D", "E"}));
    EXPECT_EQ(MarkedNames(editor), QStringList({"A", "C", "E"}));
    {
        ModalResponder responder(Answer(QMessageBox::Yes));
        Click(editor, "SBDelete");
        EXPECT_EQ(MessageTexts(responder), QStringList({TFrmCameraSettings::DeleteQuestion()}))
            << "one question for all three";
    }
    EXPECT_EQ(StoredNames(), QStringList({"B", "D"}));
    EXPECT_EQ(ListNames(), QStringList({"B", "D"}));
    EXPECT_TRUE(MarkedNames(editor).isEmpty());

    // Without marks only the current row goes.
    GoTo(QStringLiteral("D"));
    {
        ModalResponder responder(Answer(QMessageBox::Yes));
        Trigger(editor, "N4");
    }
    EXPECT_EQ(StoredNames(), QStringList({"B"}));
}

TEST_F(CameraSettingsTest, DeleteQuestionDefaultsToNo)
{
    TFrmCameraSettings* editor = Open({{"A", "h/1"}});
    int nDefaultIsNo = -1;
    ModalResponder responder([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            nDefaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
            box->close(); // closing the box is no "Yes"
        }
    });
    Click(editor, "SBDelete");
    EXPECT_EQ(nDefaultIsNo, 1);
    EXPECT_EQ(StoredNames(), QStringList({"A"}));
}

TEST_F(CameraSettingsTest, MarksToggleAreDrawnRedAndMarkAllEndsOnTheLastRow)
{
    TFrmCameraSettings* editor = Open({{"A", "h/1"}, {"B", "h/2"}, {"C", "h/3"}});
    auto cellColour = [&](int nRow) {
        const QRect cell = Grid(editor)->visualRect(Grid(editor)->model()->index(nRow, 1));
        return Grid(editor)->viewport()->grab().toImage().pixelColor(cell.left() + 2, cell.top() + 2);
    };
    Mark(editor, QStringLiteral("B"));
    GoTo(QStringLiteral("A"));
    EXPECT_EQ(MarkedNames(editor), QStringList({"B"}));
    EXPECT_EQ(cellColour(1), TCameraGridDelegate::MarkColor());
    EXPECT_NE(cellColour(2), TCameraGridDelegate::MarkColor());

    Mark(editor, QStringLiteral("B"));
    GoTo(QStringLiteral("A"));
    EXPECT_TRUE(MarkedNames(editor).isEmpty());
    EXPECT_NE(cellColour(1), TCameraGridDelegate::MarkColor());

    Click(editor, "SBMarkAll");
    EXPECT_EQ(MarkedNames(editor), QStringList({"A", "B", "C"}));
    EXPECT_EQ(Query().currentRecord().NAME, QStringLiteral("C"));
    EXPECT_EQ(Grid(editor)->currentIndex().row(), 2);
    EXPECT_EQ(List()->currentIndex().row(), 2);
    Trigger(editor, "N8");
    EXPECT_TRUE(MarkedNames(editor).isEmpty());
}

// Sorting -----------------------------------------------------------------------------------------------

TEST_F(CameraSettingsTest, TitleClicksToggleTheOrderClearMarksAndTheListFollows)
{
    TFrmCameraSettings* editor = Open({{"A", "h/1", "rtsp"}, {"B", "h/2", "http"}, {"C", "h/3", "mms"}});
    struct SortStep {
        TCameraField field;
        const char* ordering;
        QStringList names;
    };
    const SortStep steps[] = {
        {TCameraField::Name, "order by NAME desc", {"C", "B", "A"}},
        {TCameraField::Name, "order by NAME asc", {"A", "B", "C"}},
        {TCameraField::Protocol, "order by PROTOCOL asc", {"B", "C", "A"}},
        {TCameraField::Protocol, "order by PROTOCOL desc", {"A", "C", "B"}},
    };
    for (const SortStep& step : steps) {
        Mark(editor, QStringLiteral("B"));
        ClickTitle(editor, step.field);
        EXPECT_EQ(Query().orderingLine(), QString::fromLatin1(step.ordering));
        EXPECT_EQ(ListNames(), step.names) << step.ordering;
        EXPECT_TRUE(MarkedNames(editor).isEmpty()) << step.ordering;
        EXPECT_EQ(Query().currentIndex(), 0);
        EXPECT_EQ(List()->currentIndex().row(), 0);
    }
}

TEST_F(CameraSettingsTest, PendingRowIsWrittenBeforeSorting)
{
    TFrmCameraSettings* editor = Open({{"A", "h/1"}, {"B", "h/2"}});
    GoTo(QStringLiteral("B"));
    SetCell(editor, TCameraField::Name, QStringLiteral("0-B"));
    ASSERT_EQ(Query().state(), zelto::TQueryState::Edit);
    ClickTitle(editor, TCameraField::Name);
    EXPECT_EQ(StoredNames(), QStringList({"0-B", "A"}));
    EXPECT_EQ(ListNames(), QStringList({"A", "0-B"}));
}

TEST_F(CameraSettingsTest, ARefusedRowHoldsUpSortingUntilTheUserGivesItUp)
{
    TFrmCameraSettings* editor = Open({{"A", "h/1"}, {"B", "h/2"}});
    Mark(editor, QStringLiteral("A"));
    GoTo(QStringLiteral("B"));
    SetCell(editor, TCameraField::Name, QStringLiteral("A"));
    {
        ModalResponder responder(Answer(QMessageBox::No));
        ClickTitle(editor, TCameraField::Name);
        EXPECT_EQ(MessageTexts(responder),
            QStringList({zelto::TCameraQuery::MsgDuplicateName(), TFrmCameraSettings::DiscardQuestion()}));
    }
    EXPECT_EQ(Query().orderingLine(), QStringLiteral("order by name asc"));
    EXPECT_EQ(Query().state(), zelto::TQueryState::Edit);
    EXPECT_EQ(Query().currentRecord().NAME, QStringLiteral("A"));
    EXPECT_EQ(MarkedNames(editor), QStringList({"A"}));
    {
        ModalResponder responder(Answer(QMessageBox::Yes));
        ClickTitle(editor, TCameraField::Name);
    }
    EXPECT_EQ(Query().orderingLine(), QStringLiteral("order by NAME desc"));
    EXPECT_EQ(ListNames(), QStringList({"B", "A"}));
    EXPECT_EQ(StoredNames(), QStringList({"A", "B"}));
}

// Closing -----------------------------------------------------------------------------------------------

TEST_F(CameraSettingsTest, EveryWayOfClosingWritesTheRowBeingEdited)
{
    TFrmCameraSettings* editor = Open({{"A", "h/1"}});
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Exit", [editor] { Click(editor, "SBExit"); }},
        {"the close box", [editor] { editor->close(); }},
        {"Esc", [editor] { QTest::keyClick(Grid(editor), Qt::Key_Escape); }},
    };
    int nCamera = 0;
    for (const auto& [sWay, fnClose] : ways) {
        SCOPED_TRACE(sWay);
        if (!editor->isVisible()) {
            editor->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        }
        Click(editor, "SBAdd");
        const QString name = QStringLiteral("new %1").arg(++nCamera);
        SetCell(editor, TCameraField::Name, name);
        SetCell(editor, TCameraField::Url, QStringLiteral("h/new"));
        fnClose();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_FALSE(Query().isPending());
        EXPECT_TRUE(StoredNames().contains(name));
    }
}

TEST_F(CameraSettingsTest, ARowThatCannotBeWrittenKeepsTheEditorOpenUntilTheUserGivesItUp)
{
    TFrmCameraSettings* editor = Open({{"A", "h/1"}});
    Click(editor, "SBAdd");
    SetCell(editor, TCameraField::Name, QStringLiteral("A"));
    SetCell(editor, TCameraField::Url, QStringLiteral("h/2"));
    {
        ModalResponder responder(Answer(QMessageBox::No));
        Click(editor, "SBExit");
        EXPECT_EQ(MessageTexts(responder),
            QStringList({zelto::TCameraQuery::MsgDuplicateName(), TFrmCameraSettings::DiscardQuestion()}));
    }
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Query().state(), zelto::TQueryState::Insert);
    EXPECT_EQ(Query().currentRecord().URL, QStringLiteral("h/2"));
    {
        ModalResponder responder(Answer(QMessageBox::Yes));
        Click(editor, "SBExit");
        EXPECT_EQ(MessageTexts(responder).size(), 2);
    }
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(Query().isPending());
    EXPECT_EQ(ListNames(), QStringList({"A"}));
    EXPECT_EQ(StoredNames(), QStringList({"A"}));
}

TEST_F(CameraSettingsTest, AFailureOfTheFileNamesTheFile)
{
    TFrmCameraSettings* editor = Open({{"A", "h/1"}});
    OtherConnection other(DataFile(QStringLiteral("zelto.DB3")));
    ASSERT_EQ(other.run("begin exclusive;"), "");
    SetCell(editor, TCameraField::Comment, QStringLiteral("held"));
    ModalResponder responder(Answer(QMessageBox::Ok));
    Click(editor, "SBSave");
    ASSERT_EQ(other.run("rollback;"), "");
    EXPECT_EQ(MessageTexts(responder),
        QStringList({"database is locked\n" + QDir::toNativeSeparators(DataFile(QStringLiteral("zelto.DB3")))}));
    EXPECT_EQ(Query().state(), zelto::TQueryState::Edit);
}

// Search -----------------------------------------------------------------------------------------------

TEST_F(CameraSettingsTest, GridSearchSkipsTheStartingRowFindsPasswordsAndWraps)
{
    TFrmCameraSettings* editor = Open({{"Alpha", "h/1", "rtsp", "", "zzz"}, {"Beta", "h/2", "rtsp", "", "", "Склад"},
        {"Delta", "h/3"}, {"Gamma", "h/4", "rtsp", "op", "secretXY"}});
    struct GridStep {
        const char* text;
        const char* expectCurrent;
        bool found;
    };
    const GridStep steps[] = {
        {"alpha", "Alpha", false},   // only the starting row matches, and it is not the last
        {"SECRETxy", "Gamma", true}, // found in a password, which the grid shows masked
        {"склад", "Beta", true},     // from the last row the search starts at the top; Cyrillic in any case
        {"a", "Delta", true},
        {"a", "Gamma", true},
        {"a", "Alpha", true}, // past the last row it wraps
        {"", "Alpha", false},
    };
    auto* filter = Component<QLineEdit>(editor, "EFilter");
    for (const GridStep& step : steps) {
        filter->setText(QString::fromUtf8(step.text));
        EXPECT_EQ(TCameraList::FindNextInGrid(filter->text(), Grid(editor)), step.found) << step.text;
        EXPECT_EQ(Query().currentRecord().NAME, QString::fromUtf8(step.expectCurrent)) << step.text;
    }
    filter->setText(QStringLiteral("bet"));
    Click(editor, "BSearch");
    EXPECT_EQ(Query().currentRecord().NAME, QStringLiteral("Beta"));
    EXPECT_EQ(List()->currentIndex().row(), 1);
}

// The password ------------------------------------------------------------------------------------------

TEST_F(CameraSettingsTest, PasswordIsMaskedInEveryCellAndInItsEditor)
{
    TFrmCameraSettings* editor = Open(
        {{"A", "h/1", "rtsp", "u", "Tajna-1", "", "rtsp://u:Tajna-3@h/1s"}, {"B", "h/2", "rtsp", "u", "Tajna-22"}});
    auto* recorder = new PaintedTextRecorder;
    recorder->setParent(Grid(editor));
    Grid(editor)->setStyle(recorder);
    Grid(editor)->viewport()->repaint();
    ASSERT_TRUE(recorder->texts().contains(QStringLiteral("*******")));
    ASSERT_TRUE(recorder->texts().contains(QStringLiteral("********")));
    const QModelIndex subCell = Grid(editor)->model()->index(0, ColumnOf(TCameraField::SubStream));
    Grid(editor)->scrollTo(subCell);
    Grid(editor)->viewport()->repaint();
    ASSERT_TRUE(recorder->texts().contains(QStringLiteral("rtsp://u:***@h/1s")));
    for (const QString& text : recorder->texts())
        EXPECT_FALSE(text.contains(QStringLiteral("Tajna"))) << text.toStdString();

    const QModelIndex cell = Grid(editor)->model()->index(0, ColumnOf(TCameraField::Password));
    Grid(editor)->setCurrentIndex(cell);
    Grid(editor)->edit(cell);
    auto* edit = qobject_cast<QLineEdit*>(Grid(editor)->openEditor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->displayText(), QStringLiteral("*******"));
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("Novo 9"));
    EXPECT_EQ(edit->displayText(), QStringLiteral("******"));
    Click(editor, "SBSave");
    EXPECT_EQ(Query().record(0).password, QStringLiteral("Novo 9"));
    EXPECT_FALSE(StoredPassword(QStringLiteral("A")).contains(QStringLiteral("Novo")));

    // The sub stream address is edited whole, as the URL is, its password masked as the cell shows it:
    // left masked it stays what it was; a new one goes to the file protected.
    Grid(editor)->setCurrentIndex(subCell);
    Grid(editor)->edit(subCell);
    auto* subEdit = qobject_cast<QLineEdit*>(Grid(editor)->openEditor());
    ASSERT_NE(subEdit, nullptr);
    EXPECT_EQ(subEdit->text(), QStringLiteral("rtsp://u:***@h/1s"));
    subEdit->end(false);
    QTest::keyClicks(subEdit, QStringLiteral("ub"));
    Click(editor, "SBSave");
    EXPECT_EQ(Query().record(0).SUBSTREAM, QStringLiteral("rtsp://u:Tajna-3@h/1sub"));
    Grid(editor)->edit(subCell);
    subEdit = qobject_cast<QLineEdit*>(Grid(editor)->openEditor());
    ASSERT_NE(subEdit, nullptr);
    EXPECT_EQ(subEdit->text(), QStringLiteral("rtsp://u:***@h/1sub"));
    subEdit->clear();
    QTest::keyClicks(subEdit, QStringLiteral("rtsp://u:Novo-7@h/2s"));
    Click(editor, "SBSave");
    ASSERT_TRUE(Succeeded(Query().open()));
    EXPECT_EQ(Query().record(0).SUBSTREAM, QStringLiteral("rtsp://u:Novo-7@h/2s"));
    const QStringList stored = StoredSubStreams();
    EXPECT_TRUE(stored.value(0).startsWith(QStringLiteral("rtsp://u:"))) << stored.join(' ').toStdString();
    EXPECT_FALSE(stored.join(' ').contains(QStringLiteral("Novo"))) << stored.join(' ').toStdString();
}

// Play, pause, stop --------------------------------------------------------------------------------------

TEST_F(CameraSettingsTest, PlayChecksEveryMarkedRowFirstThenPlaysTopDown)
{
    TFrmCameraSettings* editor = Open({{"A", "127.0.0.1:9/a"}, {"C", "127.0.0.1:9/c"}});
    WriteRawRow(QStringLiteral("B"), QStringLiteral(" "), 1280, 720);
    WriteRawRow(QStringLiteral("D"), QStringLiteral("127.0.0.1:9/d"), 0, 720);
    ASSERT_EQ(ListNames(), QStringList({"A", "B", "C", "D"}));

    // A failing marked row stops everything before anything plays, and becomes current.
    for (const char* name : {"C", "A", "B"})
        Mark(editor, QString::fromLatin1(name));
    {
        ModalResponder responder(Answer(QMessageBox::Ok));
        Click(editor, "SBPlay");
        EXPECT_EQ(MessageTexts(responder), QStringList({zelto::TCameraQuery::MsgNoUrl()}));
    }
    EXPECT_EQ(Query().currentRecord().NAME, QStringLiteral("B"));
    EXPECT_EQ(Grid(editor)->currentIndex().column(), ColumnOf(TCameraField::Url));
    EXPECT_EQ(Component<QTabWidget>(m_cWindow.get(), "cxPageVideo")->count(), 0);

    Mark(editor, QStringLiteral("B")); // unmark
    Trigger(editor, "N1");
    EXPECT_EQ(Tabs(), QStringList({"A|rtsp://127.0.0.1:9/a", "C|rtsp://127.0.0.1:9/c"}));
    EXPECT_EQ(MarkedNames(editor), QStringList({"A", "C"})) << "playing keeps the marks";

    // Without marks: the current row, checked first.
    Click(editor, "SBClear");
    GoTo(QStringLiteral("D"));
    {
        ModalResponder responder(Answer(QMessageBox::Ok));
        DoubleClickCell(Grid(editor), Grid(editor)->model()->index(3, ColumnOf(TCameraField::Name)));
        EXPECT_EQ(MessageTexts(responder), QStringList({"Не сте въвели ширина."}));
    }
    EXPECT_EQ(Component<QTabWidget>(m_cWindow.get(), "cxPageVideo")->count(), 2);

    // Stop acts on the active tab of the main window.
    Click(editor, "SBStop");
    EXPECT_EQ(Component<QTabWidget>(m_cWindow.get(), "cxPageVideo")->count(), 1);
}

TEST_F(CameraSettingsTest, ActionsOnAnEmptyCatalogueDoNothing)
{
    TFrmCameraSettings* editor = Open({});
    ModalResponder responder(Answer(QMessageBox::Yes));
    Component<QLineEdit>(editor, "EFilter")->setText(QStringLiteral("x"));
    for (const char* button :
        {"SBCopy", "SBDelete", "SBMarkUnmark", "SBMarkAll", "SBPlay", "BSearch", "SBSave", "SBFirst", "SBLast"})
        Click(editor, button);
    QTest::qWait(100);
    EXPECT_TRUE(MessageTexts(responder).isEmpty());
    EXPECT_EQ(Query().recordCount(), 0);
    EXPECT_EQ(Component<QTabWidget>(m_cWindow.get(), "cxPageVideo")->count(), 0);
}
