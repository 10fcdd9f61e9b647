/*
 * Picks the list of video outputs for libmpv by asking the X server and EGL what draws OpenGL
 * here. Chosen() does this once, under g_cMutex, and stores both the list and a sentence for the
 * log; later calls return the stored list. SetMode() must therefore come before the first Chosen()
 * or Reason(), since a later change no longer alters the result. The two public probes ask anew on
 * each call and leave the stored decision alone.
 */
#include "player/videooutputs.h"

#include <EGL/egl.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xvlib.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "player/mpvnames.h"

namespace {

using mpvname::kEmbeddedVideoOutputs;
using mpvname::kX11VideoOutput;
using mpvname::kXvVideoOutputs;

std::mutex g_cMutex;
TVideoOutputs::EMode g_eMode = TVideoOutputs::EMode::Auto;
bool g_bDecided = false;
std::string g_sList;
std::string g_sReason;

// Either extension will do; the opcode, event and error numbers are required by the call but not
// used.
bool HasDirectRendering(Display* display)
{
    int nOpcode = 0, nEvent = 0, nError = 0;
    return XQueryExtension(display, "DRI3", &nOpcode, &nEvent, &nError) ||
        XQueryExtension(display, "DRI2", &nOpcode, &nEvent, &nError);
}

// The extension alone says little: Xvfb has it without a single adaptor.
bool HasXvAdaptors(Display* display)
{
    unsigned nVersion = 0, nRelease = 0, nRequest = 0, nEvent = 0, nError = 0;
    if (XvQueryExtension(display, &nVersion, &nRelease, &nRequest, &nEvent, &nError) != Success)
        return false;
    unsigned nAdaptors = 0;
    XvAdaptorInfo* pAdaptors = nullptr;
    if (XvQueryAdaptors(display, DefaultRootWindow(display), &nAdaptors, &pAdaptors) != Success)
        return false;
    bool bAny = false;
    // An adaptor counts only if it accepts images from the client and has at least one port to
    // draw through.
    for (unsigned i = 0; i < nAdaptors; ++i)
        bAny = bAny || ((pAdaptors[i].type & XvImageMask) && pAdaptors[i].num_ports > 0);
    XvFreeAdaptorInfo(pAdaptors);
    return bAny;
}

// A 1x1 off-screen context is enough to read the renderer's name.
std::string EglRenderer(Display* display)
{
    const EGLDisplay egl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
    EGLint nMajor = 0, nMinor = 0;
    // Each failure in this function ends in an empty name, which Chosen() treats like a software
    // renderer.
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, &nMajor, &nMinor))
        return {};
    std::string sRenderer;
    const EGLint yConfig[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    const EGLint ySize[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint nConfigs = 0;
    // EGL starts out bound to OpenGL ES, so without eglBindAPI() the context would not be a
    // desktop OpenGL one.
    if (eglBindAPI(EGL_OPENGL_API) && eglChooseConfig(egl, yConfig, &config, 1, &nConfigs) && nConfigs > 0) {
        const EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, nullptr);
        const EGLSurface surface = eglCreatePbufferSurface(egl, config, ySize);
        if (context != EGL_NO_CONTEXT && surface != EGL_NO_SURFACE && eglMakeCurrent(egl, surface, surface, context)) {
            using TGetString = const unsigned char* (*)(unsigned);
            // Looked up at run time, so this file needs no OpenGL header. The call gives a name
            // only while a context is current.
            const auto fnGetString = reinterpret_cast<TGetString>(eglGetProcAddress("glGetString"));
            const unsigned kGlRenderer = 0x1F01;
            if (const unsigned char* sName = fnGetString ? fnGetString(kGlRenderer) : nullptr)
                sRenderer = reinterpret_cast<const char*>(sName);
            // Released first, because EGL puts off destroying a surface or context that is still
            // current.
            eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(egl, surface);
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(egl, context);
    }
    eglTerminate(egl);
    return sRenderer;
}

const char* ModeText(TVideoOutputs::EMode eMode)
{
    switch (eMode) {
    case TVideoOutputs::EMode::Gpu:
        return "gpu";
    case TVideoOutputs::EMode::X11:
        return "x11";
    case TVideoOutputs::EMode::Xv:
        return "xv";
    case TVideoOutputs::EMode::Auto:
        break;
    }
    return "auto";
}

} // namespace

TVideoOutputs::EMode TVideoOutputs::ModeFromText(const std::string& sText)
{
    // Compares with ModeText(), so the words are written in one place. Case matters: "GPU" falls
    // through to Auto.
    for (const EMode eMode : {EMode::Gpu, EMode::X11, EMode::Xv})
        if (sText == ModeText(eMode))
            return eMode;
    return EMode::Auto;
}

bool TVideoOutputs::IsSoftwareRenderer(const std::string& sRenderer)
{
    std::string sLower = sRenderer;
    std::transform(sLower.begin(), sLower.end(), sLower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Found anywhere in the name, since drivers add details: "LLVMPIPE (256 bits)" matches
    // "llvmpipe". An empty name gives false, so callers must handle it themselves.
    for (const char* sSoftware : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (sLower.find(sSoftware) != std::string::npos)
            return true;
    return false;
}

std::string TVideoOutputs::ListFor(EMode eMode, bool bSoftwareRenderer, bool bXvAdaptors)
{
    // A mode set by the user wins outright; the two facts count only for Auto. There, a hardware
    // renderer keeps the embedded list, and a software one gets XVideo if there are adaptors,
    // otherwise X11.
    switch (eMode) {
    case EMode::Gpu:
        return kEmbeddedVideoOutputs;
    case EMode::X11:
        return kX11VideoOutput;
    case EMode::Xv:
        return kXvVideoOutputs;
    case EMode::Auto:
        break;
    }
    if (!bSoftwareRenderer)
        return kEmbeddedVideoOutputs;
    return bXvAdaptors ? kXvVideoOutputs : kX11VideoOutput;
}

void TVideoOutputs::SetMode(EMode eMode)
{
    std::lock_guard<std::mutex> cGuard(g_cMutex);
    g_eMode = eMode;
}

std::string TVideoOutputs::Chosen()
{
    // Held through the whole probe, so a second thread arriving meanwhile waits and gets the
    // finished list instead of probing again.
    std::lock_guard<std::mutex> cGuard(g_cMutex);
    if (g_bDecided)
        return g_sList;
    g_bDecided = true;
    std::string sSeen;
    if (g_eMode != EMode::Auto) {
        // The two false values are placeholders: ListFor() does not look at them for a mode other
        // than Auto.
        g_sList = ListFor(g_eMode, false, false);
        sSeen = "set by the user";
    } else if (Display* display = XOpenDisplay(nullptr)) {
        const bool bDirect = HasDirectRendering(display);
        const std::string sRenderer = bDirect ? EglRenderer(display) : std::string();
        // Without direct rendering EGL is not asked and the name stays empty, so the machine
        // counts as software. Xv adaptors are then queried; on a hardware renderer that question
        // is skipped.
        const bool bSoftware = sRenderer.empty() || IsSoftwareRenderer(sRenderer);
        g_sList = ListFor(EMode::Auto, bSoftware, bSoftware && HasXvAdaptors(display));
        sSeen = bDirect ? "OpenGL renderer \"" + sRenderer + "\"" : "no direct rendering on the X server";
        // Mesa keeps an EGL display per X connection for the whole process; a closed connection
        // whose address comes back would be taken for it.
        if (!bDirect)
            XCloseDisplay(display);
    } else {
        // With no display to ask, the embedded list stays as the default.
        g_sList = kEmbeddedVideoOutputs;
        sSeen = "no X display";
    }
    g_sReason = std::string("video output ") + ModeText(g_eMode) + ": " + sSeen + ", outputs " + g_sList;
    return g_sList;
}

std::string TVideoOutputs::Reason()
{
    // Makes sure a decision exists. It must run before the lock below, because Chosen() takes the
    // same non-recursive mutex.
    Chosen();
    std::lock_guard<std::mutex> cGuard(g_cMutex);
    return g_sReason;
}

bool TVideoOutputs::ServerHasDirectRendering()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const bool bDirect = HasDirectRendering(display);
    // Can be closed here because EGL never saw this connection.
    XCloseDisplay(display);
    return bDirect;
}

std::string TVideoOutputs::RendererOfDisplay(bool bAskEglAnyway)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    const bool bDirect = HasDirectRendering(display);
    // bAskEglAnyway skips this shortcut, so EGL names its renderer even on a server without DRI2
    // or DRI3.
    if (!bDirect && !bAskEglAnyway) {
        XCloseDisplay(display);
        return {};
    }
    return EglRenderer(display); // the connection stays open, see Chosen()
}
