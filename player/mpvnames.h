#pragma once

// Every libmpv option, property, command and value name the engine sends, in one place.
namespace mpvname {

// Options written by InitPlayer.
constexpr const char* kScreenshotDirectory = "screenshot-directory";
constexpr const char* kLogFile = "log-file";
constexpr const char* kIdle = "idle";
constexpr const char* kOsc = "osc";
constexpr const char* kForceWindow = "force-window";
constexpr const char* kConfigDir = "config-dir";
constexpr const char* kConfig = "config";
constexpr const char* kKeepOpen = "keep-open";
constexpr const char* kKeepOpenPause = "keep-open-pause";
constexpr const char* kInputDefaultBindings = "input-default-bindings";
constexpr const char* kInputBuiltinBindings = "input-builtin-bindings";
constexpr const char* kInputCursor = "input-cursor";
constexpr const char* kResetOnNextFile = "reset-on-next-file";
constexpr const char* kWid = "wid";
constexpr const char* kVo = "vo";
constexpr const char* kGpuSw = "gpu-sw";
constexpr const char* kGpuContext = "gpu-context";

// Properties.
constexpr const char* kPause = "pause";
constexpr const char* kMute = "mute";
constexpr const char* kSid = "sid";
constexpr const char* kAid = "aid";
constexpr const char* kVid = "vid";
constexpr const char* kDuration = "duration";
constexpr const char* kPlaybackTime = "playback-time";
constexpr const char* kTimePos = "time-pos";
constexpr const char* kSpeed = "speed";
constexpr const char* kVolume = "volume";
constexpr const char* kTrackList = "track-list";
constexpr const char* kAudioDevice = "audio-device";
constexpr const char* kPath = "path";
constexpr const char* kMediaTitle = "media-title";
constexpr const char* kWidth = "width";
constexpr const char* kHeight = "height";
constexpr const char* kDWidth = "dwidth";
constexpr const char* kDHeight = "dheight";
constexpr const char* kHwdec = "hwdec";
constexpr const char* kVideo = "video";
// The shape the user chose; "video-aspect" is libmpv's old name for it.
constexpr const char* kVideoAspectOverride = "video-aspect-override";
// The decoded picture's display size, and the size the stream describes before a picture comes.
constexpr const char* kVideoParamsDWidth = "video-params/dw";
constexpr const char* kVideoParamsDHeight = "video-params/dh";
constexpr const char* kVideoTrackDemuxWidth = "current-tracks/video/demux-w";
constexpr const char* kVideoTrackDemuxHeight = "current-tracks/video/demux-h";
constexpr const char* kVideoZoom = "video-zoom";
constexpr const char* kStreamRecord = "stream-record";
constexpr const char* kVideoRotate = "video-rotate";
constexpr const char* kVf = "vf";
constexpr const char* kBrightness = "brightness";
constexpr const char* kContrast = "contrast";
constexpr const char* kSaturation = "saturation";
constexpr const char* kGamma = "gamma";
constexpr const char* kHue = "hue";
constexpr const char* kAudioDelay = "audio-delay";
constexpr const char* kSubDelay = "sub-delay";
constexpr const char* kLoop = "loop";
constexpr const char* kSubFiles = "sub-files";
constexpr const char* kDvdDevice = "dvd-device";
constexpr const char* kBlurayDevice = "bluray-device";
constexpr const char* kCdromDevice = "cdrom-device";

// Per-file options of live streams.
constexpr const char* kCache = "cache";
constexpr const char* kCachePause = "cache-pause";
constexpr const char* kDemuxerLavfAnalyzeDuration = "demuxer-lavf-analyzeduration";
constexpr const char* kDemuxerLavfO = "demuxer-lavf-o";
constexpr const char* kStreamBufferSize = "stream-buffer-size";
constexpr const char* kDemuxerMaxBytes = "demuxer-max-bytes";
constexpr const char* kAudioBuffer = "audio-buffer";
constexpr const char* kVdLavcThreads = "vd-lavc-threads";
constexpr const char* kInterpolation = "interpolation";
constexpr const char* kVideoLatencyHacks = "video-latency-hacks";
constexpr const char* kUntimed = "untimed";
// Per-file options of a stream received by GStreamer: the live Matroska stream is read by libmpv's own
// Matroska reader, which needs no probe; the stream starts at its first frame.
constexpr const char* kDemuxer = "demuxer";
constexpr const char* kDemuxerMkv = "mkv";
constexpr const char* kDemuxerMkvProbeStartTime = "demuxer-mkv-probe-start-time";
constexpr const char* kLavfTimeout = "timeout";
// libavformat's stream-info probe: no frame count for the frame rate, and no wait for a decoding
// time, which RTSP's H.264 never carries, so the probe ends with the first decoded picture.
constexpr const char* kLavfFpsProbeSize = "fpsprobesize";
constexpr const char* kLavfMaxTsProbe = "max_ts_probe";
// libavformat's RTSP transports for one open (TRtspTransport's choice), and libmpv's own option,
// which would otherwise set TCP alone.
constexpr const char* kLavfRtspTransport = "rtsp_transport";
constexpr const char* kRtspTransport = "rtsp-transport";
constexpr const char* kRtspTransportLavf = "lavf";
constexpr const char* kLiveAnalyzeDuration = "0.1";
constexpr const char* kLiveStreamBufferSize = "4KiB";
constexpr const char* kLiveDemuxerMaxBytes = "512KiB";
constexpr const char* kLiveAudioBuffer = "0.05";
constexpr const char* kLiveDecoderThreads = "1";
constexpr const char* kScriptOpts = "script-opts";
constexpr const char* kChangeList = "change-list";
constexpr const char* kAppend = "append";
constexpr const char* kOscIdleScreenOff = "osc-idlescreen=no";
// Properties a live tab watches.
constexpr const char* kEofReached = "eof-reached";
constexpr const char* kIdleActive = "idle-active";

// Commands and their words.
constexpr const char* kLoadFile = "loadfile";
constexpr const char* kReplace = "replace";
constexpr const char* kStop = "stop";
constexpr const char* kSeek = "seek";
constexpr const char* kRelative = "relative";
constexpr const char* kAbsolute = "absolute";
constexpr const char* kShowText = "show-text";
constexpr const char* kOsdOverlay = "osd-overlay";
constexpr const char* kAssEvents = "ass-events";
constexpr const char* kOverlayNone = "none"; // an osd-overlay format that removes the overlay
constexpr const char* kScreenshotToFile = "screenshot-to-file";
constexpr const char* kScreenshot = "screenshot";
constexpr const char* kSubAdd = "sub-add";
constexpr const char* kSubRemove = "sub-remove";

// Values.
constexpr const char* kYes = "yes";
constexpr const char* kNo = "no";
constexpr const char* kAuto = "auto";
constexpr const char* kNull = "null";
constexpr const char* kOwnAspect = "-1"; // "video-aspect-override": the picture's own shape
constexpr const char* kVFlip = "vflip";
constexpr const char* kHFlip = "hflip";
constexpr const char* kLogLevel = "terminal-default";
constexpr const char* kResetOnNextFileList = "speed,video-aspect-override,af,sub-visibility,audio-delay,pause";
// Only outputs that draw into the window given by "wid": libmpv's own fallback
// (sdl) opens a separate top-level window instead.
constexpr const char* kEmbeddedVideoOutputs = "gpu,xv,x11";
// Without OpenGL of a graphics card: XVideo where the server has an adaptor, else X11 shared memory.
constexpr const char* kXvVideoOutputs = "xv,x11";
constexpr const char* kX11VideoOutput = "x11";
// libmpv's GLX context takes the whole process down on X servers without direct rendering
// (an Xlib I/O error on its own connection ends in exit()); the EGL context does the same work safely.
constexpr const char* kEmbeddedGpuContext = "x11egl";
constexpr const char* kDvdScheme = "dvd://";
constexpr const char* kBlurayScheme = "bd://";
constexpr const char* kCdScheme = "cdda://";
// Command prefix: string arguments are taken as they are, "${...}" is not expanded.
constexpr const char* kRawPrefix = "raw";
// The protocol under which a stream received by GStreamer is handed to libmpv ("zeltortsp://7").
constexpr const char* kGstProtocol = "zeltortsp";

// Log lines. FFmpeg's own lines carry prefixes from this one on.
constexpr const char* kFFmpegLogPrefix = "ffmpeg";
// The prefix of libavformat's lines about an address it reads.
constexpr const char* kFFmpegDemuxerLogPrefix = "ffmpeg/demuxer";
// The X11 output's warning about itself; the engine chose that output where it costs less.
constexpr const char* kLegacyOutputWarning = "this legacy VO has bad performance";
// The demuxer's line when it could not open an address.
constexpr const char* kDemuxerLogPrefix = "lavf";
constexpr const char* kOpenFailedLine = "avformat_open_input() failed";
// libmpv's warning for a stream none of whose tracks it can play (a codec it does not know); the
// player hands it on as an error line, for it is why the stream ends.
constexpr const char* kNoStreamsLine = "No video or audio streams selected.";
// The prefix of the failures of a stream GStreamer receives, reported by that stream's own player.
constexpr const char* kGstSourceLogPrefix = "rtspsrc";
// libmpv's recorder and player, and their lines when a recording fails; a recording GStreamer makes
// fails in the same words.
constexpr const char* kRecorderLogPrefix = "recorder";
constexpr const char* kPlayerLogPrefix = "cplayer";
constexpr const char* kRecordOpenFailedLine = "Failed opening output file.";
constexpr const char* kRecordHeaderFailedLine = "Writing header failed.";
constexpr const char* kRecordPacketFailedLine = "Failed writing packet.";
constexpr const char* kRecordDisabledLine = "Disabling recording.";

} // namespace mpvname
