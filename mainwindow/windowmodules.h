#pragma once

#include <QString>

class QWidget;

namespace zelto {

// Shows a window that lives in a module of its own ("zelto-help", "zelto-capture"), loading the
// module the first time. Looked for beside the executable, then in the installation's lib/zelto.
// A module that cannot be loaded is reported to the user and logged; false then.
bool ShowModuleWindow(const char* sModule, QWidget* owner);

// The OpenGL context the web engine shares with the windows, made the first time it is asked for. Qt makes
// it with the application object only when asked before (Qt::AA_ShareOpenGLContexts), and that would load
// the OpenGL driver into every start; the web engine, loaded later without it, crashes on its first page.
void ShareOpenGLWithTheWebEngine();

// The files tried for sModule, in order.
QStringList ModuleCandidates(const char* sModule);

} // namespace zelto
