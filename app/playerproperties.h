#pragma once

// libmpv properties the window reads and writes beyond what the engine itself names.
namespace uiprop {

constexpr const char* kVideo = "video";
constexpr const char* kVideoAspect = "video-aspect";
constexpr const char* kVideoZoom = "video-zoom";
constexpr const char* kStreamRecord = "stream-record";

} // namespace uiprop
