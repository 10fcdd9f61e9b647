/*
 * Presents the catalogue model as a table of a name and two button cells per row, holding no row
 * data of its own. Reads go straight to the source's query, while the source's reset, insert,
 * remove and change signals are re-issued as this model's own. bindSelectionModel ties the view's
 * current row to the catalogue's, and a flag raised between the "about to" and "done" signals
 * keeps the view's own cursor moves from reaching the catalogue meanwhile. A drag packs the
 * bookmarks of the chosen rows into one mime payload.
 */
#include "catalogue/ui/cameralistmodel.h"

#include <QMimeData>

#include <algorithm>

#include "catalogue/cameramodel.h"
#include "catalogue/cameraquery.h"
#include "catalogue/wall.h"
#include "widgets/uitexts.h"

namespace {

QString symbolOf(int nColumn)
{
    return nColumn == TCameraListModel::SettingsColumn ? QStringLiteral("⚙") : QStringLiteral("▶");
}

QString hintOf(int nColumn)
{
    return nColumn == TCameraListModel::SettingsColumn ? zelto::UiTexts::Settings() : zelto::UiTexts::Play();
}

} // namespace

TCameraListModel::TCameraListModel(zelto::TCameraModel& source, QObject* parent)
    : QAbstractTableModel(parent), m_cSource(source)
{
    forwardSourceSignals();
}

void TCameraListModel::forwardSourceSignals()
{
    auto rowsChanging = [this] { m_bRowsChanging = true; };
    auto rowsChanged = [this] { m_bRowsChanging = false; };
    // Qt wants a structural change bracketed by begin and end calls, so each half hangs on the
    // matching half of the source's signal pair. The flag goes up before the begin call and down
    // after the end call, because the selection model may change its current row inside either.
    connect(&m_cSource, &QAbstractItemModel::modelAboutToBeReset, this, [this, rowsChanging] {
        rowsChanging();
        beginResetModel();
    });
    connect(&m_cSource, &QAbstractItemModel::modelReset, this, [this, rowsChanged] {
        endResetModel();
        rowsChanged();
    });
    connect(&m_cSource, &QAbstractItemModel::rowsAboutToBeInserted, this,
        [this, rowsChanging](const QModelIndex&, int nFirst, int nLast) {
            rowsChanging();
            beginInsertRows(QModelIndex(), nFirst, nLast);
        });
    connect(&m_cSource, &QAbstractItemModel::rowsInserted, this, [this, rowsChanged] {
        endInsertRows();
        rowsChanged();
    });
    connect(&m_cSource, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this, rowsChanging](const QModelIndex&, int nFirst, int nLast) {
            rowsChanging();
            beginRemoveRows(QModelIndex(), nFirst, nLast);
        });
    connect(&m_cSource, &QAbstractItemModel::rowsRemoved, this, [this, rowsChanged] {
        endRemoveRows();
        rowsChanged();
    });
    connect(&m_cSource, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            // Whatever source columns changed, only the name cell can differ here: a change in
            // columns 2 to 5 of source row 7 is reported as row 7, column 0.
            emit dataChanged(index(topLeft.row(), NameColumn), index(bottomRight.row(), NameColumn));
        });
}

int TCameraListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children, hence zero.
    return parent.isValid() ? 0 : m_cSource.rowCount();
}

int TCameraListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TCameraListModel::nameAt(int nRow) const
{
    // The row is passed on unchecked, so the caller must give one in range; data() has checkIndex
    // for that.
    return m_cSource.query().record(nRow).NAME;
}

QVariant TCameraListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const int column = index.column();
    if (isButtonColumn(column)) {
        if (role == Qt::DisplayRole)
            return symbolOf(column);
        if (role == Qt::ToolTipRole)
            return hintOf(column);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QVariant();
    }
    // The name is also the cell's hint, even when it fits.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return nameAt(index.row());
    return QVariant();
}

QVariant TCameraListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const bool button = isButtonColumn(section);
    switch (role) {
    case Qt::DisplayRole:
        return button ? symbolOf(section) : QString();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case TagRole:
        // Column and tag numbers cross over: column 2 answers PlayTag (1) and column 1 answers
        // SettingsTag (2), so one must not be used for the other.
        return section == PlayColumn ? PlayTag : section == SettingsColumn ? SettingsTag : NoTag;
    default:
        return QVariant();
    }
}

Qt::ItemFlags TCameraListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
}

QStringList TCameraListModel::mimeTypes() const
{
    return {QLatin1String(zelto::kCamerasMime)};
}

QMimeData* TCameraListModel::mimeData(const QModelIndexList& indexes) const
{
    // The marked cameras, in list order, for a wall pane to take.
    QList<int> yRows;
    // A row selection brings one index per column, so rows 4 and 2 arrive as six indexes, are
    // reduced to 4, 2 and then sorted to 2, 4.
    for (const QModelIndex& index : indexes)
        if (index.isValid() && !yRows.contains(index.row()))
            yRows.append(index.row());
    std::sort(yRows.begin(), yRows.end());
    QList<quint64> yCameras;
    for (int nRow : yRows)
        yCameras.append(m_cSource.query().bookmarkAt(nRow));
    auto* data = new QMimeData;
    data->setData(QLatin1String(zelto::kCamerasMime), zelto::EncodeCameras(yCameras));
    emit dragStarting();
    return data;
}

void TCameraListModel::bindSelectionModel(QItemSelectionModel* selection)
{
    // Bind after the view has its model, as setModel gives the view a new selection model. The two
    // connections do not chase each other: followCatalogue returns at once when the view already
    // stands on the row.
    connect(&m_cSource, &zelto::TCameraModel::currentRowChanged, selection,
        [this, selection](int nRow) { followCatalogue(selection, nRow); });
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && !m_bRowsChanging)
            m_cSource.setCurrentRow(current.row());
    });
    // The signals report later changes only, so the view is brought to the catalogue's present row
    // here.
    followCatalogue(selection, m_cSource.currentRow());
}

void TCameraListModel::followCatalogue(QItemSelectionModel* selection, int nRow)
{
    if (nRow < 0) {
        selection->clearCurrentIndex();
        return;
    }
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && current.row() == nRow)
        return;
    // A row chosen elsewhere becomes the selection, unless it is already part of it
    // (so playing several selected cameras keeps them selected).
    const QModelIndex target = index(nRow, current.isValid() ? current.column() : NameColumn);
    const auto flags = selection->isRowSelected(nRow) ? QItemSelectionModel::NoUpdate
                                                      : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    selection->setCurrentIndex(target, flags);
}
