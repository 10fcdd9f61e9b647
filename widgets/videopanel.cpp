/*
 * Sets up a native black widget, hands out its window id and turns mouse events into signals
 * before passing them on to QWidget.
 */
#include "widgets/videopanel.h"

#include <QMouseEvent>
#include <QPalette>

TVideoPanel::TVideoPanel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NativeWindow);
    // Keeps the parent widgets from becoming native windows too.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
}

QString TVideoPanel::windowHandleText()
{
    return QString::number(static_cast<qulonglong>(winId()));
}

void TVideoPanel::LeaveToPlayer()
{
    m_bLeftToPlayer = true;
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_PaintOnScreen);
}

QPaintEngine* TVideoPanel::paintEngine() const
{
    // Painting on screen outside Qt needs a null engine; until LeaveToPlayer() the normal one
    // still fills the black background.
    return m_bLeftToPlayer ? nullptr : QWidget::paintEngine();
}

void TVideoPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

void TVideoPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    emit mouseMoved(point.x(), point.y());
    QWidget::mouseMoveEvent(event);
}
