#pragma once

#include <QStyledItemDelegate>

class TGridMarks;

// Cells of the catalogue editor's grid: marked rows on red, the protocol edited with a list of the usual
// protocols (any other text still allowed), the password edited behind "*", and so the sub stream address's.
class TCameraGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TCameraGridDelegate(const TGridMarks& marks, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The sub stream address is edited with its password masked, as the cell shows it; a password left masked
    // stays what it was.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    static const QStringList& Protocols();
    static QColor MarkColor() { return QColor(255, 0, 0); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const TGridMarks& m_cMarks;
};
