#include "app/windowplacement.h"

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
    m_cPendingOuter = outer;
    m_nMinClientWidth = nMinClientWidth;
    m_cNormalOuter = m_cPreviousNormalOuter = outer;
    m_cTriedFrame = QSize();
    // Without a frame yet the client area takes the whole size; the frame is taken off when it shows.
    const QSize frame = FrameSize();
    m_cWindow->resize(std::max(outer.width() - frame.width(), nMinClientWidth), outer.height() - frame.height());
    // A window that starts maximised keeps the size for when the user restores it.
    m_bHeldUntilRestored = states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
    m_bSeenOutOfNormal = false;
    m_cWindow->setWindowState(states);
}

QSize TWindowPlacement::NormalOuterSize() const
{
    return m_cNormalOuter.isValid() ? m_cNormalOuter : m_cWindow->frameGeometry().size();
}

void TWindowPlacement::Centre()
{
    if (const QScreen* screen = m_cWindow->screen()) {
        QRect outer = m_cWindow->frameGeometry();
        outer.moveCenter(screen->availableGeometry().center());
        m_cWindow->move(outer.topLeft());
    }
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
    if (m_bHeldUntilRestored || !m_cPendingOuter.isValid() || !m_cWindow->isVisible() || !InNormalState())
        return;
    const QSize frame = FrameSize();
    if (frame.isNull())
        return; // the window manager has not framed the window yet (or never will: then there is nothing to mend)
    const QSize client(std::max(m_cPendingOuter.width() - frame.width(), m_nMinClientWidth),
                       m_cPendingOuter.height() - frame.height());
    if (m_cWindow->size() == client) {
        m_cPendingOuter = QSize();
        return;
    }
    // The frame may still change (a maximised window loses its borders, and gets them back only after it
    // is restored); ask again only when it has, so that a window manager that refuses the size is not
    // asked for ever.
    if (frame == m_cTriedFrame)
        return;
    m_cTriedFrame = frame;
    m_cWindow->resize(client);
    Centre();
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
