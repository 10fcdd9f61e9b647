#include "app/startup/programstart.h"

#include "app/startup/displaycheck.h"
#include "app/startup/processsetup.h"
#include "player/videooutputs.h"
#include "widgets/zeltoapplication.h"

namespace zelto {

ProgramStart::ProgramStart(int& argc, char** argv, NoDisplay eNoDisplay)
{
    // The help window's web engine shares OpenGL contexts with the widgets; only settable before the
    // application object exists. The shared context is made at once, with the OpenGL driver: where the
    // X server has no direct rendering that driver is the processor's (LLVM, some 60 MB), nothing
    // else here draws with it, and the web engine renders on its own without sharing.
    if (TVideoOutputs::ServerHasDirectRendering())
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
