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
  --unanswered=I:ACTION  camera I logs each ACTION request (a PTZ command) but never answers it
  --log=FILE             appends one line per PTZ command: "cam<I> <Command> [arguments]"
  --requests=FILE        appends one line per request: "cam<I> <host reached> <Action> <login>", the login
                         being token, digest, basic or none (what an Authorization header or a token carried)
Hostile and unusual devices, as cameras sold behave or as an attacker on the network would:
  --answer=I:ACTION:KIND camera I answers ACTION with KIND: "deep" (300 000 nested elements, never
                         closed), "huge" (200 MB of elements) or "many" (100 000 empty elements)
  --basic-only=I         camera I ignores WS-Security and asks for HTTP Basic
  --media-host=I:HOST    camera I names its media services on HOST (another loopback address, served too)
  --stream-uri=I:URI     camera I's stream addresses are URI, "{profile}" the profile's token
  --xaddrs=I:LIST        camera I's probe answer lists these device addresses (space-separated),
                         "{self}" its own; "{closed}" an address on its host where nothing listens
  --main-size=I:WxH      camera I's main profile has this picture size (however large)
  --media2=I             camera I has the newer media service too (GetServices), with an H.265
                         profile "h265" (2560x1440) that only the newer service lists
  --crowd=N              N more cameras, each on its own loopback address 127.0.x.y, answering the
                         probe from it; one server on all addresses serves them, so this runs only
                         inside the namespace (ZELTO_IN_NETNS=1)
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
import time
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


DEEP_LEVELS = 300000
HUGE_BYTES = 200 * 1024 * 1024
MANY_ELEMENTS = 100000


class Camera:
    def __init__(self, number, opts, host="127.0.0.1", server=None):
        self.number = number
        self.host = host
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
        self.basic_only = number in opts["basic"]
        self.media2 = number in opts["media2"]
        self.hostile = {action: kind for (n, action, kind) in opts["answer"] if n == number}
        self.unanswered = {action for (n, action) in opts["unanswered"] if n == number}
        self.media_host = opts["media_host"].get(number)
        self.stream_uri = opts["stream_uri"].get(number)
        self.xaddrs = opts["xaddrs"].get(number)
        self.main_size = opts["main_size"].get(number, (1280, 720))
        if server is not None:
            self.server = server
            self.port = server.server_address[1]
        elif number in opts["nosoap"]:
            probe = socket.socket()
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
            probe.close()
            self.server = None
        else:
            self.server = serve(("127.0.0.1", 0), lambda handler: self)
            self.port = self.server.server_address[1]
            if self.media_host:
                serve((self.media_host, self.port), lambda handler: self)

    def address(self, service="device_service", host=None):
        return f"http://{host or self.host}:{self.port}/onvif/{service}"

    def media_address(self, service):
        return self.address(service, self.media_host)

    def probe_xaddrs(self):
        if not self.xaddrs:
            return self.address()
        closed = socket.socket()
        closed.bind((self.host, 0))
        closed_port = closed.getsockname()[1]
        closed.close()
        return (self.xaddrs.replace("{self}", self.address())
                .replace("{closed}", f"http://{self.host}:{closed_port}/onvif/device_service"))

    def now(self):
        return datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(seconds=self.skew)

    def stream(self, which):
        if self.stream_uri:
            return self.stream_uri.replace("{profile}", which)
        path = self.opts.get(which, "/" + which).replace("{n}", str(self.number))
        return f"rtsp://{self.host}:{self.opts['rtsp_port']}{path}"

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

    def log(self, line, key="log"):
        if self.opts[key]:
            with log_lock, open(self.opts[key], "a", encoding="utf-8") as f:
                f.write(f"cam{self.number} {line}\n")

    def answer(self, action, root, media2=False):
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
                f"<tt:Media><tt:XAddr>{self.media_address('media_service')}</tt:XAddr></tt:Media>{ptz}"
                "</tds:Capabilities></tds:GetCapabilitiesResponse>"
            )
        if action == "GetServices" and self.media2:
            services = [("http://www.onvif.org/ver10/device/wsdl", self.address()),
                        ("http://www.onvif.org/ver10/media/wsdl", self.media_address("media_service")),
                        ("http://www.onvif.org/ver20/media/wsdl", self.media_address("media2_service"))]
            if self.ptz:
                services.append(("http://www.onvif.org/ver20/ptz/wsdl", self.address("ptz_service")))
            listed = "".join(f"<tds:Service><tds:Namespace>{ns}</tds:Namespace><tds:XAddr>{url}</tds:XAddr>"
                             "<tds:Version><tt:Major>2</tt:Major><tt:Minor>0</tt:Minor></tds:Version></tds:Service>"
                             for ns, url in services)
            return envelope(f"<tds:GetServicesResponse>{listed}</tds:GetServicesResponse>")
        if action == "GetProfiles" and media2 and self.media2:
            return envelope(f"<tr2:GetProfilesResponse {MEDIA2_NS}>{self.profile2('sub', 640, 480, 'H264', False)}"
                            f"{self.profile2('main', 1280, 720, 'H264', self.ptz)}"
                            f"{self.profile2('h265', 2560, 1440, 'H265', False)}</tr2:GetProfilesResponse>")
        if action == "GetProfiles":
            return envelope(f"<trt:GetProfilesResponse>{self.profile('sub', 640, 480, False)}"
                            f"{self.profile('main', *self.main_size, self.ptz)}</trt:GetProfilesResponse>")
        if action == "GetStreamUri":
            token = text(root, "ProfileToken")
            if token not in ("main", "sub") and not (media2 and self.media2 and token == "h265"):
                return fault("Sender", "ter:InvalidArgVal", "No such profile")
            if media2:
                return envelope(f"<tr2:GetStreamUriResponse {MEDIA2_NS}><tr2:Uri>{escape(self.stream(token))}"
                                "</tr2:Uri></tr2:GetStreamUriResponse>")
            return envelope(
                f"<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>{escape(self.stream(token))}</tt:Uri>"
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

    def profile2(self, token, width, height, encoding, ptz):
        ptz_config = '<tr2:PTZ token="ptz0"><tt:Name>ptz</tt:Name></tr2:PTZ>' if ptz else ""
        return (
            f'<tr2:Profiles token="{token}" fixed="true"><tr2:Name>{token}</tr2:Name><tr2:Configurations>'
            f'<tr2:VideoEncoder token="enc_{token}" GovLength="30"><tt:Name>enc</tt:Name>'
            f"<tt:Encoding>{encoding}</tt:Encoding>"
            f"<tt:Resolution><tt:Width>{width}</tt:Width><tt:Height>{height}</tt:Height></tt:Resolution>"
            f"</tr2:VideoEncoder>{ptz_config}</tr2:Configurations></tr2:Profiles>"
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


MEDIA2_NS = 'xmlns:tr2="http://www.onvif.org/ver20/media/wsdl"'


def escape(value):
    return value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def hostile_chunks(kind):
    """The body of a hostile answer, in pieces, so that 200 MB never sit in this process at once."""
    head = f'<?xml version="1.0" encoding="UTF-8"?><s:Envelope {NS}><s:Body>'.encode()
    yield head
    if kind == "deep":
        for _ in range(DEEP_LEVELS // 10000):
            yield b"<a>" * 10000
    elif kind == "many":
        yield b"<a/>" * MANY_ELEMENTS
        yield b"</s:Body></s:Envelope>"
    else:
        piece = b"<a/>" * (1024 * 256)
        for _ in range(HUGE_BYTES // len(piece)):
            yield piece
        yield b"</s:Body></s:Envelope>"


def login_kind(headers, root):
    auth = headers.get("Authorization", "")
    if auth:
        return auth.split(" ", 1)[0].lower()
    return "token" if root is not None and find(root, "UsernameToken") is not None else "none"


def serve(address, camera_of):
    server = ThreadingHTTPServer(address, make_handler(camera_of))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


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




def make_handler(camera_of):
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

        def send_chunks(self, chunks):
            self.send_response(200)
            self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            try:
                for chunk in chunks:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                self.wfile.write(b"0\r\n\r\n")
            except OSError:
                pass  # the client hung up, as it should
            self.close_connection = True

        def do_POST(self):
            camera = camera_of(self)
            if camera is None:
                return self.reply(404, "")
            length = int(self.headers.get("Content-Length", "0"))
            data = self.rfile.read(length)
            try:
                root = ET.fromstring(data)
                body = find(root, "Body")
                action = local(body[0].tag)
                media2 = "ver20/media" in body[0].tag
            except (ET.ParseError, TypeError, IndexError):
                return self.reply(400, fault("Sender", "ter:WellFormed", "Bad XML"))
            camera.log(f"{self.connection.getsockname()[0]} {action} {login_kind(self.headers, root)}", "requests")
            if action == camera.silent_from:
                camera.silent = True
            if camera.silent:
                stop_event.wait()
                return
            if action in camera.unanswered:
                camera.log(action)
                stop_event.wait()
                return
            if action != "GetSystemDateAndTime":
                if camera.basic_only:
                    if not self.headers.get("Authorization", "").startswith("Basic "):
                        return self.reply(401, "", {"WWW-Authenticate": f'Basic realm="{REALM}"'})
                elif camera.digest_only:
                    if not camera.digest_ok(self.headers.get("Authorization", ""), "POST", self.path):
                        nonce = uuid.uuid4().hex
                        camera.nonces.add(nonce)
                        challenge = f'Digest realm="{REALM}", qop="auth", nonce="{nonce}", algorithm=MD5'
                        return self.reply(401, "", {"WWW-Authenticate": challenge})
                elif not camera.token_ok(root):
                    return self.reply(400, fault("Sender", "ter:NotAuthorized", "Sender not Authorized"))
            if action in camera.hostile:
                return self.send_chunks(hostile_chunks(camera.hostile[action]))
            answer = camera.answer(action, root, media2)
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
        f"<d:XAddrs>{escape(camera.probe_xaddrs())}</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion>"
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
            if camera.host == "127.0.0.1":
                sock.sendto(probe_matches(camera, relates_to), sender)
                continue
            # A device answers from its own address, after a pause of its own as WS-Discovery asks
            # (here short: a crowd's answers spread over half a second).
            time.sleep(0.0005)
            own = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            try:
                own.bind((camera.host, 0))
                own.sendto(probe_matches(camera, relates_to), sender)
            finally:
                own.close()


def numbers(values):
    return {int(v) for v in values}


def triple(value):
    number, action, kind = value.split(":", 2)
    return int(number), action, kind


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
        "requests": one("requests", ""),
        "basic": numbers(args.get("basic-only", [])),
        "media2": numbers(args.get("media2", [])),
        "answer": [triple(v) for v in args.get("answer", [])],
        "unanswered": [(int(v.partition(":")[0]), v.partition(":")[2]) for v in args.get("unanswered", [])],
        "media_host": pairs(args.get("media-host", []), str),
        "stream_uri": pairs(args.get("stream-uri", []), str),
        "xaddrs": pairs(args.get("xaddrs", []), str),
        "main_size": pairs(args.get("main-size", []), lambda v: tuple(int(x) for x in v.split("x"))),
    }
    count = int(one("cameras", "3"))
    cameras = [Camera(n, opts) for n in range(1, count + 1)]
    crowd = int(one("crowd", "0"))
    if crowd:
        if os.environ.get("ZELTO_IN_NETNS") != "1":
            sys.exit("onvif_camera.py: --crowd listens on every address; run it inside in_netns.sh")
        by_host = {}
        shared = serve(("0.0.0.0", 0), lambda handler: by_host.get(handler.connection.getsockname()[0]))
        for i in range(crowd):
            host = f"127.0.{1 + i // 250}.{1 + i % 250}"
            camera = Camera(count + 1 + i, opts, host, shared)
            by_host[host] = camera
            cameras.append(camera)

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("", PORT))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                    struct.pack("4s4s", socket.inet_aton(GROUP), socket.inet_aton("127.0.0.1")))
    threading.Thread(target=discovery, args=(cameras, sock), daemon=True).start()

    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    for camera in cameras[:count]:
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
