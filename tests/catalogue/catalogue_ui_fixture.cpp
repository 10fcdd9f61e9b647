/*
 * Lets UI tests drive the main window's camera list and catalogue editor and compare the result
 * with what the database holds. StartWith() creates the window, writes cameras through the
 * window's own query and reopens that query; the other helpers then find widgets under the same
 * window and click, trigger or read them. The Stored helpers bypass the query and read the SQLite
 * file through a separate read-only connection, so they show only what was really posted. Most
 * helpers use the window without checking it, so it has to be started first.
 */
#include "tests/catalogue/catalogue_ui_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <sqlite3.h>

#include "catalogue/cameramodel.h"
#include "catalogue/cameraquery.h"
#include "catalogue/ui/cameragrid.h"
#include "catalogue/ui/cameralist.h"
#include "catalogue/ui/cameralistmodel.h"
#include "catalogue/ui/frmcamerasettings.h"
#include "live/tabdata.h"
#include "mainwindow/frmzeltoplayer.h"
#include "settings/datapaths.h"
#include "tests/support/component.h"
#include "tests/support/succeeded.h"
#include "widgets/tabsheet.h"

using zelto::test::Component;

// Passing the style's name makes the proxy create a base style of its own. QProxyStyle takes
// ownership of a style passed by pointer, and the application still owns its current one.
PaintedTextRecorder::PaintedTextRecorder() : QProxyStyle(QApplication::style()->name())
{
}

void PaintedTextRecorder::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // An item view hands over a whole cell as one element, and the base style may draw its text
    // without calling drawItemText(), so the text is taken from the option here. It is the full
    // text, before any shortening to fit the cell.
    if (element == CE_ItemViewItem)
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
            m_yTexts << item->text;
    QProxyStyle::drawControl(element, option, painter, widget);
}

void PaintedTextRecorder::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal,
    bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    m_yTexts << text;
    QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
}

Tfrmzeltoplayer* CatalogueUiTest::StartWith(const std::vector<TestCamera>& cameras)
{
    Tfrmzeltoplayer* w = StartWindow();
    EXPECT_NE(CameraList(), nullptr) << "the start-up sets up the camera list";
    for (const TestCamera& camera : cameras)
        AddCamera(camera);
    EXPECT_TRUE(Succeeded(Query().open())); // as the next start would read them
    Query().first();
    return w;
}

void CatalogueUiTest::TearDown()
{
    // Query() dereferences the catalogue unchecked, so a test that never started a window must
    // skip the cancel. It has to come before the base class's teardown, while the window is still
    // there.
    if (m_cWindow && Catalogue(m_cWindow.get()))
        Query().cancel();
    MainWindowTest::TearDown();
}

void CatalogueUiTest::AddCamera(const TestCamera& camera)
{
    zelto::TCameraQuery& query = Query();
    // A failed ASSERT leaves only this function: StartWith() still goes on to the next camera,
    // with the test already marked as failed.
    ASSERT_TRUE(query.append());
    query.setField(zelto::TCameraField::Name, camera.name);
    query.setField(zelto::TCameraField::Url, camera.url);
    query.setField(zelto::TCameraField::Protocol, camera.protocol);
    query.setField(zelto::TCameraField::Username, camera.user);
    query.setField(zelto::TCameraField::Password, camera.password);
    query.setField(zelto::TCameraField::Comment, camera.comment);
    query.setField(zelto::TCameraField::SubStream, camera.subStream);
    ASSERT_TRUE(Succeeded(query.post())) << camera.name.toStdString();
}

zelto::TCameraQuery& CatalogueUiTest::Query() const
{
    return *Catalogue(m_cWindow.get());
}

TCameraList* CatalogueUiTest::CameraList() const
{
    return m_cWindow->findChild<TCameraList*>();
}

QTreeView* CatalogueUiTest::List() const
{
    return Component<QTreeView>(m_cWindow.get(), "cxDBCamera");
}

TCameraListModel* CatalogueUiTest::ListModel() const
{
    return qobject_cast<TCameraListModel*>(List()->model());
}

TFrmCameraSettings* CatalogueUiTest::Editor()
{
    // An editor already among the window's children is reused, so repeated calls in one test work
    // on the same one.
    auto* editor = m_cWindow->findChild<TFrmCameraSettings*>();
    return editor ? editor : new TFrmCameraSettings(m_cWindow.get());
}

QStringList CatalogueUiTest::ListNames() const
{
    QStringList names;
    for (int row = 0; row < ListModel()->rowCount(); ++row)
        names << ListModel()->index(row, TCameraListModel::NameColumn).data().toString();
    return names;
}

namespace {

QStringList SelectColumn(const QString& sPath, const char* sSql)
{
    QStringList values;
    sqlite3* db = nullptr;
    // Read-only mode also keeps SQLite from creating a missing file. A failed open or prepare
    // returns an empty list, just as a table without rows does.
    if (sqlite3_open_v2(sPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sSql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        // The statement must be finalized before the close, which SQLite refuses while one is
        // outstanding. Both calls accept null, so the failure paths need no branch.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return values;
}

} // namespace

QStringList CatalogueUiTest::StoredNames() const
{
    return SelectColumn(DataFile(QStringLiteral("zelto.DB3")), "select NAME from zelto order by NAME");
}

QStringList CatalogueUiTest::StoredSubStreams() const
{
    // Sorted like StoredNames(), so equal positions in the two lists mean the same camera as long
    // as names are unique. A NULL becomes an empty entry and keeps its place.
    return SelectColumn(DataFile(QStringLiteral("zelto.DB3")), "select ifnull(SUBSTREAM, '') from zelto order by NAME");
}

QString CatalogueUiTest::StoredPassword(const QString& sName) const
{
    // Name and password travel in one column, split by character 1: "Gate", character 1, "pw"
    // gives "Gate" as section 0 and "pw" as the rest. Taking everything from section 1 on keeps a
    // password whole even if it contains that character. The first matching row wins, and an
    // unknown name gives an empty string, as an empty password does.
    const QStringList rows = SelectColumn(
        DataFile(QStringLiteral("zelto.DB3")), "select NAME || char(1) || ifnull(password, '') from zelto");
    for (const QString& row : rows)
        if (row.section(QChar(1), 0, 0) == sName)
            return row.section(QChar(1), 1);
    return QString();
}

QStringList CatalogueUiTest::Tabs() const
{
    QStringList tabs;
    // The leading :: is needed because this method's own name hides the free function. A tab
    // without a sheet or data yields "?", so later tabs keep their positions.
    for (int i = 0; i < ::Tabs(m_cWindow.get())->count(); ++i) {
        const TTabSheet* sheet = TabAt(m_cWindow.get(), i);
        tabs << (sheet && sheet->Data ? sheet->Data->Title + "|" + sheet->Data->Filename : QStringLiteral("?"));
    }
    return tabs;
}

void CatalogueUiTest::ClickCell(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers)
{
    // Scrolling comes first because visualRect() depends on the scroll position. The rectangle is
    // in viewport coordinates, so the click goes to the viewport and not to the view itself.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
}

void CatalogueUiTest::DoubleClickCell(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    const QPoint point = view->visualRect(index).center();
    // A real double-click: press, release, then the double-click event and its release.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

void CatalogueUiTest::Click(const QObject* window, const char* sButton)
{
    // click() does nothing on a disabled button, so a test sees no effect, as a user would.
    Component<QAbstractButton>(window, QLatin1String(sButton))->click();
}

void CatalogueUiTest::Trigger(const QObject* window, const char* sAction)
{
    Component<QAction>(window, QLatin1String(sAction))->trigger();
}

TCameraGrid* CatalogueUiTest::Grid(const TFrmCameraSettings* editor)
{
    return Component<TCameraGrid>(editor, QStringLiteral("DBSelect"));
}

QStringList CatalogueUiTest::MessageTexts(const ModalResponder& responder)
{
    // The responder's two lists are matched by index: entry i of each belongs to the same window.
    QStringList texts;
    const QStringList classes = responder.classes();
    for (int i = 0; i < classes.size(); ++i)
        if (classes[i] == QLatin1String("QMessageBox"))
            texts << responder.texts()[i];
    return texts;
}

ModalResponder::Handler CatalogueUiTest::Answer(int nButton)
{
    // The button is captured by value because the handler runs after this function has returned.
    // With Yes requested and a box offering only OK, button() returns null and the box is asked to
    // close instead.
    return [nButton](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* button = box->button(QMessageBox::StandardButton(nButton));
            if (button)
                button->click();
            else
                box->close();
        }
    };
}
