#pragma once

#include <QString>

class QWidget;

namespace zelto {

// Shows a window that lives in a module of its own ("zelto-help", "zelto-capture"), loading the
// module the first time. Looked for beside the executable, then in the installation's lib/zelto.
// A module that cannot be loaded is reported to the user and logged; false then.
bool ShowModuleWindow(const char* sModule, QWidget* owner);

// The files tried for sModule, in order.
QStringList ModuleCandidates(const char* sModule);

} // namespace zelto
