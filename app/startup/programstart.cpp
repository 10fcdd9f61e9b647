#include "app/startup/programstart.h"

#include "app/startup/displaycheck.h"
#include "app/startup/processsetup.h"
#include "player/videooutputs.h"
#include "widgets/zeltoapplication.h"

namespace zelto {

ProgramStart::ProgramStart(int& argc, char** argv, NoDisplay eNoDisplay)
{
    // The help window's web engine shares OpenGL contexts with the widgets; only settable before the
    // application object exists. It is needed even where OpenGL is the processor's: the web engine, loaded
    // later with the help window, crashes on its first page without it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (eNoDisplay == NoDisplay::EndWithReason)
        DisplayCheck::WatchConstruction();
    m_cApp = std::make_unique<TZeltoApplication>(argc, argv);
    if (eNoDisplay == NoDisplay::EndWithReason)
        DisplayCheck::EndWatch();
    SetUpApplication();
    m_busGuard.Settle();
}

ProgramStart::~ProgramStart() = default;

} // namespace zelto
