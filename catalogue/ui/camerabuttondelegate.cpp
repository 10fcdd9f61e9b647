/*
 * Paints each cell as a push button through the widget's style and turns mouse events into clicks.
 * No button widget exists: editorEvent() remembers the pressed cell, paint() draws that cell
 * sunken, and a release on the same cell emits buttonClicked().
 */
#include "catalogue/ui/camerabuttondelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

void TCameraButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionButton button;
    button.rect = option.rect.adjusted(1, 1, -1, -1);
    button.text = index.data(Qt::DisplayRole).toString();
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    if (m_cPressed == index)
        button.state |= QStyle::State_Sunken;
    button.fontMetrics = option.fontMetrics;
    button.palette = option.palette;
    const QWidget* widget = option.widget;
    // Without a widget the application's style draws the button.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

bool TCameraButtonDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const bool inside = option.rect.contains(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
        // A persistent index follows its cell when rows are inserted or removed between press and
        // release.
        m_cPressed = inside ? QPersistentModelIndex(index) : QPersistentModelIndex();
        return false; // the view still focuses the row and the column
    }
    const bool clicked = inside && m_cPressed == index;
    // Forgotten before the signal goes out, so a release ends the press even when it does not
    // count as a click.
    m_cPressed = QPersistentModelIndex();
    if (clicked)
        emit buttonClicked(index);
    return clicked;
}
