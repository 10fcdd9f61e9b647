#!/usr/bin/python3
"""RTSP peer for the tests: live H.264 test pictures on 127.0.0.1.

Mounts: /hd 1280x720, /pal 720x576, /vga 640x480, and /secure 640x480, which
demands HTTP Basic credentials (viewer / s3cret, or the user and password given
as the two arguments). Anonymous clients may reach /secure's factory but not
build its media, so the server answers 401.

Prints "READY <port>" once serving. Ends when stdin closes or on SIGTERM, so a
test that dies leaves no server behind.
"""
import signal
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtspServer  # noqa: E402

USER = "viewer"
PASSWORD = "s3cret"
ANONYMOUS = "anonymous"
VIEWER = "viewer"

MOUNTS = {
    "/hd": (1280, 720),
    "/pal": (720, 576),
    "/vga": (640, 480),
    "/secure": (640, 480),
}


def launch_line(width, height):
    return (
        "( videotestsrc is-live=true pattern=smpte "
        f"! video/x-raw,width={width},height={height},framerate=25/1 "
        "! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=25 "
        "! rtph264pay name=pay0 pt=96 config-interval=1 )"
    )


def make_token(role):
    token = GstRtspServer.RTSPToken()
    token.set_string(GstRtspServer.RTSP_TOKEN_MEDIA_FACTORY_ROLE, role)
    return token


def make_factory(path, width, height):
    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch(launch_line(width, height))
    secure = path == "/secure"
    factory.add_role_from_structure(Gst.Structure.new_from_string(
        f"{VIEWER}, media.factory.access=(boolean)true, media.factory.construct=(boolean)true"))
    factory.add_role_from_structure(Gst.Structure.new_from_string(
        f"{ANONYMOUS}, media.factory.access=(boolean)true, "
        f"media.factory.construct=(boolean){'false' if secure else 'true'}"))
    return factory


def main():
    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service("0")

    auth = GstRtspServer.RTSPAuth()
    auth.set_default_token(make_token(ANONYMOUS))
    user, password = sys.argv[1:3] if len(sys.argv) >= 3 else (USER, PASSWORD)
    auth.add_basic(GstRtspServer.RTSPAuth.make_basic(user, password), make_token(VIEWER))
    server.set_auth(auth)

    mounts = server.get_mount_points()
    for path, (width, height) in MOUNTS.items():
        mounts.add_factory(path, make_factory(path, width, height))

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
