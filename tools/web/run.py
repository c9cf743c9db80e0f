#!/usr/bin/env python3
"""Runs the web build of a program in headless Chromium, like the desktop program runs.

    run.py [runner options] [--] [program options]

The page's folder is served on 127.0.0.1 with the cross-origin isolation headers; Chromium
(headless, WebGL 2 through SwiftShader) opens index.html?autostart=1 with the program's
options as arg= parameters, and is driven over the DevTools protocol (a small client on
a plain socket: Python's standard library only). The page's console goes to stdout, one
line each; the runner's own messages start with "run.sh:" and go to stderr.

Program options are passed on, with host paths made into paths of the program's file
system: the files of --input and --editor-script (and a --data folder) are served and
written into the file system before main, under /host/<n>/, and the option names that
copy; --screenshot N:PATH becomes N:/out/<k>.png and the picture is copied back to PATH
after the program stops. A path that does not exist on the host is passed on unchanged.

Runner options (before the program's; the first other argument starts the program's):
    --dir DIR               the page's folder (default dist/Talvenne-web if it exists,
                            else build-web/web)
    --timeout S             the program must stop within S seconds (default 600); after
                            that it is taken as hung (a quiet console alone is not)
    --start-timeout S       main must start within S seconds (default 180)
    --without-isolation     serve without the isolation headers: the page can only say
                            that it needs them (exit code 3)
    --press WHEN:KEY        a real key press (down, then up 100 ms later) WHEN after main
                            started: milliseconds ("1500", "1500ms") or animation frames
                            ("90f"). KEY: Enter, Escape, Space, Tab, Backspace, ArrowUp,
                            ArrowDown, ArrowLeft, ArrowRight, Home, End, PageUp, PageDown,
                            Delete, F1-F12, a letter or a digit, with Shift+, Ctrl+, Alt+
                            before it. Repeatable.
    --click                 open the page as a player does: without autostart=1, check
                            that the program waits for "Click to play", then click it
    --page-screenshot FILE  a PNG of the tab (1280x720) at the end, however the run ended
    --keep                  leave the browser and the server running at the end: print
                            the page's and DevTools' addresses and wait for Ctrl-C
    --profile DIR           the browser's profile folder (kept; default: a fresh one that
                            is removed), so IndexedDB (/persistent) lasts between runs
    --port N                serve on port N (default: any free port); the page's origin,
                            and so its IndexedDB, depends on it
    --verbose               also show the server's requests and where Chromium's log is
    -h, --help              this text (as the first argument; "-- --help" gives the
                            program's)

Exit code: the program's; 134 when it aborted, threw an exception nobody caught or the
page failed after it started; 3 when the page cannot run it here (no WebGL 2, no
cross-origin isolation); 124 when it did not stop within --timeout; 125 when the page
never started it (files missing, could not load, --start-timeout) or the browser failed;
2 for a wrong runner option.

Environment: LUMORA_CHROMIUM (the browser, default chromium).
"""
import base64
import hashlib
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request

# The server's half is shared with serve.py; no byte code is left in the source folder.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

EXIT_ABORT = 134
EXIT_UNSUPPORTED = 3
EXIT_TIMEOUT = 124
EXIT_NOT_STARTED = 125
EXIT_USAGE = 2

HOST_FILE_OPTIONS = ("--input", "--editor-script")
HOST_FOLDER_OPTIONS = ("--data",)
KEY_HOLD_SECONDS = 0.1
CLICK_WAIT_SECONDS = 1.0
POLL_SECONDS = 0.1


class Failure(Exception):
    """The run ends with this exit code and message."""

    def __init__(self, code, message):
        super().__init__(message)
        self.code = code


def say(text):
    print(f"run.sh: {text}", file=sys.stderr, flush=True)


def out(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


# ------------------------------------------------------------------------------ options
class Options:
    def __init__(self):
        self.dir = None
        self.timeout = 600.0
        self.start_timeout = 180.0
        self.isolation = True
        self.presses = []  # (amount, "ms" or "frames", key)
        self.page_screenshot = None
        self.keep = False
        self.click = False
        self.profile = None
        self.port = 0
        self.verbose = False
        self.program = []


def parse_seconds(option, text):
    try:
        value = float(text)
    except ValueError:
        value = -1
    if value <= 0:
        raise Failure(EXIT_USAGE, f"{option} needs a number of seconds above 0, not \"{text}\"")
    return value


def parse_press(text):
    when, colon, key = text.partition(":")
    if not colon or not key:
        raise Failure(EXIT_USAGE, f"--press needs WHEN:KEY, not \"{text}\"")
    kind = "ms"
    if when.endswith("f"):
        kind, when = "frames", when[:-1]
    elif when.endswith("ms"):
        when = when[:-2]
    if not when.isdigit():
        raise Failure(EXIT_USAGE, f"--press needs a time in milliseconds or frames (\"90f\"), not \"{text}\"")
    key_event(key)  # a key it does not know fails here, before anything starts
    return (int(when), kind, key)


def parse_arguments(arguments):
    options = Options()
    i = 0

    def value():
        nonlocal i
        if i + 1 >= len(arguments):
            raise Failure(EXIT_USAGE, f"{arguments[i]} needs a value")
        i += 1
        return arguments[i]

    while i < len(arguments):
        argument = arguments[i]
        if argument == "--":
            i += 1
            break
        if argument in ("-h", "--help") and i == 0:
            print(__doc__.strip())
            sys.exit(0)
        if argument == "--dir":
            options.dir = value()
        elif argument == "--timeout":
            options.timeout = parse_seconds(argument, value())
        elif argument == "--start-timeout":
            options.start_timeout = parse_seconds(argument, value())
        elif argument == "--without-isolation":
            options.isolation = False
        elif argument == "--press":
            options.presses.append(parse_press(value()))
        elif argument == "--page-screenshot":
            options.page_screenshot = value()
        elif argument == "--keep":
            options.keep = True
        elif argument == "--click":
            options.click = True
        elif argument == "--profile":
            options.profile = value()
        elif argument == "--port":
            text = value()
            if not text.isdigit() or int(text) > 65535:
                raise Failure(EXIT_USAGE, f"--port needs a port number, not \"{text}\"")
            options.port = int(text)
        elif argument == "--verbose":
            options.verbose = True
        else:
            break
        i += 1
    options.program = arguments[i:]
    if options.dir is None:
        packaged = os.path.join(ROOT, "dist", "Talvenne-web")
        options.dir = packaged if os.path.isdir(packaged) else os.path.join(ROOT, "build-web", "web")
    options.dir = os.path.abspath(options.dir)
    return options


# ------------------------------------------------------------------------------ keys
NAMED_KEYS = {
    # key: (code, Windows virtual key code, text)
    "Enter": ("Enter", 13, "\r"),
    "Escape": ("Escape", 27, ""),
    "Space": ("Space", 32, " "),
    "Tab": ("Tab", 9, ""),
    "Backspace": ("Backspace", 8, ""),
    "ArrowUp": ("ArrowUp", 38, ""),
    "ArrowDown": ("ArrowDown", 40, ""),
    "ArrowLeft": ("ArrowLeft", 37, ""),
    "ArrowRight": ("ArrowRight", 39, ""),
    "Home": ("Home", 36, ""),
    "End": ("End", 35, ""),
    "PageUp": ("PageUp", 33, ""),
    "PageDown": ("PageDown", 34, ""),
    "Delete": ("Delete", 46, ""),
    "Insert": ("Insert", 45, ""),
}
NAMED_KEYS.update({f"F{n}": (f"F{n}", 111 + n, "") for n in range(1, 13)})
MODIFIERS = {"Alt": (1, "Alt", "AltLeft", 18), "Ctrl": (2, "Control", "ControlLeft", 17),
             "Meta": (4, "Meta", "MetaLeft", 91), "Shift": (8, "Shift", "ShiftLeft", 16)}


def key_event(name):
    """(modifiers, DOM key, code, virtual key code, text) of a key name like "Shift+a"."""
    modifiers = 0
    parts = name.split("+")
    key = parts[-1] if parts[-1] else "+"
    for part in parts[:-1]:
        if part not in MODIFIERS:
            raise Failure(EXIT_USAGE, f"unknown modifier \"{part}\" in --press key \"{name}\" "
                          f"(Shift, Ctrl, Alt, Meta)")
        modifiers |= MODIFIERS[part][0]
    if key in NAMED_KEYS:
        code, vk, text = NAMED_KEYS[key]
        dom_key = " " if key == "Space" else key
    elif len(key) == 1 and key.isascii() and key.isalpha():
        upper = bool(modifiers & 8) or key.isupper()
        if key.isupper():
            modifiers |= 8
        code, vk = "Key" + key.upper(), ord(key.upper())
        dom_key = text = key.upper() if upper else key.lower()
    elif len(key) == 1 and key.isdigit():
        code, vk, dom_key, text = "Digit" + key, ord(key), key, key
    else:
        raise Failure(EXIT_USAGE, f"unknown key \"{name}\" for --press")
    if modifiers & (1 | 2 | 4):
        text = ""  # a shortcut types nothing
    return modifiers, dom_key, code, vk, text


def key_commands(name):
    """DevTools Input.dispatchKeyEvent parameters for pressing and for releasing the key."""
    modifiers, dom_key, code, vk, text = key_event(name)
    held = [m for m in MODIFIERS.values() if modifiers & m[0]]
    down, up = [], []
    state = 0
    for bit, mkey, mcode, mvk in held:
        state |= bit
        down.append({"type": "rawKeyDown", "modifiers": state, "key": mkey, "code": mcode,
                     "windowsVirtualKeyCode": mvk, "nativeVirtualKeyCode": mvk})
    press = {"type": "keyDown" if text else "rawKeyDown", "modifiers": modifiers, "key": dom_key, "code": code,
             "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk}
    if text:
        press.update(text=text, unmodifiedText=text)
    down.append(press)
    up.append({"type": "keyUp", "modifiers": modifiers, "key": dom_key, "code": code,
               "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk})
    for bit, mkey, mcode, mvk in reversed(held):
        state &= ~bit
        up.append({"type": "keyUp", "modifiers": state, "key": mkey, "code": mcode,
                   "windowsVirtualKeyCode": mvk, "nativeVirtualKeyCode": mvk})
    return down, up


# ------------------------------------------------------------------------------ program options
class HostFiles:
    """Host files and folders the page copies into the program's file system."""

    def __init__(self):
        self.served = {}  # URL path -> host file
        self.pairs = []  # (URL path, path in the program's file system)
        self.count = 0

    def add_file(self, host):
        number = self.count
        self.count += 1
        name = os.path.basename(os.path.normpath(host)) or "file"
        fs_path = f"/host/{number}/{name}"
        self._serve(host, f"/__host/{number}/{urllib.parse.quote(name)}", fs_path)
        return fs_path

    def add_folder(self, host):
        number = self.count
        self.count += 1
        fs_root = f"/host/{number}"
        for folder, folders, files in os.walk(host):
            folders.sort()
            relative = os.path.relpath(folder, host)
            for name in sorted(files):
                parts = [] if relative == "." else relative.split(os.sep)
                parts.append(name)
                url = f"/__host/{number}/" + "/".join(urllib.parse.quote(p) for p in parts)
                self._serve(os.path.join(folder, name), url, fs_root + "/" + "/".join(parts))
        return fs_root

    def _serve(self, host, url, fs_path):
        self.served[url] = os.path.abspath(host)
        self.pairs.append((url, fs_path))


def rewrite_program_options(arguments, files):
    """The arguments for the page, and the screenshots to copy back: [(fs path, host path)]."""
    result, screenshots = [], []
    i = 0
    while i < len(arguments):
        argument = arguments[i]
        name, equals, inline = argument.partition("=")
        if not argument.startswith("--") or not equals:
            name, inline = argument, None
        known = name in HOST_FILE_OPTIONS or name in HOST_FOLDER_OPTIONS or name == "--screenshot"
        if not known or (inline is None and i + 1 >= len(arguments)):
            result.append(argument)
            i += 1
            continue
        value = inline if inline is not None else arguments[i + 1]
        if name == "--screenshot":
            frame, colon, host = value.partition(":")
            if colon and host:
                fs_path = f"/out/{len(screenshots)}.png"
                screenshots.append((fs_path, host))
                value = f"{frame}:{fs_path}"
        elif name in HOST_FILE_OPTIONS and os.path.isfile(value):
            value = files.add_file(value)
        elif name in HOST_FOLDER_OPTIONS and os.path.isdir(value):
            value = files.add_folder(value)
        if inline is not None:
            result.append(f"{name}={value}")
        else:
            result.extend([argument, value])
        i += 1 if inline is not None else 2
    return result, screenshots


def page_query(arguments, files, screenshots, autostart=True):
    query = [("autostart", "1")] if autostart else []
    query += [("arg", a) for a in arguments]
    if screenshots:
        query.append(("mkdir", "/out"))
    if len(files.pairs) <= 20:
        query += [("file", f"{url}|{fs_path}") for url, fs_path in files.pairs]
    else:
        query.append(("files", "/__host/files.json"))
    return urllib.parse.urlencode(query, quote_via=urllib.parse.quote)


def make_handler(files):
    listing = json.dumps([[url, fs_path] for url, fs_path in files.pairs]).encode()

    class Handler(serve.PageHandler):
        def do_GET(self):
            path = urllib.parse.urlsplit(self.path).path
            if not path.startswith("/__host/"):
                return super().do_GET()
            if path == "/__host/files.json":
                return self.answer(listing, "application/json")
            host = files.served.get(path)
            if host is None:
                return self.send_error(404)
            try:
                with open(host, "rb") as f:
                    data = f.read()
            except OSError:
                return self.send_error(404)
            return self.answer(data, "application/octet-stream")

        def answer(self, data, content_type):
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

    return Handler


# ------------------------------------------------------------------------------ WebSocket
class WebSocket:
    """A client for one ws:// connection (RFC 6455): text messages, masked frames."""

    GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"

    def __init__(self, url, timeout=10.0):
        parts = urllib.parse.urlsplit(url)
        self.sock = socket.create_connection((parts.hostname, parts.port or 80), timeout=timeout)
        key = base64.b64encode(os.urandom(16))
        path = parts.path + (f"?{parts.query}" if parts.query else "")
        request = (f"GET {path} HTTP/1.1\r\nHost: {parts.hostname}:{parts.port}\r\nUpgrade: websocket\r\n"
                   f"Connection: Upgrade\r\nSec-WebSocket-Key: {key.decode()}\r\nSec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("the browser closed the DevTools connection during the handshake")
            self.buffer += chunk
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        if " 101 " not in lines[0] + " ":
            raise ConnectionError(f"the browser refused the DevTools connection: {lines[0]}")
        expected = base64.b64encode(hashlib.sha1(key + self.GUID).digest()).decode()
        accept = [line.split(":", 1)[1].strip() for line in lines[1:] if line.lower().startswith("sec-websocket-accept:")]
        if accept != [expected]:
            raise ConnectionError("the DevTools connection answered with a wrong WebSocket key")
        self.fragments = []
        self.closed = False

    def send(self, text):
        self._send_frame(0x1, text.encode())

    def _send_frame(self, opcode, payload):
        length = len(payload)
        if length < 126:
            header = struct.pack("!BB", 0x80 | opcode, 0x80 | length)
        elif length < 65536:
            header = struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, length)
        else:
            header = struct.pack("!BBQ", 0x80 | opcode, 0x80 | 127, length)
        mask = os.urandom(4)
        self.sock.sendall(header + mask + self._masked(payload, mask))

    @staticmethod
    def _masked(payload, mask):
        if not payload:
            return b""
        n = len(payload)
        repeated = (mask * (n // 4 + 1))[:n]
        return (int.from_bytes(payload, "big") ^ int.from_bytes(repeated, "big")).to_bytes(n, "big")

    def _frame(self):
        """One whole frame out of the buffer, or None."""
        b = self.buffer
        if len(b) < 2:
            return None
        first, second = b[0], b[1]
        length, at = second & 0x7F, 2
        if length == 126:
            if len(b) < 4:
                return None
            length, at = struct.unpack("!H", b[2:4])[0], 4
        elif length == 127:
            if len(b) < 10:
                return None
            length, at = struct.unpack("!Q", b[2:10])[0], 10
        mask = None
        if second & 0x80:
            mask, at = b[at:at + 4], at + 4
        if len(b) < at + length:
            return None
        payload = b[at:at + length]
        self.buffer = b[at + length:]
        if mask:
            payload = self._masked(payload, mask)
        return first & 0x80, first & 0x0F, payload

    def receive(self, timeout):
        """The next text message, or None when none came within timeout seconds."""
        deadline = time.monotonic() + max(0.0, timeout)
        while True:
            frame = self._frame()
            if frame is not None:
                final, opcode, payload = frame
                if opcode == 0x8:
                    self.closed = True
                    raise ConnectionError("the browser closed the DevTools connection")
                if opcode == 0x9:
                    self._send_frame(0xA, payload)
                    continue
                if opcode == 0xA:
                    continue
                self.fragments.append(payload)
                if final:
                    message = b"".join(self.fragments)
                    self.fragments = []
                    return message.decode("utf-8", "replace")
                continue
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.sock.settimeout(left)
            try:
                chunk = self.sock.recv(1 << 20)
            except socket.timeout:
                return None
            if not chunk:
                self.closed = True
                raise ConnectionError("the browser closed the DevTools connection")
            self.buffer += chunk

    def close(self):
        try:
            self._send_frame(0x8, b"")
        except OSError:
            pass
        self.sock.close()


# ------------------------------------------------------------------------------ DevTools
class DevTools:
    """Commands to one page and its events, over the page's WebSocket."""

    def __init__(self, socket_url, on_event):
        self.ws = WebSocket(socket_url)
        self.on_event = on_event
        self.next_id = 0
        self.answers = {}

    def send(self, method, params=None):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params or {}}))
        return self.next_id

    def pump(self, timeout):
        """Handles the messages that arrive within timeout seconds (at least one wait)."""
        message = self.ws.receive(timeout)
        while message is not None:
            data = json.loads(message)
            if "id" in data:
                self.answers[data["id"]] = data
            else:
                self.on_event(data.get("method"), data.get("params", {}))
            message = self.ws.receive(0)

    def answer(self, number):
        """The answer to command number if it came (its result; Failure for an error)."""
        data = self.answers.pop(number, None)
        if data is None:
            return None
        if "error" in data:
            raise RuntimeError(data["error"].get("message", str(data["error"])))
        return data.get("result", {})

    def call(self, method, params=None, timeout=30.0):
        number = self.send(method, params)
        deadline = time.monotonic() + timeout
        while number not in self.answers:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"the browser did not answer {method} within {timeout:.0f} s")
            self.pump(min(left, 0.5))
        return self.answer(number)

    def evaluate(self, expression, timeout=30.0):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise RuntimeError(details.get("exception", {}).get("description") or details.get("text"))
        return result.get("result", {}).get("value")


def render_argument(argument):
    if "value" in argument:
        value = argument["value"]
        return value if isinstance(value, str) else json.dumps(value)
    if argument.get("type") == "undefined":
        return "undefined"
    return argument.get("description") or argument.get("unserializableValue") or argument.get("type", "?")


# ------------------------------------------------------------------------------ the run
POLL_EXPRESSION = """JSON.stringify({
  exit: window.lumoraExit === undefined ? null : window.lumoraExit,
  started: window.lumoraStarted === undefined ? null : window.lumoraStarted,
  frames: window.lumoraFrames | 0,
  waiting: !!window.lumoraWaiting,
  now: performance.now(),
  status: (document.getElementById("status") || {}).textContent || ""
})"""

READ_FILE_EXPRESSION = """(function (path) {
  var fs = (window.Module && Module.FS) || window.FS;
  if (!fs) return null;
  var data;
  try { data = fs.readFile(path); } catch (e) { return null; }
  var text = "";
  for (var i = 0; i < data.length; i += 0x8000)
    text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
  return btoa(text);
})(%s)"""


class Run:
    def __init__(self, options):
        self.options = options
        self.temp = None
        self.server = None
        self.browser = None
        self.browser_log = None
        self.devtools = None
        self.debug_port = None
        self.browser_endpoint = None
        self.crashed = False

    # -------------------------------------------------------------- setting up
    def start_server(self, files):
        handler = make_handler(files)
        try:
            self.server = serve.make_server(self.options.dir, self.options.port, self.options.isolation,
                                            quiet=not self.options.verbose, handler=handler)
        except OSError as error:
            raise Failure(EXIT_USAGE, f"cannot listen on 127.0.0.1:{self.options.port}: {error.strerror}")
        thread = threading.Thread(target=self.server.serve_forever, name="server", daemon=True)
        thread.start()
        return self.server.server_address[1]

    def start_browser(self):
        chromium = os.environ.get("LUMORA_CHROMIUM", "chromium")
        if shutil.which(chromium) is None:
            raise Failure(EXIT_NOT_STARTED, f"no {chromium} on PATH (apt-get install chromium)")
        profile = self.options.profile or os.path.join(self.temp, "profile")
        os.makedirs(profile, exist_ok=True)
        port_file = os.path.join(profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        command = [chromium, "--headless=new", "--no-sandbox", "--remote-debugging-port=0",
                   f"--user-data-dir={profile}", "--use-gl=angle", "--use-angle=swiftshader",
                   "--enable-unsafe-swiftshader", "--autoplay-policy=no-user-gesture-required",
                   "--no-first-run", "--no-default-browser-check", "--disable-extensions", "--disable-crash-reporter",
                   "--disable-breakpad",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   "--disable-default-apps", "--disable-background-timer-throttling",
                   "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
                   "--password-store=basic", "--use-mock-keychain", "--window-size=1280,720", "about:blank"]
        log_path = os.path.join(self.temp, "chromium.log")
        self.browser_log = open(log_path, "wb")
        # A session of its own: the browser and every process it starts are one group,
        # ended together.
        self.browser = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.browser_log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        if self.options.verbose:
            say(f"Chromium's log: {log_path}")
        deadline = time.monotonic() + 30
        while True:
            if self.browser.poll() is not None:
                raise Failure(EXIT_NOT_STARTED, f"Chromium stopped at once (code {self.browser.returncode}):\n"
                              + self.browser_log_tail())
            try:
                with open(port_file) as f:
                    lines = f.read().split("\n")
                if len(lines) >= 2 and lines[0].isdigit() and lines[1].startswith("/"):
                    self.debug_port = int(lines[0])
                    self.browser_endpoint = f"ws://127.0.0.1:{self.debug_port}{lines[1]}"
                    break
            except OSError:
                pass
            if time.monotonic() > deadline:
                raise Failure(EXIT_NOT_STARTED, "Chromium did not open its DevTools port within 30 s:\n"
                              + self.browser_log_tail())
            time.sleep(0.05)
        deadline = time.monotonic() + 15
        while True:
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{self.debug_port}/json/list", timeout=5) as answer:
                    targets = json.load(answer)
                pages = [t for t in targets if t.get("type") == "page" and t.get("webSocketDebuggerUrl")]
                if pages:
                    return pages[0]
            except OSError:
                pass
            if time.monotonic() > deadline:
                raise Failure(EXIT_NOT_STARTED, "Chromium opened no tab")
            time.sleep(0.1)

    def browser_log_tail(self, lines=20):
        try:
            self.browser_log.flush()
            with open(self.browser_log.name, "rb") as f:
                text = f.read().decode("utf-8", "replace")
            return "\n".join(text.rstrip().split("\n")[-lines:])
        except (OSError, AttributeError):
            return ""

    # -------------------------------------------------------------- events
    def on_event(self, method, params):
        if method == "Runtime.consoleAPICalled":
            text = " ".join(render_argument(a) for a in params.get("args", []))
            for line in text.split("\n"):
                out(line)
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            text = details.get("exception", {}).get("description") or details.get("text", "an exception")
            for line in ("[page] " + text).split("\n"):
                out(line)
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            where = f" ({entry['url']})" if entry.get("url") else ""
            out(f"[chromium] {entry.get('level', 'info')}: {entry.get('text', '')}{where}")
        elif method == "Inspector.targetCrashed":
            self.crashed = True

    # -------------------------------------------------------------- the run itself
    def go(self):
        options = self.options
        if not os.path.isfile(os.path.join(options.dir, "index.html")):
            raise Failure(EXIT_NOT_STARTED, f"{options.dir} has no index.html (tools/web/build.sh makes build-web/web, "
                          "--package makes dist/Talvenne-web; --dir names another folder)")
        files = HostFiles()
        arguments, screenshots = rewrite_program_options(options.program, files)
        self.temp = tempfile.mkdtemp(prefix="lumora-web-run-")
        port = self.start_server(files)
        url = f"http://127.0.0.1:{port}/index.html?{page_query(arguments, files, screenshots, not options.click)}"
        page = self.start_browser()
        self.devtools = DevTools(page["webSocketDebuggerUrl"], self.on_event)
        for method in ("Runtime.enable", "Log.enable", "Page.enable", "Inspector.enable"):
            self.devtools.call(method)
        # The tab counts as focused, so key presses reach the page as a person's would;
        # its size is the game's usual one.
        self.devtools.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
        self.devtools.call("Emulation.setDeviceMetricsOverride",
                           {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False})
        navigation = self.devtools.call("Page.navigate", {"url": url})
        if navigation.get("errorText"):
            raise Failure(EXIT_NOT_STARTED, f"the page could not be opened: {navigation['errorText']}")

        if options.keep:
            self.show_addresses(url)
        try:
            code = self.watch()
        except Failure as failure:
            # What there is to see of a run that failed is kept too.
            self.copy_screenshots(screenshots, quiet=True)
            self.capture_page()
            if options.keep:
                say(str(failure))
                self.keep(None)
            raise
        self.copy_screenshots(screenshots)
        self.capture_page()
        if options.keep:
            self.keep(code)
        return code

    def watch(self):
        """Follows the page until the program stops; its exit code."""
        options = self.options
        began = time.monotonic()
        presses = sorted(options.presses, key=lambda p: (p[1] == "frames", p[0]))
        releases = []  # (time, commands)
        started_at = None  # monotonic time main started
        last_answer = began
        poll, poll_sent = None, began - POLL_SECONDS
        state = {}
        waiting_since, clicked = None, False
        while True:
            now = time.monotonic()
            if self.crashed:
                raise Failure(EXIT_ABORT if started_at else EXIT_NOT_STARTED, "the page's process crashed")
            if now - began > options.timeout:
                quiet = now - last_answer
                detail = f"; the page has not answered for {quiet:.0f} s" if quiet >= 3 else ""
                raise Failure(EXIT_TIMEOUT, f"the program did not stop within {options.timeout:g} s "
                              f"(taken as hung{detail})")
            if started_at is None and now - began > options.start_timeout:
                status = state.get("status") or "nothing"
                raise Failure(EXIT_NOT_STARTED, f"the page did not start the program within "
                              f"{options.start_timeout:g} s (it showed: {status})")

            # Key presses and releases that are due.
            if started_at is not None:
                for press in list(presses):
                    amount, kind, key = press
                    due = (kind == "ms" and now >= started_at + amount / 1000.0) or \
                          (kind == "frames" and state.get("frames", 0) >= amount)
                    if not due:
                        continue
                    presses.remove(press)
                    # A key still held is let go first: presses stay in their order even
                    # when several fall due at once (the page answered late).
                    for release in releases:
                        for command in release[1]:
                            self.devtools.send("Input.dispatchKeyEvent", command)
                    releases.clear()
                    down, up = key_commands(key)
                    for command in down:
                        self.devtools.send("Input.dispatchKeyEvent", command)
                    releases.append((now + KEY_HOLD_SECONDS, up))
                for release in [r for r in releases if r[0] <= now]:
                    releases.remove(release)
                    for command in release[1]:
                        self.devtools.send("Input.dispatchKeyEvent", command)

            # One question about the page's state at a time, one interval apart at most.
            if poll is None and now - poll_sent >= POLL_SECONDS:
                poll = self.devtools.send("Runtime.evaluate", {"expression": POLL_EXPRESSION, "returnByValue": True})
                poll_sent = now
            wait = POLL_SECONDS if poll is not None else POLL_SECONDS - (now - poll_sent)
            if releases:
                wait = min(wait, min(r[0] for r in releases) - now)
            try:
                self.devtools.pump(max(0.0, wait))
            except ConnectionError as error:
                raise Failure(EXIT_ABORT if started_at else EXIT_NOT_STARTED,
                              f"{error} (Chromium: {self.browser_log_tail(5)})")
            if poll is None:
                continue
            try:
                answer = self.devtools.answer(poll)
            except RuntimeError:
                answer = {}  # the page was between documents
            if answer is None:
                continue
            poll = None
            received = time.monotonic()
            last_answer = received
            value = answer.get("result", {}).get("value")
            state = json.loads(value) if isinstance(value, str) else {}
            if started_at is None and state.get("started") is not None:
                started_at = received - (state["now"] - state["started"]) / 1000.0
            finished = state.get("exit")
            if finished:
                return self.finish(finished, started_at)
            if options.click and state.get("waiting"):
                if waiting_since is None:
                    waiting_since = received
                elif received - waiting_since >= CLICK_WAIT_SECONDS and not clicked:
                    # It waited all that while: a player's click in the middle of the page.
                    self.click_middle()
                    clicked = True
            if options.click and started_at is not None and not clicked:
                raise Failure(EXIT_NOT_STARTED, "the program started before \"Click to play\" was clicked")

    def click_middle(self):
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.devtools.send("Input.dispatchMouseEvent", {"type": kind, "x": 640, "y": 360, "button": "left",
                                                            "buttons": 1 if kind == "mousePressed" else 0,
                                                            "clickCount": 0 if kind == "mouseMoved" else 1})

    def finish(self, finished, started_at):
        # What the page printed up to now arrives before this answer.
        try:
            self.devtools.evaluate("0", timeout=10)
        except (RuntimeError, TimeoutError):
            pass
        kind, code, reason = finished.get("kind"), finished.get("code"), finished.get("reason") or ""
        if kind == "exit" and isinstance(code, int):
            return code
        if kind == "unsupported":
            raise Failure(EXIT_UNSUPPORTED, f"the page cannot run the program here: {reason}")
        if kind == "abort" and started_at is not None:
            raise Failure(EXIT_ABORT, f"the program crashed: {reason}")
        raise Failure(EXIT_NOT_STARTED, f"the page could not start the program: {reason}")

    def copy_screenshots(self, screenshots, quiet=False):
        for fs_path, host in screenshots:
            try:
                data = self.devtools.evaluate(READ_FILE_EXPRESSION % json.dumps(fs_path), timeout=10 if quiet else 60)
            except (RuntimeError, TimeoutError, ConnectionError) as error:
                if not quiet:
                    say(f"could not read {fs_path} back from the page: {error}")
                continue
            if data is None:
                if not quiet:
                    say(f"the program wrote no screenshot for {host} ({fs_path})")
                continue
            folder = os.path.dirname(os.path.abspath(host))
            os.makedirs(folder, exist_ok=True)
            with open(host, "wb") as f:
                f.write(base64.b64decode(data))

    def capture_page(self):
        path = self.options.page_screenshot
        if not path or self.devtools is None:
            return
        try:
            result = self.devtools.call("Page.captureScreenshot", {"format": "png"}, timeout=30)
        except (RuntimeError, TimeoutError, ConnectionError) as error:
            say(f"no picture of the page: {error}")
            return
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        with open(path, "wb") as f:
            f.write(base64.b64decode(result["data"]))

    def show_addresses(self, url):
        say(f"the page: {url}")
        say(f"the headless tab, for DevTools: http://127.0.0.1:{self.debug_port}/ (chrome://inspect, "
            "Configure..., 127.0.0.1:" + str(self.debug_port) + ")")

    def keep(self, code):
        say("--keep: the browser and the server stay until Ctrl-C"
            + (f" (the program exited with code {code})" if code is not None else ""))
        try:
            while True:
                self.devtools.pump(1.0)
        except ConnectionError:
            say("the browser went away")
        except KeyboardInterrupt:
            pass

    # -------------------------------------------------------------- cleaning up
    def close(self):
        if self.devtools is not None:
            try:
                self.devtools.ws.close()
            except OSError:
                pass
        if self.browser is not None and self.browser_endpoint and self.browser.poll() is None:
            # A clean close writes the profile (IndexedDB: /persistent) to disk.
            try:
                browser = WebSocket(self.browser_endpoint, timeout=5)
                browser.send(json.dumps({"id": 1, "method": "Browser.close"}))
                browser.receive(2)
                browser.close()
            except (OSError, ConnectionError):
                pass
        if self.browser is not None:
            try:
                self.browser.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.signal_browser(signal.SIGTERM)
                try:
                    self.browser.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    pass
            # Whatever of its group is left (renderers, GPU process).
            self.signal_browser(signal.SIGKILL)
            try:
                self.browser.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        if self.browser_log is not None:
            self.browser_log.close()
        if self.server is not None:
            self.server.shutdown()
            self.server.server_close()
        if self.temp is not None:
            shutil.rmtree(self.temp, ignore_errors=True)

    def signal_browser(self, number):
        try:
            os.killpg(self.browser.pid, number)
        except (ProcessLookupError, PermissionError):
            pass


def main(arguments):
    for stream in (sys.stdout, sys.stderr):
        stream.reconfigure(errors="replace")

    def stop(number, frame):
        raise SystemExit(128 + number)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)
    # Ctrl-C ends the run cleanly even when the shell started it with SIGINT ignored (in
    # the background of a script).
    signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        options = parse_arguments(arguments)
    except Failure as failure:
        say(str(failure))
        return failure.code
    run = Run(options)
    try:
        return run.go()
    except Failure as failure:
        say(str(failure))
        return failure.code
    except KeyboardInterrupt:
        say("interrupted")
        return 130
    finally:
        # Ctrl-C while cleaning up must not leave the browser behind.
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        run.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
