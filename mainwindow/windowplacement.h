#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Keeps a top-level window's outer size (frame included) as the user sees it, under any window
// manager. The frame is only known once the window manager has put it round the mapped window,
// so a size asked for before then is applied again when it is, and the window is centred anew.
// While the window is maximised, minimised or full screen, the size it had in its normal state is
// remembered, so that it is the one stored. The window opens wholly on its screen's work area; a size
// reduced to fit it is still the one stored, for a larger screen.
class TWindowPlacement : public QObject {
    Q_OBJECT
public:
    explicit TWindowPlacement(QWidget* window);

    // Gives the window this outer size in its normal state, its client area at least nMinClientWidth wide,
    // and then the window states.
    void RestoreOuterSize(const QSize& outer, int nMinClientWidth, Qt::WindowStates states);
    // The least client size the window opens with, where its own least is less.
    void SetLeastClientSize(const QSize& least);
    // The outer size of the window in its normal state.
    QSize NormalOuterSize() const;
    // Centres the window's frame on its screen's work area, within it.
    void Centre();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InNormalState() const;
    QSize FrameSize() const;
    QSize WantedOuter(const QSize& frame) const;
    void PlaceWanted(const QSize& frame);
    void ApplyPendingSize();
    void TrackNormalSize();
    void KeepNormalSizeOnStateChange();
    void ReleaseOnRestore();

    QWidget* m_cWindow;
    QSize m_cPendingOuter; // invalid once applied with the frame known
    int m_nMinClientWidth = 0;
    QSize m_cLeastClient;
    QSize m_cTriedFrame; // the frame the pending size was last asked for with
    bool m_bFramed = false;
    QSize m_cAskedOuter;  // the size restored, before it was fitted to the screen
    QSize m_cFittedOuter; // what of it the screen took
    bool m_bHeldUntilRestored = false;
    bool m_bSeenOutOfNormal = false;
    QSize m_cNormalOuter;
    QSize m_cPreviousNormalOuter;
};
