#include "widgets/screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

const char* const kScrollName = "ScreenFitScroll";
// How often, and first after how long, a shown window is looked at for the frame it got.
const int kSettleChecks = 8;
const int kSettleCheckMs = 50;

QMargins OwnFrame(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom()};
}

bool InNormalState(const QWidget* window)
{
    return !(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

} // namespace

TScreenFit::TScreenFit(QWidget* window, EAnchor eAnchor) : QObject(window), m_cWindow(window), m_eAnchor(eAnchor)
{
    window->installEventFilter(this);
    m_cSettleCheck.setSingleShot(true);
    connect(&m_cSettleCheck, &QTimer::timeout, this, &TScreenFit::CheckSettled);
}

QRect TScreenFit::FitFrame(const QRect& frame, const QSize& least, const QRect& area)
{
    // A size asked for below nothing (a broken stored value) is no size: the least stands in.
    const QSize asked(std::max(frame.width(), 0), std::max(frame.height(), 0));
    QRect fitted(QPoint(), asked.boundedTo(area.size()).expandedTo(least).expandedTo(QSize(1, 1)));
    fitted.moveCenter(QRect(frame.topLeft(), asked).center());
    // A frame larger than the area keeps its top left corner, with the title bar, on it.
    fitted.moveLeft(std::max(area.left(), std::min(fitted.left(), area.right() + 1 - fitted.width())));
    fitted.moveTop(std::max(area.top(), std::min(fitted.top(), area.bottom() + 1 - fitted.height())));
    return fitted;
}

bool TScreenFit::Fits(const QSize& least, const QRect& area)
{
    return least.width() <= area.width() && least.height() <= area.height();
}

QSize TScreenFit::Place(QWidget* window, const QSize& outer, const QPoint& centre, const QSize& leastClient)
{
    return PlaceFrame(window, outer, centre, leastClient).size();
}

QRect TScreenFit::PlaceFrame(QWidget* window, const QSize& outer, const QPoint& centre, const QSize& leastClient)
{
    const QMargins frame = FrameMargins(window);
    const QRect area = WorkAreaAt(window, centre);
    QSize least = LeastOuter(window, frame, leastClient);
    if (!Fits(least, area)) {
        MakeScrollable(window);
        least = least.boundedTo(area.size()); // the page scrolls in what the area leaves
    }
    QRect asked(QPoint(), outer.expandedTo(QSize(0, 0)));
    asked.moveCenter(centre);
    const QRect fitted = FitFrame(asked, least, area);
    MoveFrame(window, fitted.topLeft(), fitted.size().shrunkBy(frame));
    return fitted;
}

QRect TScreenFit::WorkAreaAt(const QWidget* window, const QPoint& point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    return (screen ? screen : window->screen())->availableGeometry();
}

QRect TScreenFit::WorkArea(const QWidget* window)
{
    return WorkAreaAt(window, window->frameGeometry().center());
}

QPoint TScreenFit::ScreenCentre(const QWidget* window)
{
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry().center() : window->frameGeometry().center();
}

void TScreenFit::MoveFrame(QWidget* window, const QPoint& frameTopLeft, const QSize& client)
{
    QWindow* handle = window->windowHandle();
    if (!handle) {
        window->resize(client);
        window->move(frameTopLeft); // a window not made yet takes this as its frame's place
        return;
    }
    // The frame is placed, not the client area: the window manager puts the frame there even before the
    // window has one, and moving the client into it tells the window what its frame is. Until the
    // window is framed, its client area is held at the same point, so that showing it keeps the place.
    if (OwnFrame(window).isNull())
        window->setGeometry(QRect(frameTopLeft, client));
    else
        window->resize(client);
    handle->setFramePosition(frameTopLeft);
    window->setAttribute(Qt::WA_Moved); // a dialog would centre itself anew
}

QMargins TScreenFit::FrameMargins(const QWidget* window)
{
    const QMargins own = OwnFrame(window);
    if (!own.isNull() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return own;
    QList<const QWidget*> others;
    if (const QWidget* owner = window->parentWidget())
        others.append(owner->window());
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other->isVisible() && InNormalState(other))
            others.append(other);
    for (const QWidget* other : others) {
        const QMargins frame = OwnFrame(other);
        if (!frame.isNull())
            return frame;
    }
    return own;
}

QSize TScreenFit::LeastOuter(const QWidget* window, const QMargins& frame, const QSize& leastClient)
{
    const QSize least = leastClient.isValid() ? leastClient.expandedTo(window->minimumSize()) : window->minimumSize();
    return least.expandedTo(QSize(1, 1)).grownBy(frame);
}

void TScreenFit::MakeScrollable(QWidget* window)
{
    if (window->findChild<QScrollArea*>(QLatin1String(kScrollName), Qt::FindDirectChildrenOnly))
        return;
    auto* content = new QWidget;
    if (QLayout* layout = window->layout()) {
        content->setLayout(layout); // takes the layout's widgets along
    } else {
        // Controls placed by hand keep their places on a page of the window's base size.
        content->setFixedSize(window->size());
        for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isWindow())
                continue;
            const bool bShown = !child->isHidden();
            child->setParent(content);
            child->setVisible(bShown);
        }
    }
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName(QLatin1String(kScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* frame = new QVBoxLayout(window);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroll);
    frame->activate();
}

QPoint TScreenFit::AnchorCentre() const
{
    const QWidget* owner = m_cWindow->parentWidget();
    const bool bOverOwner =
        owner && (m_eAnchor == EAnchor::Owner || (m_eAnchor == EAnchor::OwnerFirstTime && !m_bShownBefore));
    if (bOverOwner)
        return owner->window()->frameGeometry().center();
    if (m_eAnchor == EAnchor::OwnerFirstTime && m_bShownBefore)
        return m_cWindow->frameGeometry().center(); // where the user left it
    return ScreenCentre(m_cWindow);
}

void TScreenFit::PlaceAtAnchor()
{
    m_cPlacedWith = FrameMargins(m_cWindow);
    if (m_eAnchor == EAnchor::Own)
        PlaceOwn();
    else
        Place(m_cWindow, m_cWindow->size().grownBy(m_cPlacedWith), AnchorCentre());
}

void TScreenFit::PlaceOwn()
{
    // Placed again once the frame is known, the client area lands where it was wanted, not a frame lower.
    const QRect asked = m_cOwnClient.marginsAdded(m_cPlacedWith);
    if (OwnFrame(m_cWindow).isNull()) {
        m_cOwnClient = PlaceFrame(m_cWindow, asked.size(), asked.center(), QSize()).marginsRemoved(m_cPlacedWith);
        return;
    }
    // Framed, the client area itself is moved: a window manager that took the first place asked for as the
    // client's keeps taking it so, and would not move a frame put where the client already is.
    const QRect fitted =
        FitFrame(asked, LeastOuter(m_cWindow, m_cPlacedWith, QSize()), WorkAreaAt(m_cWindow, asked.center()));
    m_cOwnClient = fitted.marginsRemoved(m_cPlacedWith);
    m_cWindow->setGeometry(m_cOwnClient);
}

void TScreenFit::Settle()
{
    // Once the window manager has framed the window, a frame other than the one it was placed with,
    // or a place of the window manager's own choosing off the work area, places it once more.
    if (m_bSettling && !InNormalState(m_cWindow))
        m_bSettling = false; // full screen or maximised meanwhile: the window manager places it now
    if (!m_bSettling || !m_cWindow->isVisible() || OwnFrame(m_cWindow).isNull())
        return;
    m_bSettling = false;
    m_cSettleCheck.stop();
    if (OwnFrame(m_cWindow) != m_cPlacedWith || !WorkArea(m_cWindow).contains(m_cWindow->frameGeometry()))
        PlaceAtAnchor();
}

void TScreenFit::CheckSettled()
{
    // The frame can come without the window being moved or resized: it is looked for a few times.
    Settle();
    if (m_bSettling && ++m_nSettleChecks < kSettleChecks)
        m_cSettleCheck.start(kSettleCheckMs * (m_nSettleChecks + 1));
}

bool TScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_cWindow || !InNormalState(m_cWindow))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        if (!event->spontaneous()) {
            m_cOwnClient = m_cWindow->geometry();
            PlaceAtAnchor();
            m_bShownBefore = true;
            m_bSettling = true;
            m_nSettleChecks = 0;
            m_cSettleCheck.start(kSettleCheckMs);
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        Settle();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
