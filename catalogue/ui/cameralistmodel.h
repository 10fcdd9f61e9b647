#pragma once

#include <QAbstractTableModel>
#include <QItemSelectionModel>

namespace zelto {
class TCameraModel;
}

// The camera list's view of the catalogue: the camera's name and two button columns ("⚙" and "▶").
// Rows are the catalogue model's rows one for one, so a row number means the same in both.
class TCameraListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, SettingsColumn = 1, PlayColumn = 2, ColumnCount = 3 };
    // The action a button column stands for, read from the column's header with TagRole.
    enum Tag { NoTag = 0, PlayTag = 1, SettingsTag = 2 };
    static constexpr int TagRole = Qt::UserRole + 1;

    explicit TCameraListModel(zelto::TCameraModel& source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Marked cameras dragged onto a camera wall.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    zelto::TCameraModel& source() const { return m_cSource; }
    QString nameAt(int nRow) const;
    static bool isButtonColumn(int nColumn) { return nColumn == SettingsColumn || nColumn == PlayColumn; }

    // The view's current row and the catalogue's current row follow each other from now on.
    void bindSelectionModel(QItemSelectionModel* selection);

signals:
    // Cameras are being dragged from the list (their data was just asked for).
    void dragStarting() const;

private:
    void forwardSourceSignals();
    void followCatalogue(QItemSelectionModel* selection, int nRow);

    zelto::TCameraModel& m_cSource;
    // While rows come and go the view moves its current row by itself; that must not move the catalogue.
    bool m_bRowsChanging = false;
};
