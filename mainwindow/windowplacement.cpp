#include "mainwindow/windowplacement.h"

#include "widgets/screenfit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

TWindowPlacement::TWindowPlacement(QWidget* window) : QObject(window), m_cWindow(window)
{
    window->installEventFilter(this);
}

void TWindowPlacement::RestoreOuterSize(const QSize& outer, int nMinClientWidth, Qt::WindowStates states)
{
    m_cPendingOuter = m_cAskedOuter = outer;
    m_nMinClientWidth = nMinClientWidth;
    m_cNormalOuter = m_cPreviousNormalOuter = outer;
    m_cTriedFrame = QSize();
    // Without a frame yet the client area takes the whole size; the frame is taken off when it shows.
    PlaceWanted(FrameSize());
    // A window that starts maximised keeps the size for when the user restores it.
    m_bHeldUntilRestored = states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
    m_bSeenOutOfNormal = false;
    m_cWindow->setWindowState(states);
}

void TWindowPlacement::SetLeastClientSize(const QSize& least)
{
    m_cLeastClient = least;
}

QSize TWindowPlacement::NormalOuterSize() const
{
    QSize normal = m_cNormalOuter.isValid() ? m_cNormalOuter : m_cWindow->frameGeometry().size();
    // A side that the screen cut down, and the user left so, keeps the size asked for.
    if (normal.width() == m_cFittedOuter.width() && m_cAskedOuter.width() > normal.width())
        normal.setWidth(m_cAskedOuter.width());
    if (normal.height() == m_cFittedOuter.height() && m_cAskedOuter.height() > normal.height())
        normal.setHeight(m_cAskedOuter.height());
    return normal;
}

void TWindowPlacement::Centre()
{
    TScreenFit::Place(
        m_cWindow, m_cWindow->frameGeometry().size(), TScreenFit::ScreenCentre(m_cWindow), m_cLeastClient);
}

QSize TWindowPlacement::WantedOuter(const QSize& frame) const
{
    return {std::max(m_cPendingOuter.width(), m_nMinClientWidth + frame.width()), m_cPendingOuter.height()};
}

void TWindowPlacement::PlaceWanted(const QSize& frame)
{
    m_cFittedOuter =
        TScreenFit::Place(m_cWindow, WantedOuter(frame), TScreenFit::ScreenCentre(m_cWindow), m_cLeastClient);
}

bool TWindowPlacement::InNormalState() const
{
    return !(m_cWindow->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

QSize TWindowPlacement::FrameSize() const
{
    return m_cWindow->frameGeometry().size() - m_cWindow->size();
}

bool TWindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cWindow) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            ApplyPendingSize();
            TrackNormalSize();
            break;
        case QEvent::WindowStateChange:
            KeepNormalSizeOnStateChange();
            ReleaseOnRestore();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TWindowPlacement::ReleaseOnRestore()
{
    // The window manager maximises a mapped window some time after it was shown, and Qt may call it normal
    // meanwhile: only a return to the normal state after the window manager's own change is the user's.
    if (!m_bHeldUntilRestored || !m_cWindow->isVisible())
        return;
    if (!InNormalState())
        m_bSeenOutOfNormal = true;
    else if (m_bSeenOutOfNormal)
        m_bHeldUntilRestored = false;
}

void TWindowPlacement::ApplyPendingSize()
{
    if (m_bHeldUntilRestored || !m_cWindow->isVisible() || !InNormalState())
        return;
    const QSize frame = FrameSize();
    if (frame.isNull())
        return; // the window manager has not framed the window yet (or never will: then there is nothing to mend)
    if (!m_cPendingOuter.isValid()) {
        // A window given no size of its own is fitted once, with its frame.
        if (!m_bFramed)
            Centre();
        m_bFramed = true;
        return;
    }
    m_bFramed = true;
    if (frame == m_cTriedFrame && m_cWindow->size() == m_cFittedOuter - frame) {
        m_cPendingOuter = QSize();
        return;
    }
    // The frame may still change (a maximised window loses its borders, and gets them back only after it
    // is restored); ask again only when it has, so that a window manager that refuses the size is not
    // asked for ever.
    if (frame == m_cTriedFrame)
        return;
    m_cTriedFrame = frame;
    PlaceWanted(frame);
}

void TWindowPlacement::TrackNormalSize()
{
    if (m_bHeldUntilRestored || !m_cWindow->isVisible() || !InNormalState())
        return;
    const QSize outer = m_cWindow->frameGeometry().size();
    if (outer == m_cNormalOuter)
        return;
    m_cPreviousNormalOuter = m_cNormalOuter;
    m_cNormalOuter = outer;
}

void TWindowPlacement::KeepNormalSizeOnStateChange()
{
    // Some window managers resize the window before they say it is maximised: a size that fills the
    // screen was not a normal one.
    const QScreen* screen = m_cWindow->screen();
    if (!InNormalState() && screen && m_cWindow->frameGeometry().size() == m_cNormalOuter &&
        m_cNormalOuter == screen->availableGeometry().size())
        m_cNormalOuter = m_cPreviousNormalOuter;
}
