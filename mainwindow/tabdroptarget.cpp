#include "mainwindow/tabdroptarget.h"

#include <QDropEvent>
#include <QWidget>

#include "mainwindow/addresstext.h"

TTabDropTarget::TTabDropTarget(QWidget* target, PlayFn fnPlay) : QObject(target), m_fnPlay(std::move(fnPlay))
{
    // The pages and video panels do not take drops, so a drop anywhere on them reaches the target.
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool TTabDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (zelto::AddressText::FromMimeData(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList yAddresses = zelto::AddressText::FromMimeData(drop->mimeData());
        if (yAddresses.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Played once the drop is over: a question about many addresses must not keep the program
        // they were dragged from waiting for the drop to end.
        QMetaObject::invokeMethod(
            this, [this, yAddresses] { m_fnPlay(yAddresses); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
