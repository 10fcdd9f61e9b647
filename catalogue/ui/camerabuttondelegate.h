#pragma once

#include <QStyledItemDelegate>

// Draws a cell as a push button captioned with the cell's text, always visible, and reports a click on it.
class TCameraButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void buttonClicked(const QModelIndex& index);

private:
    QPersistentModelIndex m_cPressed; // a click is a press and a release on the same button
};
