/*
 * Creates an action that exists for its key sequence and ties it to a window.
 */
#include "widgets/windowshortcut.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace zelto {

QAction* AddWindowShortcut(QWidget* window, const char* sName, const QKeySequence& keys)
{
    auto* action = new QAction(window);
    action->setObjectName(QString::fromLatin1(sName));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // Parentage only settles ownership; the shortcut works once the action is added to a widget.
    window->addAction(action);
    return action;
}

} // namespace zelto
