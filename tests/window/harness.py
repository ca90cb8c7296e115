# Rig for the window tests: Xvfb, the stand-in service, the real program in a clean environment,
# and the X tools that look at it and drive it. Everything bounded in time and cleaned up.
"""Rig for tests of the real Vorbix binary under Xvfb.

Paths come from the environment that CTest sets: VORBIX, VORBIX_TLSORIGIN (the program built with
an https service origin), XKEYTAP, WMCLOSE, FRAMELOG (the LD_PRELOAD frame logger) and STANDIN; so do
the origins the two programs were built with: SERVICE_ORIGIN, TLS_ORIGIN and SITE_ORIGIN.
Every start takes a unittest.TestCase and registers its own clean-up on it, so processes are killed
and temporary folders removed even when the test fails.
"""

import ctypes
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

SCREEN = (1280, 1024)
TITLE = "Vorbix"

# Theme colours as 8-bit channels (float * 255).
WINDOWBG = (28, 38, 43)
FRAMEBG = (51, 64, 74)  # also the buttons' colour while not under the mouse

PR_SET_PDEATHSIG = 1

HERE = os.path.dirname(os.path.abspath(__file__))


def testfonts():
    """The test fonts as {name the program looks for: path}, from the list the build and the demo read too."""
    with open(os.path.join(HERE, "..", "testfonts.txt")) as listing:
        return dict(line.rstrip("\n").split(" ", 1) for line in listing if line.strip() and not line.startswith("#"))


FONTS = testfonts()


def tool(name):
    """Path of a program or tool named by the environment."""
    path = os.environ.get(name)
    if not path:
        if name == "STANDIN":
            return os.path.join(HERE, "..", "service", "standin.py")
        raise RuntimeError("%s is not set: run the window tests through ctest" % name)
    return path


def origin(name):
    """An origin of the build, which must be on loopback; gives (origin, port)."""
    value = tool(name)
    parts = urllib.parse.urlsplit(value)
    if parts.hostname != "127.0.0.1" or not parts.port:
        raise RuntimeError("%s is %r: the window tests need an origin on 127.0.0.1 with a port" % (name, value))
    return value, parts.port


def waitfor(predicate, timeout, interval=0.05, what="condition"):
    """Polls predicate until it gives a true value, which is returned; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def tiedtous():
    """In a child before exec: it gets SIGKILL if the test process dies without cleaning up."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def start(command, **options):
    """Starts a child in a session of its own, so it and what it starts can be ended together."""
    return subprocess.Popen(command, start_new_session=True, preexec_fn=tiedtous, **options)


def killgroup(proc, grace=2.0):
    """Ends a process started in a session of its own, with everything it started."""
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.wait(grace)


def tempdir(case, prefix):
    holder = tempfile.TemporaryDirectory(prefix=prefix)
    case.addCleanup(holder.cleanup)
    return holder.name


def readline(stream, timeout):
    """One line from a pipe, or None after timeout seconds."""
    deadline = time.monotonic() + timeout
    data = b""
    fd = stream.fileno()
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 1)
            if not chunk:
                return data.decode() if data else None
            data += chunk
    return data.decode()


class Display:
    """An Xvfb server of its own, 1280x1024x24 unless another screen size is given, no TCP."""

    def __init__(self, case, dpi=None, screen=SCREEN):
        readfd, writefd = os.pipe()
        # -noreset: without it the server resets when xrdb disconnects, and Xft.dpi is lost.
        self.proc = start(["Xvfb", "-displayfd", str(writefd), "-screen", "0", "%dx%dx24" % screen,
                           "-nolisten", "tcp", "-noreset"],
                          pass_fds=(writefd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writefd)
        case.addCleanup(killgroup, self.proc)
        with os.fdopen(readfd, "rb", buffering=0) as pipe:
            line = readline(pipe, 10)
        if not line or not line.strip().isdigit():
            raise RuntimeError("Xvfb did not report a display")
        self.name = ":" + line.strip()
        if dpi is not None:
            subprocess.run(["xrdb", "-nocpp", "-merge"], input=("Xft.dpi: %s\n" % dpi).encode(),
                           env=self.env(), check=True, timeout=10)

    def env(self):
        return {"DISPLAY": self.name, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}

    def x(self, *args, timeout=10, check=True):
        """Runs an X client (xdotool, import, a tool) on this display; its stdout as bytes."""
        done = subprocess.run(list(args), env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=timeout)
        if check and done.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (args[0], done.returncode, done.stderr.decode(errors="replace")))
        return done.stdout

    def find(self, pattern):
        """Ids of the mapped windows whose title matches the regular expression (xdotool's), found now."""
        done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern], env=self.env(),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
        return [int(w) for w in done.stdout.split()]

    def pointer(self, x, y):
        # Not "mousemove --sync", which waits for ever when the pointer is already there.
        self.x("xdotool", "mousemove", str(x), str(y))

        def arrived():
            where = dict(f.split(":") for f in self.x("xdotool", "getmouselocation").decode().split())
            return (int(where["x"]), int(where["y"])) == (x, y)
        waitfor(arrived, 5, what="the pointer to reach %d,%d" % (x, y))


class Service:
    """The stand-in service on a fixed port, with its control client."""

    def __init__(self, case, tls=None, port=None):
        """On the service origin's port, or with tls (certificate, key) on the TLS origin's; port, when given,
        stands for the origin's."""
        port = port or origin("TLS_ORIGIN" if tls else "SERVICE_ORIGIN")[1]
        command = [sys.executable, tool("STANDIN"), "--port", str(port), "--control-port", "0"]
        if tls:
            command += ["--tls"] + list(tls)
        self.proc = start(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env={"PATH": os.environ.get("PATH", "/usr/bin:/bin")})
        case.addCleanup(self.proc.stderr.close)
        case.addCleanup(self.proc.stdout.close)
        case.addCleanup(killgroup, self.proc)
        line = readline(self.proc.stdout, 15)
        if not line:
            killgroup(self.proc)
            raise RuntimeError("the stand-in did not start on port %d: %s" %
                               (port, self.proc.stderr.read().decode(errors="replace")))
        ports = json.loads(line)
        self.port = ports["port"]
        self.control = "http://127.0.0.1:%d" % ports["controlport"]
        # The control port is loopback: no proxy of the machine may come between.
        self.opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))

    def call(self, path, value=None):
        data = None if value is None else json.dumps(value).encode()
        request = urllib.request.Request(self.control + path, data=data, method="GET" if data is None else "POST")
        with self.opener.open(request, timeout=10) as answer:
            return json.loads(answer.read())

    def version(self, answer):
        self.call("/version", answer)

    def models(self, config):
        self.call("/models", config)

    def log(self):
        return self.call("/log")

    def paths(self, prefix="/ai/"):
        return [r["path"] for r in self.log()["requests"] if r["path"].startswith(prefix)]

    def stop(self):
        killgroup(self.proc)


class Image:
    """A screenshot: width, height and RGB bytes, with the few looks the tests need."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def fromppm(blob):
        fields = []
        pos = 0
        while len(fields) < 4:
            while blob[pos:pos + 1].isspace():
                pos += 1
            if blob[pos:pos + 1] == b"#":
                pos = blob.index(b"\n", pos) + 1
                continue
            end = pos
            while not blob[end:end + 1].isspace():
                end += 1
            fields.append(blob[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(fields[1]), int(fields[2])
        data = blob[pos + 1:pos + 1 + width * height * 3]
        return Image(width, height, data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, box):
        """Pixels of box (x0, y0, x1, y1), end exclusive."""
        x0, y0, x1, y1 = box
        return [self.pixel(x, y) for y in range(y0, y1) for x in range(x0, x1)]

    def crop(self, box):
        x0, y0, x1, y1 = box
        rows = [self.data[(y * self.width + x0) * 3:(y * self.width + x1) * 3] for y in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def toppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data

    def runs(self, y, colour, tolerance=3, minlength=8):
        """Horizontal runs [start, end) of pixels near colour in row y."""
        found, start = [], None
        for x in range(self.width + 1):
            inside = x < self.width and near(self.pixel(x, y), colour, tolerance)
            if inside and start is None:
                start = x
            elif not inside and start is not None:
                if x - start >= minlength:
                    found.append((start, x))
                start = None
        return found


def near(pixel, colour, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def buttons(image, top=0, minwidth=12):
    """Frames of the buttons in a screenshot of the window, as (x0, y0, x1, y1), left to right.

    Buttons share one row and the button colour, and their labels leave the rows just inside the top
    edge to that colour alone: the first row below top that holds runs of it has one per button. A
    button ends at the first row with none of its colour left between the run's ends. The input
    field has the same colour, so callers search below it."""
    for y in range(top, image.height):
        spans = image.runs(y, FRAMEBG, minlength=minwidth)
        if spans:
            break
    else:
        return []
    boxes = []
    for x0, x1 in spans:
        y1 = y
        while y1 < image.height and any(near(image.pixel(x, y1), FRAMEBG, 3) for x in range(x0, x1)):
            y1 += 1
        boxes.append((x0, y, x1, y1))
    return boxes


def centre(box):
    return (box[0] + box[2]) // 2, (box[1] + box[3]) // 2


class Layout:
    """Where the autocomplete window's field, five buttons and output area are, found in a screenshot."""

    def __init__(self, shot):
        for y in range(shot.height):
            wide = [r for r in shot.runs(y, FRAMEBG) if r[1] - r[0] > shot.width // 2]
            if wide:
                break
        else:
            raise AssertionError("no input field in the window")
        x0, x1 = wide[0]
        y1 = y
        while near(shot.pixel(x0 + 1, y1), FRAMEBG, 3):
            y1 += 1
        self.field = (x0, y, x1, y1)
        boxes = buttons(shot, top=y1 + 1)
        if len(boxes) != 5:
            raise AssertionError("expected 5 buttons below the field, found %r" % (boxes,))
        self.buttons = dict(zip(("oru", "vusk", "lorvane", "Clear", "Stop"), boxes))
        bottom = max(b[3] for b in boxes)
        self.output = (2, bottom + 2, shot.width - 2, shot.height - 2)


def framelog(path):
    """The CLOCK_MONOTONIC ns of every buffer swap that the frame log preload has written to path so far."""
    try:
        with open(path) as lines:
            return [int(line) for line in lines if line.endswith("\n")]
    except FileNotFoundError:
        return []


def ocr(image, box):
    """Text read by tesseract from a grey, inverted, 4x enlarged crop."""
    crop = image.crop(box).toppm()
    big = subprocess.run(["convert", "ppm:-", "-colorspace", "Gray", "-negate", "-resize", "400%", "png:-"],
                         input=crop, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30, check=True).stdout
    read = subprocess.run(["tesseract", "stdin", "stdout", "--psm", "6"], input=big, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=60, check=True, env={"PATH": os.environ["PATH"],
                                                                                     "OMP_THREAD_LIMIT": "1"})
    return " ".join(read.stdout.decode(errors="replace").split())


class Program:
    """The real program in a clean environment: DISPLAY, windir, localappdata and PATH only."""

    def __init__(self, case, display, binary=None, env=None, path=None):
        """display None starts it with no DISPLAY at all."""
        self.display = display
        root = tempdir(case, "vorbix-window-")
        windir = os.path.join(root, "windows")
        os.makedirs(os.path.join(windir, "Fonts"))
        for name, source in FONTS.items():
            shutil.copyfile(source, os.path.join(windir, "Fonts", name))
        localappdata = os.path.join(root, "localappdata")
        workdir = os.path.join(root, "work")
        os.makedirs(localappdata)
        os.makedirs(workdir)
        environment = {"windir": windir, "localappdata": localappdata,
                       "PATH": path or os.environ.get("PATH", "/usr/bin:/bin")}
        if display:
            environment["DISPLAY"] = display.name
        environment.update(env or {})
        self.errfile = open(os.path.join(root, "stderr"), "w+b")
        case.addCleanup(self.errfile.close)
        self.proc = start([binary or tool("VORBIX")], env=environment, cwd=workdir,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.errfile)
        case.addCleanup(killgroup, self.proc)
        self.id = None

    @property
    def pid(self):
        return self.proc.pid

    def alive(self):
        """True while the program runs; fails, with what it wrote, once it has ended."""
        if self.proc.poll() is not None:
            raise AssertionError("the program ended with status %d: %r" % (self.proc.returncode, self.stderr()))
        return True

    def stderr(self):
        self.errfile.seek(0)
        return self.errfile.read().decode(errors="replace")

    def window(self, timeout=20):
        """Id of the program's window, once it is shown; fails at once if the program ends first."""
        search = start(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % TITLE],
                       env=self.display.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + timeout
            while search.poll() is None:
                if self.proc.poll() is not None:
                    raise AssertionError("the program ended with status %d before showing a window: %r" %
                                         (self.proc.returncode, self.stderr()))
                if time.monotonic() > deadline:
                    raise AssertionError("no window titled %r within %d s" % (TITLE, timeout))
                time.sleep(0.05)
            ids = search.stdout.read().split()
        finally:
            killgroup(search)
            search.stdout.close()
        if len(ids) != 1:
            raise AssertionError("expected one window titled %r, found %d" % (TITLE, len(ids)))
        self.id = int(ids[0])
        return self.id

    def title(self):
        return self.display.x("xdotool", "getwindowname", str(self.id)).decode().rstrip("\n")

    def geometry(self):
        """Client position and size: (x, y, width, height)."""
        values = {}
        for line in self.display.x("xdotool", "getwindowgeometry", "--shell", str(self.id)).decode().split():
            key, _, value = line.partition("=")
            values[key] = value
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def screenshot(self):
        return Image.fromppm(self.display.x("import", "-window", str(self.id), "-depth", "8", "ppm:-", timeout=20))

    def drawn(self, timeout=10):
        """Waits for a frame to show the theme's background, and gives that screenshot."""
        def look():
            shot = self.screenshot()
            return shot if near(shot.pixel(shot.width // 2, shot.height - 4), WINDOWBG, 2) else None
        return waitfor(look, timeout, interval=0.1, what="the first drawn frame")

    def at(self, x, y):
        """Screen position of a point of the client area."""
        wx, wy, _, _ = self.geometry()
        return wx + x, wy + y

    def moveto(self, x, y):
        self.display.pointer(*self.at(x, y))

    def click(self, x, y):
        self.moveto(x, y)
        self.display.x("xdotool", "click", "1")

    def type(self, text):
        self.display.x("xdotool", "type", "--delay", "40", text, timeout=30)

    def close(self):
        """Sends the window manager's close request (WM_DELETE_WINDOW)."""
        self.display.x(tool("WMCLOSE"), str(self.id))

    def wait(self, timeout):
        """Exit status, or fails when the program still runs after timeout seconds."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program still runs %.1f s later" % timeout) from None
