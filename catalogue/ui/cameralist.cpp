/*
 * Ties the host's camera tree to a list model over the catalogue and turns double clicks, cell
 * buttons and search requests into moves of the current row and calls on the host. Playing depends
 * on that shared current row: a row is made current first, then the host's play action runs
 * without arguments. The constructor takes the window, the tree and the camera model from the
 * host, so these must exist beforehand. Failures of the query arrive by signal and end in one
 * message box routine. The tree search moves the view's current index, while the grid search moves
 * the query's record.
 */
#include "catalogue/ui/cameralist.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

#include "catalogue/cameradatabase.h"
#include "catalogue/cameramodel.h"
#include "catalogue/cameraquery.h"
#include "catalogue/ui/camerabuttondelegate.h"
#include "catalogue/ui/cameralistmodel.h"
#include "catalogue/ui/cataloguehost.h"
#include "catalogue/ui/frmcamerasettings.h"
#include "catalogue/ui/frmonvifdiscovery.h"
#include "settings/logcategories.h"
#include "settings/scaling.h"

namespace {

// Widths before scaling; SetUpList passes them through zelto::scaled with the host's scale.
const int kNameColumnWidth = 170;
const int kButtonColumnWidth = 26;

// The fields a grid shows, in the order its columns stand on screen.
std::vector<zelto::TCameraField> shownFields(QAbstractItemView* grid)
{
    std::vector<zelto::TCameraField> fields;
    const int count = grid->model()->columnCount();
    auto* table = qobject_cast<QTableView*>(grid);
    for (int visual = 0; visual < count; ++visual) {
        // The walk goes by screen position, but fields are looked up by logical column, and the
        // two differ once a column has been moved. A view that is not a QTableView is read in
        // model order with no column taken as hidden.
        const int logical = table ? table->horizontalHeader()->logicalIndex(visual) : visual;
        if (table && table->isColumnHidden(logical))
            continue;
        fields.push_back(zelto::TCameraModel::fieldOfColumn(logical));
    }
    return fields;
}

// sLowerText must already be lowered with the same locale, since only the field's text is lowered
// here. An empty text would match the first field, so FindNextInGrid turns it away earlier.
bool rowContains(const zelto::CameraRecord& row, const std::vector<zelto::TCameraField>& fields,
    const QString& sLowerText, const QLocale& locale)
{
    return std::any_of(fields.begin(), fields.end(), [&](zelto::TCameraField field) {
        return locale.toLower(zelto::CameraFields::text(row, field)).contains(sLowerText);
    });
}

} // namespace

// The host window is the parent, and the list model and button delegate are children of this
// object, so all of them go with the window. m_cQuery is a reference into the host's camera model,
// which must therefore outlive this object.
TCameraList::TCameraList(TCatalogueHost* owner)
    : QObject(owner->HostWindow()), m_cOwner(owner), m_cQuery(owner->CameraModel()->query()),
      m_cList(owner->CameraTree()), m_cModel(new TCameraListModel(*owner->CameraModel(), this)),
      m_cButtons(new TCameraButtonDelegate(this))
{
    setObjectName(QStringLiteral("CameraList"));
    SetUpList();
    ConnectPanel();
}

void TCameraList::SetUpList()
{
    m_cList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cList->setRootIsDecorated(false);
    m_cList->setItemsExpandable(false);
    m_cList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_cList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_cList->setAllColumnsShowFocus(true);
    // Marked cameras can be dragged onto a wall.
    m_cList->setDragEnabled(true);
    m_cList->setDragDropMode(QAbstractItemView::DragOnly);
    m_cList->setUniformRowHeights(true); // keeps following the current row cheap on a long catalogue
    // setModel gives the view a new selection model, so the binding has to follow it; bound
    // earlier, it would watch the one being replaced. The header has its sections only from here
    // on, which is why the widths are set below.
    m_cList->setModel(m_cModel);
    m_cModel->bindSelectionModel(m_cList->selectionModel());

    QHeaderView* header = m_cList->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultAlignment(Qt::AlignCenter);
    const double scale = m_cOwner->HostScale();
    header->resizeSection(TCameraListModel::NameColumn, zelto::scaled(kNameColumnWidth, scale));
    for (int column : {int(TCameraListModel::SettingsColumn), int(TCameraListModel::PlayColumn)}) {
        header->resizeSection(column, zelto::scaled(kButtonColumnWidth, scale));
        m_cList->setItemDelegateForColumn(column, m_cButtons);
    }
    // Queued, so a window opened by a button never runs inside the list's own mouse handling.
    connect(
        m_cButtons, &TCameraButtonDelegate::buttonClicked, this,
        [this](const QModelIndex& index) { cxDBTreeListBtnClick(m_cList, index.column()); }, Qt::QueuedConnection);
}

void TCameraList::ConnectPanel()
{
    connect(m_cList, &QAbstractItemView::doubleClicked, this, &TCameraList::cxDBCameraDblClick);
    // The signal also carries the field that failed; Qt drops the extra argument, and only the
    // message is used here.
    connect(&m_cQuery, &zelto::TCameraQuery::checkFailed, this, &TCameraList::ShowCatalogueMessage);
    connect(&m_cQuery, &zelto::TCameraQuery::databaseError, this, &TCameraList::ShowDatabaseError);
}

void TCameraList::ShowCatalogueMessage(const QString& sMessage)
{
    // With the catalogue editor open, the box belongs to the editor and stays above it; otherwise
    // it belongs to the main window.
    QWidget* parent = QApplication::activeModalWidget();
    zelto::logFailure(zelto::lcCatalogue(), sMessage);
    QMessageBox::critical(
        parent ? parent : m_cOwner->HostWindow(), QString(), sMessage, QMessageBox::Ok, QMessageBox::Ok);
}

// A name already taken is the user's to change; any other failure is the file's, and says which file.
void TCameraList::ShowDatabaseError(const QString& sMessage)
{
    // The duplicate name is recognised by comparing the whole message text, so a change to its
    // wording has to go through MsgDuplicateName(). Without a database object the message is shown
    // as it came.
    const bool bAboutTheFile = sMessage != zelto::TCameraQuery::MsgDuplicateName() && m_cOwner->DB();
    ShowCatalogueMessage(bAboutTheFile ? m_cOwner->DB()->aboutFile(sMessage) : sMessage);
}

// Playing ---------------------------------------------------------------------------------------

void TCameraList::cxDBCameraDblClick(const QModelIndex& index)
{
    // The two button columns act through buttonClicked instead. The index serves as a filter only:
    // what plays is the catalogue's current row, which the selection binding has already moved to
    // the clicked one.
    if (index.column() == TCameraListModel::NameColumn && m_cList->currentIndex().isValid())
        m_cOwner->SBPlayClick();
}

void TCameraList::cxDBTreeListBtnClick(QObject*, int)
{
    // Both arguments are ignored and the focused cell decides. The connection is queued, so the
    // current index may have gone by the time this runs.
    const QModelIndex focused = m_cList->currentIndex();
    if (!focused.isValid())
        return;
    // For focus in column 2 the header answers PlayTag and the camera plays; column 1 answers
    // SettingsTag and opens the editor; the name column answers NoTag and nothing happens.
    switch (m_cModel->headerData(focused.column(), Qt::Horizontal, TCameraListModel::TagRole).toInt()) {
    case TCameraListModel::PlayTag:
        m_cOwner->SBPlayClick();
        break;
    case TCameraListModel::SettingsTag:
        ShowCameraSettings();
        break;
    default:
        break;
    }
}

void TCameraList::PlaySelectedCameras()
{
    QModelIndexList selected = m_cList->selectionModel()->selectedRows(TCameraListModel::NameColumn);
    // selectedRows gives no promise of row order. Rows picked as 5, 2, 9 are played as 2, 5, 9.
    std::sort(
        selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList names;
    QSet<QString> seen; // names that differ only in letter case are one camera here
    for (const QModelIndex& index : selected) {
        const QString name = m_cModel->nameAt(index.row());
        // "Gate" and "GATE" fold to the same key, so the camera plays once, under the spelling of
        // the upper row.
        if (!seen.contains(name.toCaseFolded())) {
            seen.insert(name.toCaseFolded());
            names.append(name);
        }
    }
    if (names.isEmpty())
        return;
    // Both guards last until the function returns. The flag makes SelectCurrentRowOnly leave at
    // once, so moving from camera to camera does not shrink the selection to the row being played.
    zelto::TCameraQuery::RefreshSuspension suspended(m_cQuery);
    const QScopedValueRollback<bool> playing(m_bPlayingSelection, true);
    for (const QString& name : names) {
        // The host plays the current row, so locate has to succeed first; a name that is not found
        // is skipped and the rest still play.
        if (m_cQuery.locate(name))
            m_cOwner->SBPlayClick(); // the located row's address and name, then resume when paused
    }
}

void TCameraList::SelectCurrentRowOnly()
{
    if (m_bPlayingSelection)
        return;
    QItemSelectionModel* selection = m_cList->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid())
        selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selection->clearSelection();
}

// Adding and editing --------------------------------------------------------------------------------

void TCameraList::SBAddClick()
{
    // When a pending row refuses to be written nothing is appended; the editor then shows that row.
    m_cQuery.append();
    ShowCameraSettings();
}

// The editor makes itself a child of the host window, so the next call finds it again. Closing it
// hides it without deleting it, and its marks last from one opening to the next.
TFrmCameraSettings* TCameraList::CameraSettings()
{
    auto* editor = m_cOwner->HostWindow()->findChild<TFrmCameraSettings*>(QString(), Qt::FindDirectChildrenOnly);
    return editor ? editor : new TFrmCameraSettings(m_cOwner);
}

void TCameraList::ShowCameraSettings()
{
    CameraSettings()->exec();
}

void TCameraList::SearchNetworkClick()
{
    TFrmOnvifDiscovery discovery(m_cQuery, m_cOwner->HostWindow());
    discovery.exec();
}

// Searching -----------------------------------------------------------------------------------------

void TCameraList::cxSearchDXClick()
{
    FindNextInTreeList(m_cOwner->SearchText(), m_cList);
}

// sUpperText must be in upper case by the system locale. The result is -1 when no row from nFrom
// on matches, which includes an nFrom past the end.
int TCameraList::FindRowContaining(const TCameraListModel& model, const QString& sUpperText, int nFrom)
{
    const QLocale locale = QLocale::system(); // the user's own case rules, not the fixed number formats
    const int count = model.rowCount();
    for (int row = nFrom; row < count; ++row) {
        if (locale.toUpper(model.nameAt(row)).contains(sUpperText))
            return row;
    }
    return -1;
}

bool TCameraList::FindNextInTreeList(const QString& Text, QTreeView* TreeList)
{
    auto* model = TreeList ? qobject_cast<TCameraListModel*>(TreeList->model()) : nullptr;
    if (!model || Text.isEmpty())
        return false;
    const QModelIndex focused = TreeList->currentIndex();
    int start = 0;
    // Only a repeat of the last text moves on; a new text starts at row 0 and may find the focused
    // row itself. With 5 rows and row 2 focused, a repeat tests rows 3 and 4, then starts again
    // from 0. From the last row it starts at 0 straight away.
    if (Text == m_cOwner->LastSearchText() && focused.isValid() && focused.row() + 1 < model->rowCount())
        start = focused.row() + 1;
    const QString upper = QLocale::system().toUpper(Text);
    int found = FindRowContaining(*model, upper, start);
    if (found < 0 && start > 0)
        found = FindRowContaining(*model, upper, 0);
    if (found < 0) {
        // With the remembered text gone, the same text searched again starts from the top.
        m_cOwner->LastSearchText().clear();
        return false;
    }
    const QModelIndex target = model->index(found, TCameraListModel::NameColumn);
    TreeList->scrollTo(target);
    // On the bound list this also moves the catalogue's current row, through the selection model's
    // currentRowChanged signal.
    TreeList->selectionModel()->setCurrentIndex(
        target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_cOwner->LastSearchText() = Text;
    return true;
}

bool TCameraList::FindNextInGrid(const QString& Text, QAbstractItemView* Grid)
{
    auto* model = Grid ? qobject_cast<zelto::TCameraModel*>(Grid->model()) : nullptr;
    if (!model || Text.isEmpty())
        return false;
    zelto::TCameraQuery& query = model->query();
    const int count = query.recordCount();
    if (count == 0)
        return false;
    const QLocale locale = QLocale::system(); // the user's own case rules, not the fixed number formats
    const QString lower = locale.toLower(Text);
    const std::vector<zelto::TCameraField> fields = shownFields(Grid);
    const int started = query.currentIndex();
    // From the row after the current one to the end, then from the top up to the current one.
    const int from = started + 1 < count ? started + 1 : 0;
    // With 5 rows and row 2 current, the first pass tests 3 and 4, the second 0 and 1, and row 2
    // is not tested. With row 4 current, the first pass covers 0 to 4, so the current row can be
    // found again. With no current row (-1) the second pass is empty.
    for (int pass = 0; pass < 2; ++pass) {
        const int begin = pass == 0 ? from : 0;
        const int end = pass == 0 ? count : started;
        for (int row = begin; row < end; ++row) {
            // Record numbers start at 1, rows at 0. The result is that of the move, so a refused
            // move gives false even though a row matched.
            if (rowContains(query.record(row), fields, lower, locale))
                return query.setRecNo(row + 1);
        }
    }
    return false;
}
