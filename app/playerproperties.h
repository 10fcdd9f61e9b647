#pragma once

// libmpv properties the window reads and writes beyond what the engine itself names.
namespace uiprop {

constexpr const char* kVideo = "video";
constexpr const char* kVideoAspect = "video-aspect";
constexpr const char* kVideoZoom = "video-zoom";
constexpr const char* kStreamRecord = "stream-record";
// libmpv's GLX context takes the whole process down on X servers without direct rendering
// (an Xlib I/O error on its own connection ends in exit()); the EGL context does the same work safely.
constexpr const char* kGpuContext = "gpu-context";
constexpr const char* kGpuContextX11Egl = "x11egl";

} // namespace uiprop
