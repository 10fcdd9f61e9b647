#include "app/startup/programstart.h"

#include "app/startup/displaycheck.h"
#include "app/startup/processsetup.h"
#include "player/videooutputs.h"
#include "widgets/zeltoapplication.h"

namespace zelto {

ProgramStart::ProgramStart(int& argc, char** argv, NoDisplay eNoDisplay)
{
    // Qt::AA_ShareOpenGLContexts is not set here: with it the application object makes an OpenGL context
    // at once, which loads the OpenGL driver (Mesa and LLVM where OpenGL is the processor's) into every
    // start. The help window's web engine gets its shared context when its module is first loaded
    // (zelto::ShareOpenGLWithTheWebEngine).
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
