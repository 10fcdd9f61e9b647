/*
 * Moves the handle under the pointer before QSlider sees a left press, so that the press starts a
 * drag. A press on the handle itself, or with another button, goes to QSlider unchanged.
 */
#include "widgets/seekslider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

TSeekSlider::TSeekSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
}

void TSeekSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const QPoint point = event->position().toPoint();
        if (!handle.contains(point)) {
            // Must come before the new position: sliderMoved is only emitted while the slider is
            // down.
            setSliderDown(true);
            // Half the handle is taken off to centre it on the pointer. With a 20 pixel handle, a
            // width of 220 and a range of 0 to 100, a click at 110 gives 100 of 200 pixels, so 50.
            setSliderPosition(QStyle::sliderValueFromPosition(
                minimum(), maximum(), point.x() - handle.width() / 2, width() - handle.width(), option.upsideDown));
        }
    }
    // The handle is under the pointer now: the press takes it up for a drag.
    QSlider::mousePressEvent(event);
}
