#pragma once

#include <QStyledItemDelegate>

class TGridMarks;

// Cells of the catalogue editor's grid: marked rows on red, the protocol edited with a list of the usual
// protocols (any other text still allowed), the password edited behind "*".
class TCameraGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TCameraGridDelegate(const TGridMarks& marks, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static const QStringList& Protocols();
    static QColor MarkColor() { return QColor(255, 0, 0); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const TGridMarks& m_cMarks;
};
