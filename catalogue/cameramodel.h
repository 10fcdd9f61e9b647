#pragma once

#include "catalogue/camerarecord.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>

namespace zelto {

class TCameraQuery;

// The catalogue query as a table for the camera list and the editor grid: one column per field
// in table order. The password column shows one "*" per character; its edit value is the password.
// The sub stream address shows a password it carries as "***"; its edit value is the whole address.
// The query's current row and a bound view's current row follow each other.
class TCameraModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TCameraModel(TCameraQuery& query, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Makes the row current first (which posts a pending row elsewhere), then writes the field.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    static TCameraField fieldOfColumn(int nColumn) { return static_cast<TCameraField>(nColumn); }
    static int columnOfField(TCameraField eField) { return static_cast<int>(eField); }

    TCameraQuery& query() const { return m_cQuery; }
    int currentRow() const;
    // False, and the view is moved back, when the pending row could not be posted.
    bool setCurrentRow(int nRow);

    // The selection model's current row and the query's current row follow each other from now on,
    // for as long as both live. The view's current column is kept.
    void bindSelectionModel(
        QItemSelectionModel* selection, QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::NoUpdate);

signals:
    // The query's current row changed (-1: none); bound views move their current row to it.
    void currentRowChanged(int nRow);

private:
    void connectQuery();
    void repaintAll();
    void followQuery(QItemSelectionModel* selection, QItemSelectionModel::SelectionFlags flags, int nRow);

    TCameraQuery& m_cQuery;
    bool m_bRowsChanging = false;
};

} // namespace zelto
