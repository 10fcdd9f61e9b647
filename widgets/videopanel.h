#pragma once

#include <QWidget>

// The black surface libmpv draws into. It has a native window of its own (its id goes to the
// player); double-clicks and mouse moves are passed on to the main window.
class TVideoPanel : public QWidget {
    Q_OBJECT
public:
    explicit TVideoPanel(QWidget* parent = nullptr);
    // The native window id in decimal, as the player expects it.
    QString windowHandleText();

signals:
    void doubleClicked();
    void mouseMoved(int nX, int nY);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
