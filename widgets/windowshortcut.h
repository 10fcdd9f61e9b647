#pragma once

class QAction;
class QKeySequence;
class QWidget;

namespace zelto {

// An action owned by window that answers keys anywhere in that window, named sName for tests.
QAction* AddWindowShortcut(QWidget* window, const char* sName, const QKeySequence& keys);

} // namespace zelto
