#!/usr/bin/python3
"""Fake ONVIF cameras for the tests: WS-Discovery, device, media and PTZ services on 127.0.0.1.

Run it inside a private network namespace with multicast on loopback (tests/peers/in_netns.sh):
its discovery responder joins 239.255.255.250 on 127.0.0.1 and answers each Probe with one
ProbeMatches per camera. Each camera has its own HTTP port; SOAP 1.2 at /onvif/device_service,
/onvif/media_service and /onvif/ptz_service. Two profiles each: "sub" (640x480, listed first) and
"main" (1280x720, with PTZ unless the camera has none); their stream addresses point at the RTSP peer.

Usage: onvif_camera.py [options]
  --cameras=N            how many cameras (default 3); camera numbers below start at 1
  --user=U --password=P  the one account every camera accepts (default admin / pass)
  --rtsp-port=P          the RTSP peer's port; --main=/hd --sub=/vga its paths, "{n}" the camera number
  --skew=I:SECONDS       camera I's clock runs that far from the real one; a token signed with
                         another time (more than 30 s off) is refused
  --digest-only=I        camera I ignores WS-Security and wants HTTP Digest
  --no-ptz=I             camera I has no PTZ service
  --no-soap=I            camera I answers the probe but its service address refuses connections
  --silent-from=I:ACTION camera I stops answering from its first ACTION request on (e.g. GetStreamUri)
  --log=FILE             appends one line per PTZ command: "cam<I> <Command> [arguments]"
Stdin: "SILENT I" makes camera I stop answering from now on. Ends when stdin closes or on SIGTERM.
Prints "CAMERA <I> <device service address>" per camera, then "READY".
"""
import base64
import datetime
import hashlib
import os
import signal
import socket
import struct
import sys
import threading
import urllib.parse
import uuid
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

GROUP = "239.255.255.250"
PORT = 3702
TOKEN_WINDOW = 30
PRESETS = [("1", "Вход"), ("2", "Паркинг")]
REALM = "onvif-test"

SOAP = "http://www.w3.org/2003/05/soap-envelope"
NS = (
    'xmlns:s="http://www.w3.org/2003/05/soap-envelope" xmlns:tt="http://www.onvif.org/ver10/schema" '
    'xmlns:tds="http://www.onvif.org/ver10/device/wsdl" xmlns:trt="http://www.onvif.org/ver10/media/wsdl" '
    'xmlns:tptz="http://www.onvif.org/ver20/ptz/wsdl" xmlns:ter="http://www.onvif.org/ver10/error"'
)
log_lock = threading.Lock()
stop_event = threading.Event()


def envelope(body):
    return f'<?xml version="1.0" encoding="UTF-8"?><s:Envelope {NS}><s:Body>{body}</s:Body></s:Envelope>'


def fault(code, subcode, reason):
    return envelope(
        f"<s:Fault><s:Code><s:Value>s:{code}</s:Value><s:Subcode><s:Value>{subcode}</s:Value></s:Subcode>"
        f'</s:Code><s:Reason><s:Text xml:lang="en">{reason}</s:Text></s:Reason></s:Fault>'
    )


def local(tag):
    return tag.rsplit("}", 1)[-1]


def find(node, name):
    for el in node.iter():
        if local(el.tag) == name:
            return el
    return None


def text(node, name):
    el = find(node, name)
    return (el.text or "").strip() if el is not None else ""


class Camera:
    def __init__(self, number, opts):
        self.number = number
        self.name = f"Camera {number}"
        self.model = f"FC-{number}00"
        self.uuid = f"urn:uuid:{uuid.UUID(int=0x5A17 << 64 | number)}"
        self.skew = opts["skew"].get(number, 0)
        self.digest_only = number in opts["digest"]
        self.ptz = number not in opts["noptz"]
        self.silent_from = opts["silent_from"].get(number)
        self.silent = False
        self.opts = opts
        self.nonces = set()
        if number in opts["nosoap"]:
            probe = socket.socket()
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
            probe.close()
            self.server = None
        else:
            self.server = ThreadingHTTPServer(("127.0.0.1", 0), make_handler(self))
            self.server.daemon_threads = True
            self.port = self.server.server_address[1]
            threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def address(self, service="device_service"):
        return f"http://127.0.0.1:{self.port}/onvif/{service}"

    def now(self):
        return datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(seconds=self.skew)

    def stream(self, which):
        path = self.opts[which].replace("{n}", str(self.number))
        return f"rtsp://127.0.0.1:{self.opts['rtsp_port']}{path}"

    def token_ok(self, root):
        user, password = self.opts["user"], self.opts["password"]
        token = find(root, "UsernameToken")
        if token is None or text(token, "Username") != user:
            return False
        try:
            nonce = base64.b64decode(text(token, "Nonce"))
        except ValueError:
            return False
        created = text(token, "Created")
        digest = base64.b64encode(hashlib.sha1(nonce + created.encode() + password.encode()).digest()).decode()
        if digest != text(token, "Password"):
            return False
        try:
            when = datetime.datetime.fromisoformat(created.replace("Z", "+00:00"))
        except ValueError:
            return False
        return abs((when - self.now()).total_seconds()) <= TOKEN_WINDOW

    def log(self, line):
        if self.opts["log"]:
            with log_lock, open(self.opts["log"], "a", encoding="utf-8") as f:
                f.write(f"cam{self.number} {line}\n")

    def answer(self, action, root):
        if action == "GetSystemDateAndTime":
            t = self.now()
            return envelope(
                "<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime>"
                "<tt:DateTimeType>Manual</tt:DateTimeType><tt:DaylightSavings>false</tt:DaylightSavings>"
                f"<tt:UTCDateTime><tt:Time><tt:Hour>{t.hour}</tt:Hour><tt:Minute>{t.minute}</tt:Minute>"
                f"<tt:Second>{t.second}</tt:Second></tt:Time><tt:Date><tt:Year>{t.year}</tt:Year>"
                f"<tt:Month>{t.month}</tt:Month><tt:Day>{t.day}</tt:Day></tt:Date></tt:UTCDateTime>"
                "</tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse>"
            )
        if action == "GetDeviceInformation":
            return envelope(
                "<tds:GetDeviceInformationResponse><tds:Manufacturer>Zelto Test</tds:Manufacturer>"
                f"<tds:Model>{self.model}</tds:Model><tds:FirmwareVersion>1.0</tds:FirmwareVersion>"
                f"<tds:SerialNumber>SN{self.number:04}</tds:SerialNumber><tds:HardwareId>{self.model}</tds:HardwareId>"
                "</tds:GetDeviceInformationResponse>"
            )
        if action == "GetCapabilities":
            ptz = f"<tt:PTZ><tt:XAddr>{self.address('ptz_service')}</tt:XAddr></tt:PTZ>" if self.ptz else ""
            return envelope(
                "<tds:GetCapabilitiesResponse><tds:Capabilities>"
                f"<tt:Device><tt:XAddr>{self.address()}</tt:XAddr></tt:Device>"
                f"<tt:Media><tt:XAddr>{self.address('media_service')}</tt:XAddr></tt:Media>{ptz}"
                "</tds:Capabilities></tds:GetCapabilitiesResponse>"
            )
        if action == "GetProfiles":
            return envelope(f"<trt:GetProfilesResponse>{self.profile('sub', 640, 480, False)}"
                            f"{self.profile('main', 1280, 720, self.ptz)}</trt:GetProfilesResponse>")
        if action == "GetStreamUri":
            token = text(root, "ProfileToken")
            if token not in ("main", "sub"):
                return fault("Sender", "ter:InvalidArgVal", "No such profile")
            return envelope(
                f"<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>{self.stream(token)}</tt:Uri>"
                "<tt:InvalidAfterConnect>false</tt:InvalidAfterConnect><tt:InvalidAfterReboot>false</tt:InvalidAfterReboot>"
                "<tt:Timeout>PT0S</tt:Timeout></trt:MediaUri></trt:GetStreamUriResponse>"
            )
        if action in ("ContinuousMove", "Stop", "GetPresets", "GotoPreset") and self.ptz:
            return self.ptz_answer(action, root)
        return fault("Receiver", "ter:ActionNotSupported", f"{action} is not supported")

    def profile(self, token, width, height, ptz):
        ptz_config = '<tt:PTZConfiguration token="ptz0"><tt:Name>ptz</tt:Name></tt:PTZConfiguration>' if ptz else ""
        return (
            f'<trt:Profiles token="{token}" fixed="true"><tt:Name>{token}</tt:Name>'
            f'<tt:VideoEncoderConfiguration token="enc_{token}"><tt:Name>enc</tt:Name><tt:Encoding>H264</tt:Encoding>'
            f"<tt:Resolution><tt:Width>{width}</tt:Width><tt:Height>{height}</tt:Height></tt:Resolution>"
            f"</tt:VideoEncoderConfiguration>{ptz_config}</trt:Profiles>"
        )

    def ptz_answer(self, action, root):
        token = text(root, "ProfileToken")
        if token != "main":
            return fault("Sender", "ter:InvalidArgVal", "No PTZ on this profile")
        if action == "ContinuousMove":
            pan = find(root, "PanTilt")
            zoom = find(root, "Zoom")
            args = [pan.get("x", "0") if pan is not None else "0", pan.get("y", "0") if pan is not None else "0",
                    zoom.get("x", "0") if zoom is not None else "0"]
            self.log("ContinuousMove " + " ".join(args))
            return envelope("<tptz:ContinuousMoveResponse/>")
        if action == "Stop":
            self.log("Stop")
            return envelope("<tptz:StopResponse/>")
        if action == "GetPresets":
            presets = "".join(f'<tptz:Preset token="{t}"><tt:Name>{n}</tt:Name></tptz:Preset>' for t, n in PRESETS)
            return envelope(f"<tptz:GetPresetsResponse>{presets}</tptz:GetPresetsResponse>")
        preset = text(root, "PresetToken")
        if preset not in dict(PRESETS):
            return fault("Sender", "ter:InvalidArgVal", "No such preset")
        self.log(f"GotoPreset {preset}")
        return envelope("<tptz:GotoPresetResponse/>")

    def digest_ok(self, header, method, path):
        if not header.startswith("Digest "):
            return False
        fields = {}
        for part in split_header(header[7:]):
            key, _, value = part.partition("=")
            fields[key.strip()] = value.strip().strip('"')
        if fields.get("username") != self.opts["user"] or fields.get("nonce") not in self.nonces:
            return False
        ha1 = hashlib.md5(f"{self.opts['user']}:{REALM}:{self.opts['password']}".encode()).hexdigest()
        ha2 = hashlib.md5(f"{method}:{fields.get('uri', path)}".encode()).hexdigest()
        if fields.get("qop"):
            expected = f"{ha1}:{fields['nonce']}:{fields.get('nc')}:{fields.get('cnonce')}:{fields['qop']}:{ha2}"
        else:
            expected = f"{ha1}:{fields['nonce']}:{ha2}"
        return hashlib.md5(expected.encode()).hexdigest() == fields.get("response")


def split_header(value):
    parts, current, quoted = [], "", False
    for ch in value:
        if ch == '"':
            quoted = not quoted
        if ch == "," and not quoted:
            parts.append(current)
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current)
    return parts




def make_handler(camera):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def reply(self, status, body, extra=None):
            data = body.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
            self.send_header("Content-Length", str(len(data)))
            for key, value in (extra or {}).items():
                self.send_header(key, value)
            self.end_headers()
            self.wfile.write(data)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            data = self.rfile.read(length)
            try:
                root = ET.fromstring(data)
                body = find(root, "Body")
                action = local(body[0].tag)
            except (ET.ParseError, TypeError, IndexError):
                return self.reply(400, fault("Sender", "ter:WellFormed", "Bad XML"))
            if action == camera.silent_from:
                camera.silent = True
            if camera.silent:
                stop_event.wait()
                return
            if action != "GetSystemDateAndTime":
                if camera.digest_only:
                    if not camera.digest_ok(self.headers.get("Authorization", ""), "POST", self.path):
                        nonce = uuid.uuid4().hex
                        camera.nonces.add(nonce)
                        challenge = f'Digest realm="{REALM}", qop="auth", nonce="{nonce}", algorithm=MD5'
                        return self.reply(401, "", {"WWW-Authenticate": challenge})
                elif not camera.token_ok(root):
                    return self.reply(400, fault("Sender", "ter:NotAuthorized", "Sender not Authorized"))
            answer = camera.answer(action, root)
            self.reply(500 if "<s:Fault>" in answer else 200, answer)

    return Handler


def probe_matches(camera, relates_to):
    scopes = " ".join([
        "onvif://www.onvif.org/type/video_encoder",
        "onvif://www.onvif.org/name/" + urllib.parse.quote(camera.name),
        "onvif://www.onvif.org/hardware/" + urllib.parse.quote(camera.model),
    ])
    return (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" '
        'xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing" '
        'xmlns:d="http://schemas.xmlsoap.org/ws/2005/04/discovery" xmlns:dn="http://www.onvif.org/ver10/network/wsdl">'
        "<s:Header><a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</a:Action>"
        f"<a:MessageID>uuid:{uuid.uuid4()}</a:MessageID><a:RelatesTo>{relates_to}</a:RelatesTo>"
        "<a:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:To></s:Header>"
        "<s:Body><d:ProbeMatches><d:ProbeMatch>"
        f"<a:EndpointReference><a:Address>{camera.uuid}</a:Address></a:EndpointReference>"
        f"<d:Types>dn:NetworkVideoTransmitter</d:Types><d:Scopes>{scopes}</d:Scopes>"
        f"<d:XAddrs>{camera.address()}</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion>"
        "</d:ProbeMatch></d:ProbeMatches></s:Body></s:Envelope>"
    ).encode("utf-8")


def discovery(cameras, sock):
    while True:
        data, sender = sock.recvfrom(65536)
        try:
            root = ET.fromstring(data)
        except ET.ParseError:
            continue
        if find(root, "Probe") is None:
            continue
        relates_to = text(root, "MessageID")
        for camera in cameras:
            sock.sendto(probe_matches(camera, relates_to), sender)


def numbers(values):
    return {int(v) for v in values}


def pairs(values, convert):
    out = {}
    for v in values:
        key, _, value = v.partition(":")
        out[int(key)] = convert(value)
    return out


def main():
    args = {}
    for arg in sys.argv[1:]:
        key, _, value = arg.lstrip("-").partition("=")
        args.setdefault(key, []).append(value)
    one = lambda key, default: args.get(key, [default])[-1]  # noqa: E731
    opts = {
        "user": one("user", "admin"),
        "password": one("password", "pass"),
        "rtsp_port": int(one("rtsp-port", "554")),
        "main": one("main", "/hd"),
        "sub": one("sub", "/vga"),
        "skew": pairs(args.get("skew", []), int),
        "digest": numbers(args.get("digest-only", [])),
        "noptz": numbers(args.get("no-ptz", [])),
        "nosoap": numbers(args.get("no-soap", [])),
        "silent_from": pairs(args.get("silent-from", []), str),
        "log": one("log", ""),
    }
    cameras = [Camera(n, opts) for n in range(1, int(one("cameras", "3")) + 1)]

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("", PORT))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                    struct.pack("4s4s", socket.inet_aton(GROUP), socket.inet_aton("127.0.0.1")))
    threading.Thread(target=discovery, args=(cameras, sock), daemon=True).start()

    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    for camera in cameras:
        print(f"CAMERA {camera.number} {camera.address()}")
    print("READY", flush=True)
    for line in sys.stdin:
        word, _, number = line.strip().partition(" ")
        if word == "SILENT":
            for camera in cameras:
                if str(camera.number) == number:
                    camera.silent = True
    stop_event.set()
    os._exit(0)


if __name__ == "__main__":
    main()
