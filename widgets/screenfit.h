#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QTimer>

class QWidget;

// Keeps a window wholly inside the work area of the screen it opens on. A size larger than the area
// is reduced to it, one below the window's least is raised to it, and the frame is moved onto the
// area. A window whose least cannot fit gets scroll bars instead, so that every control stays
// reachable. The frame is only known once the window manager has put it round the mapped window:
// until then the frame of a framed window beside it stands in, and the window is fitted again when
// its own frame turns out different.
class TScreenFit : public QObject {
    Q_OBJECT
public:
    // Where a shown window is centred: on its screen, over its owner, or over its owner the first time
    // and where the user left it afterwards. Own keeps the client area where the program put it before
    // showing it, as far as the work area allows.
    enum class EAnchor { Screen, Owner, OwnerFirstTime, Own };

    // Fits the window each time it is shown.
    TScreenFit(QWidget* window, EAnchor eAnchor);

    // The outer rectangle of a window asked for as frame, with the least outer size given, on area.
    static QRect FitFrame(const QRect& frame, const QSize& least, const QRect& area);
    // Whether a window of that least outer size can lie wholly on area.
    static bool Fits(const QSize& least, const QRect& area);

    // Gives window the outer size outer, or what of it fits, centred on centre and wholly on the work
    // area of the screen there; returns the outer size it was given. The window's least client size is
    // leastClient where that is given, else its minimum size.
    static QSize Place(QWidget* window, const QSize& outer, const QPoint& centre, const QSize& leastClient = {});
    // The centre of the work area of the window's screen.
    static QPoint ScreenCentre(const QWidget* window);
    // The window's frame as the window manager draws it, or as it draws another window's while this
    // one has none yet.
    static QMargins FrameMargins(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QRect WorkAreaAt(const QWidget* window, const QPoint& point);
    static QRect WorkArea(const QWidget* window);
    static void MoveFrame(QWidget* window, const QPoint& frameTopLeft, const QSize& client);
    static QSize LeastOuter(const QWidget* window, const QMargins& frame, const QSize& leastClient);
    static void MakeScrollable(QWidget* window);
    void Settle();
    void CheckSettled();
    QPoint AnchorCentre() const;
    void PlaceAtAnchor();
    // Places the frame round the client area m_cOwnClient, or what of it fits, and keeps the result.
    void PlaceOwn();
    static QRect PlaceFrame(QWidget* window, const QSize& outer, const QPoint& centre, const QSize& leastClient);

    QWidget* m_cWindow;
    EAnchor m_eAnchor;
    QMargins m_cPlacedWith;   // the frame the window was last placed with
    bool m_bSettling = false; // shown, its own frame not yet seen
    QTimer m_cSettleCheck;
    int m_nSettleChecks = 0;
    bool m_bShownBefore = false;
    QRect m_cOwnClient; // with EAnchor::Own: where the client area is to be
};
