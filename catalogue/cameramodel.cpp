/*
 * Presents the rows of a TCameraQuery as an editable Qt table without keeping a copy: reads go
 * straight to the query and edits go back through it. The query's before and after signals become
 * the begin and end calls Qt needs around a row change, with m_bRowsChanging raised in between.
 * The current row travels both ways: from the query through currentRowChanged to bound selection
 * models, and from those through setCurrentRow to the query, which may first have to post a
 * pending row.
 */
#include "catalogue/cameramodel.h"

#include <QCoreApplication>

#include "catalogue/cameraquery.h"
#include "catalogue/streamaddress.h"

namespace zelto {

TCameraModel::TCameraModel(TCameraQuery& query, QObject* parent) : QAbstractTableModel(parent), m_cQuery(query)
{
    connectQuery();
}

void TCameraModel::connectQuery()
{
    // While rows come and go, selection models move their current row on their own; the query
    // announces its current row afterwards, so those moves must not reach it (they would post).
    connect(&m_cQuery, &TCameraQuery::aboutToReset, this, [this] {
        // Raised before the begin call and lowered after the end call, because selection models
        // react inside both.
        m_bRowsChanging = true;
        beginResetModel();
    });
    connect(&m_cQuery, &TCameraQuery::reset, this, [this] {
        endResetModel();
        m_bRowsChanging = false;
    });
    connect(&m_cQuery, &TCameraQuery::rowAboutToBeInserted, this, [this](int nRow) {
        m_bRowsChanging = true;
        beginInsertRows(QModelIndex(), nRow, nRow);
    });
    connect(&m_cQuery, &TCameraQuery::rowInserted, this, [this] {
        endInsertRows();
        m_bRowsChanging = false;
    });
    connect(&m_cQuery, &TCameraQuery::rowAboutToBeRemoved, this, [this](int nRow) {
        m_bRowsChanging = true;
        beginRemoveRows(QModelIndex(), nRow, nRow);
    });
    connect(&m_cQuery, &TCameraQuery::rowRemoved, this, [this] {
        endRemoveRows();
        m_bRowsChanging = false;
    });
    connect(&m_cQuery, &TCameraQuery::rowChanged, this,
        [this](int nRow) { emit dataChanged(index(nRow, 0), index(nRow, CameraFields::Count - 1)); });
    connect(&m_cQuery, &TCameraQuery::refreshed, this, &TCameraModel::repaintAll);
    connect(&m_cQuery, &TCameraQuery::currentRowChanged, this, &TCameraModel::currentRowChanged);
}

void TCameraModel::repaintAll()
{
    // An empty table has no last row to build an index from, so nothing is announced.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, CameraFields::Count - 1));
}

int TCameraModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cQuery.recordCount();
}

int TCameraModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : CameraFields::Count;
}

QVariant TCameraModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    // For the current row this gives the pending values while an edit or a new row is unposted, so
    // the view shows what was typed.
    const CameraRecord& row = m_cQuery.record(index.row());
    const TCameraField field = fieldOfColumn(index.column());
    if (CameraFields::info(field).isInteger)
        return CameraFields::integer(row, field);
    // A password of four characters shows as four stars; with Qt::EditRole it falls through to the
    // plain text below.
    if (field == TCameraField::Password && role == Qt::DisplayRole)
        return QString(row.password.size(), QLatin1Char('*'));
    if (field == TCameraField::SubStream && role == Qt::DisplayRole)
        return MaskPasswordInURL(row.SUBSTREAM);
    return CameraFields::text(row, field);
}

QVariant TCameraModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= CameraFields::Count)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QCoreApplication::translate("CameraFields", CameraFields::info(fieldOfColumn(section)).label);
}

Qt::ItemFlags TCameraModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool TCameraModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    // setField writes to the query's current row only, so the move has to succeed before anything
    // is written.
    if (!setCurrentRow(index.row()))
        return false;
    const TCameraField field = fieldOfColumn(index.column());
    const QString text = value.toString();
    // An editor closed without a change must not start an edit, so equal text counts as written
    // and leaves the query's state alone.
    if (CameraFields::text(m_cQuery.record(index.row()), field) == text)
        return true;
    return m_cQuery.setField(field, text);
}

int TCameraModel::currentRow() const
{
    return m_cQuery.currentIndex();
}

bool TCameraModel::setCurrentRow(int nRow)
{
    // Returning here also keeps a pending edit open: setRecNo on the same row would post it.
    if (nRow == m_cQuery.currentIndex())
        return true;
    // Record numbers start at 1, so view row 0 is record 1.
    if (m_cQuery.setRecNo(nRow + 1))
        return true;
    // The query did not move; announcing its unchanged row pulls the bound views back to it.
    emit currentRowChanged(m_cQuery.currentIndex());
    return false;
}

void TCameraModel::bindSelectionModel(QItemSelectionModel* selection, QItemSelectionModel::SelectionFlags flags)
{
    connect(this, &TCameraModel::currentRowChanged, selection,
        [this, selection, flags](int nRow) { followQuery(selection, flags, nRow); });
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && !m_bRowsChanging)
            setCurrentRow(current.row());
    });
    followQuery(selection, flags, m_cQuery.currentIndex());
}

void TCameraModel::followQuery(QItemSelectionModel* selection, QItemSelectionModel::SelectionFlags flags, int nRow)
{
    const QModelIndex current = selection->currentIndex();
    if (nRow < 0) {
        selection->clearCurrentIndex();
        return;
    }
    // Already on the right row, so the user's column stays and nothing is echoed back.
    if (current.isValid() && current.row() == nRow)
        return;
    selection->setCurrentIndex(index(nRow, current.isValid() ? current.column() : 0), flags);
}

} // namespace zelto
