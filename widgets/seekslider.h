#pragma once

#include <QSlider>

// A position slider as players have it: a click on the groove jumps there and goes on as a drag,
// instead of stepping a page towards the pointer.
class TSeekSlider : public QSlider {
    Q_OBJECT
public:
    explicit TSeekSlider(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
