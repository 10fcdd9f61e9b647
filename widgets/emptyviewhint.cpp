/*
 * Covers an item view's viewport with a label that is visible only while there are no rows. The
 * label is the viewport's child and filters its events: a resize fits it again, a show or a paint
 * makes it count the rows anew.
 */
#include "widgets/emptyviewhint.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>

TEmptyViewHint::TEmptyViewHint(QAbstractItemView* view, const QString& sText)
    : QLabel(sText, view->viewport()), m_cView(view)
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(8);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setForegroundRole(QPalette::PlaceholderText);
    setGeometry(view->viewport()->rect());
    view->viewport()->installEventFilter(this);
}

bool TEmptyViewHint::eventFilter(QObject* watched, QEvent* event)
{
    // The view repaints whenever its rows change, so a paint is when to look at them again.
    if (event->type() == QEvent::Resize)
        setGeometry(m_cView->viewport()->rect());
    else if (event->type() == QEvent::Show || event->type() == QEvent::Paint) {
        // Asked of the view each time, since setModel may have replaced the model since the last
        // paint.
        const QAbstractItemModel* model = m_cView->model();
        setVisible(!model || model->rowCount() == 0);
    }
    return QLabel::eventFilter(watched, event);
}
