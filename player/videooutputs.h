#pragma once

#include <string>

// Which of libmpv's outputs draws the picture on this machine. With a hardware OpenGL driver the
// OpenGL output ("gpu") stays; on a software renderer (llvmpipe, softpipe, swrast) it costs twice
// the processor of X11's shared-memory output, so that one (or XVideo, where the server has an
// adaptor) draws instead. Found once per process, on the first player, and kept.
class TVideoOutputs {
public:
    enum class EMode { Auto, Gpu, X11, Xv };
    // "auto", "gpu", "x11", "xv"; anything else is Auto.
    static EMode ModeFromText(const std::string& sText);
    // An OpenGL renderer name that is the processor's, not a graphics card's.
    static bool IsSoftwareRenderer(const std::string& sRenderer);
    // The output list libmpv is given for eMode on a machine described by the two facts.
    static std::string ListFor(EMode eMode, bool bSoftwareRenderer, bool bXvAdaptors);

    // The process's mode; read by the first player, so set before it.
    static void SetMode(EMode eMode);
    // The output list for this process, decided on the first call.
    static std::string Chosen();
    // How it was decided, for the log: the mode, the renderer seen and the list.
    static std::string Reason();

    // The X server named by DISPLAY offers direct rendering (DRI2 or DRI3): without it OpenGL can only
    // be the processor's. Cheap: one connection and two questions, no OpenGL driver loaded.
    static bool ServerHasDirectRendering();

    // The OpenGL renderer of the X display named by DISPLAY through EGL; empty when there is none.
    // "" also when the server offers no direct rendering, which leaves only a software renderer.
    static std::string RendererOfDisplay(bool bAskEglAnyway = false);
};
