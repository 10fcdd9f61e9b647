/*
 * Draws a label's text cut with an ellipsis when it is wider than the label. The small minimum
 * size hint lets a layout shrink the label, and painting shortens only what is drawn; text() stays
 * whole, so IsElided() can measure it.
 */
#include "widgets/elidedlabel.h"

#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(const QString& sText, QWidget* parent) : QLabel(sText, parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize TElidedLabel::minimumSizeHint() const
{
    // A first letter and the ellipsis stay readable (a pixel more, as advances are rounded down).
    const QString sShortest = text().left(1) + QChar(0x2026);
    return {fontMetrics().horizontalAdvance(sShortest) + 1 + 2 * margin(), QLabel::minimumSizeHint().height()};
}

bool TElidedLabel::IsElided() const
{
    // Uses the same width that paintEvent() draws in, so both agree on when text is cut.
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * margin();
}

void TElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString sShown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
        isEnabled(), sShown, foregroundRole());
}
