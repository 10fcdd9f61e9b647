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
    // Qt paints nothing into the panel from now on, not even its black: what shows is the player's
    // alone, so a resize shows the last picture until the player has drawn the new size.
    void LeaveToPlayer();
    QPaintEngine* paintEngine() const override;

signals:
    void doubleClicked();
    void mouseMoved(int nX, int nY);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_bLeftToPlayer = false;
};
