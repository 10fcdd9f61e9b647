#!/usr/bin/python3
"""RTSP peer for the tests: live H.264 test pictures on 127.0.0.1.

Mounts: /hd 1280x720, /fullhd 1920x1080, /pal 720x576, /vga 640x480, and /secure 640x480, which
demands HTTP Basic credentials (viewer / s3cret, or the user and password given
as the two arguments). Anonymous clients may reach /secure's factory but not
build its media, so the server answers 401.
Cameras that make a short probe work harder:
  /inband     640x480, its description carries no parameter sets: the decoder
              finds them in the stream only;
  /lateaudio  640x480 with a mu-law audio track whose first packets come
              LATE_AUDIO_SECONDS after the picture's.
Recordings of other kinds of streams:
  /bframes    640x480 H.264 (Main) with B-frames: decoding order differs from display order;
  /sharedbframes the same as one stream all clients share, as a camera's is: a client joins it
              between two key frames;
  /sound      640x480 with an AAC audio track from the start.
A description with many tracks:
  /manytracks MANY_TRACKS H.264 tracks of one 320x240 picture (one encoder, a payloader each),
              as a recorder that forwards all its cameras in one stream describes them.
A camera of another transport: /udponly 640x480 sends RTP over UDP (unicast or multicast) only.
A camera no player can show: /oddcodec sends its one track in GStreamer's own payload (X-GST).
A relay's way: /relay/nobase 640x480 answers DESCRIBE without a Content-Base header; /relay is
another camera of the relay.
Cameras of the kinds sold, with sound and without, at 640x480 (the sound a 440 Hz tone):
  /alaw       H.264 with G.711 A-law sound (8 kHz mono), /mulaw the same with mu-law,
  /opus       H.264 with Opus sound (48 kHz),
  /l16        H.264 with uncompressed 16-bit sound (8 kHz mono),
  /mjpeg      Motion JPEG, no sound, /h265 H.265, no sound;
  /sizes      H.264 whose picture size changes every SIZE_SECONDS, through SIZES in turn, as a
              camera's does when its settings change.
For latency measurements, /flip720 and /flip1080 show a picture that turns
from black to white and back every FLIP_SECONDS; the peer prints
"WHITE <seconds> <mount>" / "BLACK <seconds> <mount>" (CLOCK_MONOTONIC) the
moment the first frame of the new colour leaves the source. /flip720alaw, /flip720aac,
/flip1080alaw and /flip1080aac do the same with a sound track (A-law, or AAC as mpeg4-generic)
that is silent while the picture is black and a 1 kHz tone while it is white, from the first
white frame's moment on.

With --cameras=N it also serves N cameras with two streams each, as cameras that offer a
low-resolution stream beside the main one do: /cam1/main ... /camN/main at --main=WxH
(default 1280x720) and /cam1/sub ... /camN/sub at --sub=WxH (default 640x360).
Each size is encoded once, at start, as one key-frame interval of the pattern (which does not
move), and every client of those mounts is sent that loop at 25 frames a second with continuous
timestamps: sixteen 1080p encoders would take more processor than a shared machine gives, and
the cameras' frames would come late. With --live-cameras every client gets an encoder of its
own instead, as the other mounts do.

With --camera-noise the loops have snow above and below the bars, at a camera's bit rate.

Usage: rtsp_server.py [--port=N] [--log=FILE] [--cameras=N] [--main=WxH] [--sub=WxH] [--live-cameras]
                      [--camera-noise] [user password]
(default: any free port)
With --log it appends one line per request to FILE: "<METHOD> <path> <user:password>"
as the client's Basic credentials give them, or "-"; and "CLOSED - -" when a
client's connection ends.
Prints "READY <port>" once serving. Ends when stdin closes or on SIGTERM, so a
test that dies leaves no server behind.
"""
import base64
import signal
import sys
import time

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
gi.require_version("GstRtsp", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

USER = "viewer"
PASSWORD = "s3cret"
ANONYMOUS = "anonymous"
VIEWER = "viewer"

MOUNTS = {
    "/hd": (1280, 720),
    "/pal": (720, 576),
    "/vga": (640, 480),
    "/secure": (640, 480),
    "/inband": (640, 480),
    "/lateaudio": (640, 480),
    "/fullhd": (1920, 1080),
    "/flip720": (1280, 720),
    "/flip1080": (1920, 1080),
    "/flip720alaw": (1280, 720),
    "/flip720aac": (1280, 720),
    "/flip1080alaw": (1920, 1080),
    "/flip1080aac": (1920, 1080),
    "/bframes": (640, 480),
    "/sharedbframes": (640, 480),
    "/sound": (640, 480),
    "/manytracks": (320, 240),
    "/alaw": (640, 480),
    "/mulaw": (640, 480),
    "/opus": (640, 480),
    "/mjpeg": (640, 480),
    "/h265": (640, 480),
    "/l16": (640, 480),
    "/sizes": (640, 360),
}
INBAND = "/inband"
LATE_AUDIO = "/lateaudio"
LATE_AUDIO_SECONDS = 20
MANY_TRACKS = 50
FLIP_SECONDS = 2
PATTERN_BLACK = 2
PATTERN_WHITE = 3
FRAME_RATE = 25
ENCODER = f"x264enc tune=zerolatency speed-preset=ultrafast key-int-max={FRAME_RATE}"
PAYLOADER = "rtph264pay name=pay0 pt=96 config-interval=1"
# The sound of the camera mounts, after the tone: what encodes and what sends it.
SOUND_MOUNTS = {
    "/alaw": "audio/x-raw,rate=8000,channels=1 ! alawenc ! rtppcmapay name=pay1 pt=8",
    "/mulaw": "audio/x-raw,rate=8000,channels=1 ! mulawenc ! rtppcmupay name=pay1 pt=0",
    "/opus": "audio/x-raw,rate=48000,channels=1 ! opusenc frame-size=20 ! rtpopuspay name=pay1 pt=97",
    "/l16": "audio/x-raw,format=S16BE,rate=8000,channels=1 ! rtpL16pay name=pay1 pt=97",
}
# Picture encodings other than H.264: the encoder and the payloader.
VIDEO_MOUNTS = {
    "/mjpeg": "jpegenc quality=60 ! rtpjpegpay name=pay0 pt=26",
    "/h265": (f"x265enc tune=zerolatency speed-preset=ultrafast key-int-max={FRAME_RATE} "
              "! rtph265pay name=pay0 pt=96 config-interval=1"),
}

SIZES = ((640, 360), (1920, 1080), (320, 240))
SIZE_SECONDS = 3


def video_branch(width, height, pattern="smpte", name=""):
    return (
        f"videotestsrc is-live=true pattern={pattern} {name} "
        f"! video/x-raw,width={width},height={height},framerate={FRAME_RATE}/1 "
        f"! {ENCODER} ! {PAYLOADER}"
    )


def launch_line(path, width, height):
    if path.startswith("/flip"):
        return f"( {video_branch(width, height, 'black', 'name=flipsrc')}{beep_branch(path)} )"
    if path == "/sharedbframes":
        return (
            f"( videotestsrc is-live=true ! video/x-raw,width={width},height={height},framerate=25/1 "
            "! x264enc speed-preset=veryfast bframes=2 b-adapt=false key-int-max=25 ! video/x-h264,profile=main "
            "! rtph264pay name=pay0 pt=96 config-interval=1 )"
        )
    if path == "/bframes":
        return (
            f"( videotestsrc is-live=true ! video/x-raw,width={width},height={height},framerate=25/1 "
            "! x264enc speed-preset=veryfast bframes=2 b-adapt=false key-int-max=25 ! video/x-h264,profile=main "
            "! rtph264pay name=pay0 pt=96 config-interval=1 )"
        )
    if path == "/sound":
        audio = (
            "audiotestsrc is-live=true wave=sine volume=0.1 ! audio/x-raw,rate=16000,channels=1 "
            "! voaacenc ! rtpmp4gpay name=pay1 pt=97"
        )
        return f"( {video_branch(width, height)} {audio} )"
    if path == "/manytracks":
        tracks = " ".join(f"t. ! queue ! rtph264pay name=pay{n} pt=96 config-interval=1" for n in range(MANY_TRACKS))
        return (
            f"( videotestsrc is-live=true ! video/x-raw,width={width},height={height},framerate={FRAME_RATE}/1 "
            f"! {ENCODER} ! tee name=t {tracks} )"
        )
    if path in SOUND_MOUNTS:
        tone = "audiotestsrc is-live=true wave=sine volume=0.1"
        return f"( {video_branch(width, height)} {tone} ! {SOUND_MOUNTS[path]} )"
    if path in VIDEO_MOUNTS:
        return (f"( videotestsrc is-live=true ! video/x-raw,format=I420,width={width},height={height},framerate={FRAME_RATE}/1 "
                f"! {VIDEO_MOUNTS[path]} )")
    if path == "/sizes":
        return (f"( videotestsrc is-live=true ! video/x-raw,framerate={FRAME_RATE}/1 ! videoscale "
                f"! capsfilter name=size caps=video/x-raw,width={width},height={height} ! {ENCODER} ! {PAYLOADER} )")
    if path == LATE_AUDIO:
        audio = (
            "audiotestsrc is-live=true wave=sine volume=0.1 "
            "! audio/x-raw,rate=8000,channels=1 ! mulawenc ! rtppcmupay name=pay1 pt=0 max-ptime=20000000"
        )
        return f"( {video_branch(width, height)} {audio} )"
    return f"( {video_branch(width, height)} )"


def size_of(text):
    width, _, height = text.partition("x")
    return int(width), int(height)


def make_token(role):
    token = GstRtspServer.RTSPToken()
    token.set_string(GstRtspServer.RTSP_TOKEN_MEDIA_FACTORY_ROLE, role)
    return token


def start_flipping(_factory, media, path):
    """Turns the picture white and black in turn and reports each change. The source makes its next
    frame as soon as it has sent one and then waits for that frame's time, so a colour set at any
    moment would first show on the frame after the one about to leave: the colour is set as a frame
    leaves instead, and the next frame, the first of the new colour, is known by its timestamp."""
    source = media.get_element().get_by_name("flipsrc")
    state = {"white": False, "due": False, "first": None}
    switches = []  # (timestamp of the first frame of a colour, white), for the sound that follows it

    def on_buffer(_pad, info):
        buffer = info.get_buffer()
        if state["first"] is not None and buffer.pts >= state["first"]:
            state["first"] = None
            print(f"{'WHITE' if state['white'] else 'BLACK'} {time.clock_gettime(time.CLOCK_MONOTONIC):.6f} {path}",
                  flush=True)
        if state["due"]:
            state["due"] = False
            state["white"] = not state["white"]
            source.set_property("pattern", PATTERN_WHITE if state["white"] else PATTERN_BLACK)
            state["first"] = buffer.pts + buffer.duration
            switches.append((state["first"], state["white"]))
        return Gst.PadProbeReturn.OK

    def flip():
        state["due"] = True
        return True

    source.get_static_pad("src").add_probe(Gst.PadProbeType.BUFFER, on_buffer)
    GLib.timeout_add(FLIP_SECONDS * 1000, flip)
    beep_with_white(media, switches)


def change_sizes(_factory, media):
    """Gives the picture the next of SIZES every SIZE_SECONDS."""
    size = media.get_element().get_by_name("size")
    state = {"next": 1}

    def change():
        width, height = SIZES[state["next"] % len(SIZES)]
        state["next"] += 1
        size.set_property("caps", Gst.Caps.from_string(f"video/x-raw,width={width},height={height}"))
        return True

    GLib.timeout_add(SIZE_SECONDS * 1000, change)


def hold_audio_back(_factory, media):
    """Sends no audio for LATE_AUDIO_SECONDS once the stream plays. The server itself needs the
    audio that comes before, to describe and to start the stream."""
    state = {"playing_since": None}

    def on_state(_media, new_state):
        if new_state == Gst.State.PLAYING and state["playing_since"] is None:
            state["playing_since"] = time.monotonic()

    def on_buffer(_pad, _info):
        since = state["playing_since"]
        if since is not None and time.monotonic() - since < LATE_AUDIO_SECONDS:
            return Gst.PadProbeReturn.DROP
        return Gst.PadProbeReturn.OK

    media.connect("new-state", on_state)
    pay = media.get_element().get_by_name("pay1")
    pay.get_static_pad("sink").add_probe(Gst.PadProbeType.BUFFER, on_buffer)


class EncodedLoop:
    """One key-frame interval of the pattern at one size, encoded once; each client's source is sent
    it over and over at the frame rate. The source stamps every frame as it goes, so the timestamps
    run on across the loop's end; the decoder sees a key frame there as it would from a camera."""

    def __init__(self, width, height, noisy=False):
        raw = f"video/x-raw,format=I420,width={width},height={height},framerate={FRAME_RATE}/1"
        if noisy:
            # Snow above and below the bars costs what a camera's sensor noise and movement cost to
            # decode, at a camera's bit rate for the size (4 Mbit/s at 1080p); a still pattern costs
            # next to nothing, so a large stream would seem hardly dearer than a small one. The
            # middle half stays bars, for the checks that read the picture's centre.
            band = height // 8 * 2
            snow = f"videotestsrc num-buffers={FRAME_RATE} pattern=snow ! {raw.replace(f'height={height}', f'height={band}')} ! mix. "
            bitrate = max(200, width * height * 4000 // (1920 * 1080))
            source = (f"videotestsrc num-buffers={FRAME_RATE} pattern=smpte ! {raw} "
                      f"! compositor name=mix sink_1::ypos=0 sink_2::ypos={height - band} ! {raw} "
                      f"! {ENCODER} bitrate={bitrate} ")
            extra = snow + snow
        else:
            source = f"videotestsrc num-buffers={FRAME_RATE} pattern=smpte ! {raw} ! {ENCODER} "
            extra = ""
        pipeline = Gst.parse_launch(
            source +
            # What the encoder gives the other mounts behind the payloader; left free it takes 4:4:4.
            "! video/x-h264,stream-format=byte-stream,alignment=au,profile=constrained-baseline "
            "! appsink name=sink sync=false " + extra)
        sink = pipeline.get_by_name("sink")
        pipeline.set_state(Gst.State.PLAYING)
        self.frames = []
        self.caps = None
        while (sample := sink.emit("pull-sample")) is not None:
            self.caps = sample.get_caps()
            self.frames.append(sample.get_buffer())
        pipeline.set_state(Gst.State.NULL)
        if len(self.frames) != FRAME_RATE:
            raise RuntimeError(f"encoding the {width}x{height} loop gave {len(self.frames)} frames")

    launch = f"( appsrc name=loopsrc is-live=true do-timestamp=true format=time ! h264parse ! {PAYLOADER} )"

    def configure(self, _factory, media):
        source = media.get_element().get_by_name("loopsrc")
        source.set_property("caps", self.caps)
        feed = {"sent": 0, "due": None}

        def on_need_data(src, _length):
            # Called on the source's own thread whenever it has sent what it had: waiting here paces it.
            # After a pause (the server holds a stream back until the client plays) it starts afresh
            # instead of catching up in a burst.
            now = time.monotonic()
            interval = 1 / FRAME_RATE
            if feed["due"] is None or now - feed["due"] > interval:
                feed["due"] = now
            elif feed["due"] > now:
                time.sleep(feed["due"] - now)
            frame = self.frames[feed["sent"] % len(self.frames)]
            feed["sent"] += 1
            feed["due"] += interval
            # A copy that shares the frame's memory: the source writes its timestamps into it.
            copy = frame.copy_region(Gst.BufferCopyFlags.FLAGS | Gst.BufferCopyFlags.META | Gst.BufferCopyFlags.MEMORY,
                                     0, frame.get_size())
            src.emit("push-buffer", copy)

        source.connect("need-data", on_need_data)


def make_factory(path, width, height, loop=None):
    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch(loop.launch if loop else launch_line(path, width, height))
    if loop:
        factory.connect("media-configure", loop.configure)
    if path == "/sharedbframes":
        factory.set_shared(True)
    if path.startswith("/flip"):
        factory.set_shared(True)
        factory.connect("media-configure", start_flipping, path)
    if path == LATE_AUDIO:
        factory.connect("media-configure", hold_audio_back)
    if path == "/sizes":
        factory.connect("media-configure", change_sizes)
    secure = path == "/secure"
    factory.add_role_from_structure(Gst.Structure.new_from_string(
        f"{VIEWER}, media.factory.access=(boolean)true, media.factory.construct=(boolean)true"))
    factory.add_role_from_structure(Gst.Structure.new_from_string(
        f"{ANONYMOUS}, media.factory.access=(boolean)true, "
        f"media.factory.construct=(boolean){'false' if secure else 'true'}"))
    return factory


def strip_parameter_sets(_client, _context, message):
    """Leaves the H.264 parameter sets out of the description of the in-band mount."""
    result, body = message.get_body()
    if result != GstRtsp.RTSPResult.OK or not body or b"sprop-parameter-sets" not in body:
        return
    if INBAND.encode() not in (message.get_header(GstRtsp.RTSPHeaderField.CONTENT_BASE, 0)[1] or "").encode():
        return
    lines = []
    for line in bytes(body).decode().split("\r\n"):
        if line.startswith("a=fmtp:"):
            head, _, params = line.partition(" ")
            params = ";".join(p for p in params.split(";") if not p.startswith("sprop-parameter-sets"))
            line = f"{head} {params}"
        lines.append(line)
    message.set_body("\r\n".join(lines).encode())


NO_CONTENT_BASE = "/relay/nobase"
RELAY = "/relay"


def strip_content_base(_client, _context, message):
    """Answers DESCRIBE of the relay-like mount without a Content-Base header: its description's
    relative controls are then to be resolved against the request address."""
    result, base = message.get_header(GstRtsp.RTSPHeaderField.CONTENT_BASE, 0)
    if result == GstRtsp.RTSPResult.OK and base and NO_CONTENT_BASE in base:
        message.remove_header(GstRtsp.RTSPHeaderField.CONTENT_BASE, -1)


def refuse_setup_outside_mount(client):
    """As a relay does: a SETUP of the mount without Content-Base must name a track below the mount
    ("/relay/nobase/stream=0"); one that lost the mount ("/relay/stream=0") names another camera of
    the relay, and is refused."""
    described = {"path": None}

    def on_describe(_client, ctx):
        described["path"] = ctx.uri.abspath
        return GstRtsp.RTSPStatusCode.OK

    def on_setup(_client, ctx):
        if described["path"] == NO_CONTENT_BASE and not ctx.uri.abspath.startswith(NO_CONTENT_BASE + "/"):
            return GstRtsp.RTSPStatusCode.BAD_REQUEST
        return GstRtsp.RTSPStatusCode.OK

    client.connect("pre-describe-request", on_describe)
    client.connect("pre-setup-request", on_setup)


def on_client(_server, client):
    client.connect("send-message", strip_parameter_sets)
    client.connect("send-message", strip_content_base)
    refuse_setup_outside_mount(client)


REQUESTS = ("options", "describe", "setup", "play", "pause", "teardown", "get-parameter", "set-parameter")


def credentials_of(request):
    result, value = request.get_header(GstRtsp.RTSPHeaderField.AUTHORIZATION, 0)
    if result != GstRtsp.RTSPResult.OK or not value or not value.startswith("Basic "):
        return "-"
    try:
        return base64.b64decode(value[6:]).decode("utf-8", "replace")
    except ValueError:
        return "?"


def log_requests(server, path):
    log = open(path, "a", encoding="utf-8")

    def on_request(_client, ctx, method):
        log.write(f"{method.upper()} {ctx.uri.abspath} {credentials_of(ctx.request)}\n")
        log.flush()
        return GstRtsp.RTSPStatusCode.OK

    def on_closed(_client):
        log.write("CLOSED - -\n")
        log.flush()

    def on_client(_server, client):
        for method in REQUESTS:
            client.connect(f"pre-{method}-request", on_request, method)
        client.connect("closed", on_closed)

    server.connect("client-connected", on_client)


# The flip mounts of cameras with sound: the sound follows the picture, silent on black and a tone on
# white, so a receiver's lag of the sound behind the picture can be measured. The tone starts with
# the first audio block (BEEP_BLOCK_SECONDS) whose timestamp is at or after the first white frame's.
# As cameras send them: A-law at 8 kHz in 20 ms packets, AAC at 16 kHz; each its rate and encoder.
FLIP_SOUND = {
    "/flip720alaw": (8000, "alawenc ! rtppcmapay name=pay1 pt=8 min-ptime=20000000 max-ptime=20000000"),
    "/flip720aac": (16000, "voaacenc ! rtpmp4gpay name=pay1 pt=97"),
}
FLIP_SOUND["/flip1080alaw"] = FLIP_SOUND["/flip720alaw"]
FLIP_SOUND["/flip1080aac"] = FLIP_SOUND["/flip720aac"]
BEEP_BLOCK_SECONDS = 0.005


def beep_branch(path):
    if path not in FLIP_SOUND:
        return ""
    rate, encoder = FLIP_SOUND[path]
    return (
        f" audiotestsrc is-live=true name=beepsrc wave=sine freq=1000 volume=0.5 "
        f"samplesperbuffer={int(rate * BEEP_BLOCK_SECONDS)} ! audio/x-raw,rate={rate},channels=1 "
        f"! volume name=beep volume=0 ! audioconvert ! {encoder}"
    )


def beep_with_white(media, switches):
    """Sets the tone on or off for each audio block as it leaves its source, by the colour of the
    picture at the block's timestamp; the colour of a frame is known one frame before it leaves."""
    source = media.get_element().get_by_name("beepsrc")
    if source is None:
        return
    beep = media.get_element().get_by_name("beep")

    def on_buffer(_pad, info):
        at = info.get_buffer().pts
        white = next((w for first, w in reversed(switches) if first <= at), False)
        beep.set_property("volume", 1.0 if white else 0.0)
        del switches[:-2]
        return Gst.PadProbeReturn.OK

    source.get_static_pad("src").add_probe(Gst.PadProbeType.BUFFER, on_buffer)


def main():
    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    def option(name, default):
        return next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith(f"--{name}=")), default)

    port = option("port", "0")
    log = option("log", None)
    cameras = int(option("cameras", "0"))
    main_size = size_of(option("main", "1280x720"))
    sub_size = size_of(option("sub", "640x360"))
    live_cameras = "--live-cameras" in sys.argv[1:]
    args = [a for a in sys.argv[1:]
            if not a.startswith(("--port=", "--log=", "--cameras=", "--main=", "--sub="))
            and a not in ("--live-cameras", "--camera-noise")]
    server.set_service(port)
    server.connect("client-connected", on_client)

    auth = GstRtspServer.RTSPAuth()
    auth.set_default_token(make_token(ANONYMOUS))
    user, password = args[0:2] if len(args) >= 2 else (USER, PASSWORD)
    auth.add_basic(GstRtspServer.RTSPAuth.make_basic(user, password), make_token(VIEWER))
    server.set_auth(auth)
    if log:
        log_requests(server, log)

    mounts = server.get_mount_points()
    for path, (width, height) in MOUNTS.items():
        mounts.add_factory(path, make_factory(path, width, height))
    camera_noise = "--camera-noise" in sys.argv[1:]
    loops = {} if live_cameras or cameras == 0 else {
        size: EncodedLoop(*size, noisy=camera_noise) for size in {main_size, sub_size}}
    for number in range(1, cameras + 1):
        for stream, size in (("main", main_size), ("sub", sub_size)):
            path = f"/cam{number}/{stream}"
            mounts.add_factory(path, make_factory(path, *size, loops.get(size)))

    # A camera that sends RTP over UDP only: it answers 461 to a SETUP asking for TCP.
    udp_only = make_factory("/udponly", 640, 480)
    udp_only.set_protocols(GstRtsp.RTSPLowerTrans.UDP | GstRtsp.RTSPLowerTrans.UDP_MCAST)
    mounts.add_factory("/udponly", udp_only)

    # A camera whose only track is in an encoding no player knows (GStreamer's own payload).
    odd_codec = make_factory("/oddcodec", 320, 240)
    odd_codec.set_launch(f"( videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate={FRAME_RATE}/1 "
                         f"! {ENCODER} ! rtpgstpay name=pay0 pt=96 )")
    mounts.add_factory("/oddcodec", odd_codec)
    mounts.add_factory(NO_CONTENT_BASE, make_factory(NO_CONTENT_BASE, 640, 480))
    mounts.add_factory(RELAY, make_factory(RELAY, 320, 240))

    if server.attach(None) == 0:
        print("FAILED to attach", file=sys.stderr, flush=True)
        return 1

    loop = GLib.MainLoop()

    def on_stdin(_fd, _condition):
        data = sys.stdin.buffer.read1(4096) if hasattr(sys.stdin.buffer, "read1") else b""
        if not data:
            loop.quit()
            return False
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP | GLib.IOCondition.ERR, on_stdin)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, loop.quit)

    print(f"READY {server.get_bound_port()}", flush=True)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
