#pragma once

#include <QWidget>

class QMenu;
class QToolButton;

// The arrows, zoom and preset buttons laid over a moving camera's picture. It has a native window of
// its own so it stays above the one libmpv draws into; it follows the corner of the widget it sits in.
// A pressed button asks for a move that lasts until the button is let go.
class TPtzPad : public QWidget {
    Q_OBJECT
public:
    explicit TPtzPad(QWidget* parent);
    // Filled by whoever knows the camera's presets; shown from the preset button.
    QMenu* PresetsMenu() const { return m_cPresets; }

signals:
    // Directions -1, 0 or 1: pan right, tilt up, zoom in are positive.
    void moveAsked(int nPan, int nTilt, int nZoom);
    void moveEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* AddButton(
        const char* sName, const QString& sText, const QString& sHint, int nPan, int nTilt, int nZoom);
    void FollowCorner();

    QMenu* m_cPresets;
};
