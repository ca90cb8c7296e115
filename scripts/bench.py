#!/usr/bin/env python3
# Benchmark of the real program under Xvfb with Mesa's software OpenGL: idle cost, frames per input, frame
# rate, start-up, memory and the pace of typing and clearing, beside Dear ImGui's own GLFW + OpenGL 3 example;
# then the font atlas: resident memory as new characters keep coming, and the cost of one rebuild.
"""Prints the program's figures as tables. Not a test: it exits 0 whenever it could measure, and marks
each figure that misses its target with "MISS".

    scripts/bench.py [--program PATH] [--port N] [--tools DIR] [--case all|window|long]

--program  the program, built with its service origin at http://127.0.0.1:PORT (default build/test/vorbix,
           which `cmake --preset test` builds)
--port     the port of that origin, where the stand-in service is started (default 47811)
--tools    the folder holding xkeytap, wmclose and libframelog.so (default: the program's folder)
--case     window: idle cost, pacing and typing beside the example; long: frame cost with a long output
           and with a long version body; all (the default): both

Frames are counted from outside: libframelog.so, preloaded, logs the CLOCK_MONOTONIC time of every buffer
swap, which is the same clock as Python's time.monotonic_ns(). A swap ends a frame, so "frames begun in a
second" is counted on swaps; each frame's drawing takes about the same time, so the counts agree.
CPU time is the whole process's (every thread, the ended ones too), from /proc/PID/stat in clock ticks.
"""

import argparse
import os
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "window"))
sys.dont_write_bytecode = True  # nothing of a run is left in the tree
import harness  # noqa: E402  (the display, the stand-in, the program, screenshots and the window's layout)

SECOND = 1_000_000_000
MS = 1_000_000
TICK = os.sysconf("SC_CLK_TCK")

IDLESECONDS = 5.0
QUIET = 1.0  # seconds without a frame that count as the window having gone idle
MARGIN = SECOND // 4  # left out at each end of a run whose average frame rate is taken
EXAMPLESOURCE = "/usr/share/doc/libimgui-dev/examples/example_glfw_opengl3/main.cpp"
EXAMPLEPATTERN = r"^Dear ImGui GLFW\+OpenGL3 example$"  # its title, as xdotool's regular expression

# Delays the program's pacing rests on, in ms per character; an answer's characters share ANSWERSPAN.
ECHODELAY = 40
CLEARDELAY = 20
ANSWERSPAN = 250
TOLERANCE = 5.0  # per cent

# The pacing run: an echo of 20 characters, then answers that each come 0.3 s after their request, so the
# frames of one answer stand apart from the next one's.
ECHOTEXT = "abcdefghij klmnopqrs"
ANSWERS = [("abcde", 6), ("abcdefghij", 6), ("END", 1)]
ANSWERWAIT = 0.3
GAP = 150 * MS  # longer than any pause between two characters of one answer (83 ms) and shorter than ANSWERWAIT

# The long-answer run: after the echo and a wait, one answer typed without pauses, a dozen at 1 ms a character
# (more redraw requests than frames), then a few ordinary words.
LONGANSWERS = [{"body": "x" * 300, "delay": ANSWERWAIT}] + ["y" * 250] * 12 + ["the", "river", "carried", "END"]

# The atlas run: new CJK characters, PERANSWER to an answer at 2 ms a character (a few to a frame), until
# GLYPHS are recorded; on the way, at each count of REBUILDAT, REBUILDS answers of one new character each,
# REBUILDWAIT apart so that each is one frame of its own, against as many answers of one recorded character.
GLYPHS = 3600
PERANSWER = 40
REBUILDAT = (200, 1000, 3000)
REBUILDS = 29
REBUILDWAIT = 0.3
FIRSTCJK = 0x4E00
RSSTARGET = 250  # MiB after the GLYPHS

# The long-output run: answers of 200 KB of words, typed without pauses (one 250 ms span over 200,000 bytes
# rounds each pause down to 0). Those that start a measured stretch, and the ones after them, come
# LONGWAIT after their request, so that each measured answer's frames stand alone.
LONGWORDS = "softly the river carried every fallen leaf past our window toward distant hills where".split()
LONGANSWERBYTES = 200_000
LONGWAIT = 5.0
LONGGAP = 3 * SECOND  # longer than any frame of the unchanged program at 6 MB on a busy machine
# Answers typed while the output holds about 0, 1, 2 and 5 MB; one is typed in a few frames, so each
# figure pools three.
MEASURED = [(1, 2, 3), (6, 7, 8), (11, 12, 13), (26, 27, 28)]
KEYANSWER = 29  # its typing starts as the key presses do
# Long words, so that few blanks are escaped: the request after it names it and the two answers before
# it, under libcurl's 1 MB. It is typed within a second or two, so the later presses may find it typed.
KEYANSWERBYTES = 400_000
KEYWORDS = "incomprehensibilities counterrevolutionaries".split()
KEYPRESSES = 5
KEYHOLD = 0.08
KEYGAP = 0.12
FRAMETARGET = 1.5  # the median frame at 5 MB against the one at about 0
BODYBYTES = 10_000_000  # the update window's version body, in lines of about 100 bytes
BODYSECONDS = 3.0
LONGLIMIT = 3600  # seconds: typing 6 MB with frames that grow with the output takes a quarter of an hour


class Failure(Exception):
    """The benchmark cannot go on; the message says why."""


class Rig:
    """Stands for the test case the harness registers its clean-ups on: processes (started in sessions of
    their own, killed too should this script die) and temporary folders, all ended and removed at close."""

    def __init__(self):
        self.cleanups = []
        self.folder = harness.tempdir(self, "vorbix-bench-")

    def addCleanup(self, function, *args):  # noqa: N802  (unittest's name)
        self.cleanups.append((function, args))

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def close(self):
        while self.cleanups:
            function, args = self.cleanups.pop()
            function(*args)


class Watched(harness.Program):
    """A program started by the harness under the frame log, with its CPU time, memory and frames."""

    def __init__(self, rig, display, binary, framelog, name):
        self.log = rig.path(name + ".frames")
        # The frame log appends: a second program of the same name starts from an empty one.
        if os.path.exists(self.log):
            os.remove(self.log)
        environment = {"LD_PRELOAD": framelog, "FRAMELOG_FILE": self.log}
        self.spawned = time.monotonic_ns()
        super().__init__(rig, display, binary=binary, env=environment)

    def frames(self):
        return harness.framelog(self.log)

    def cpu(self):
        """User plus system CPU seconds of the whole process so far."""
        with open("/proc/%d/stat" % self.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK

    def memory(self, field):
        """A field of /proc/PID/status in KiB: VmHWM the peak resident, VmRSS what is resident now."""
        with open("/proc/%d/status" % self.pid) as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        raise Failure("no %s in /proc/%d/status" % (field, self.pid))

    def peakrss(self):
        return self.memory("VmHWM")

    def mainthreadcpu(self):
        """CPU seconds of the main thread alone, in nanoseconds' steps: the atlas is built there."""
        with open("/proc/%d/task/%d/schedstat" % (self.pid, self.pid)) as stat:
            return int(stat.read().split()[0]) / SECOND

    def waitwindow(self, pattern, timeout=20):
        """Polls for the mapped window; gives its id and the monotonic ns when it was first seen."""
        deadline = time.monotonic() + timeout
        while True:
            self.alive()
            ids = self.display.find(pattern)
            if ids:
                self.id = ids[0]
                return ids[0], time.monotonic_ns()
            if time.monotonic() > deadline:
                raise Failure("no window matching %r within %d s" % (pattern, timeout))
            time.sleep(0.005)

    def settle(self, quiet=QUIET, timeout=30):
        """Waits until no frame has come for quiet seconds, counted from the call at the earliest (frames that
        an action just before the call causes may still be on their way); gives the frames."""
        called = time.monotonic_ns()
        deadline = time.monotonic() + timeout
        while True:
            self.alive()
            frames = self.frames()
            if frames and time.monotonic_ns() - max(frames[-1], called) > quiet * SECOND:
                return frames
            if time.monotonic() > deadline:
                raise Failure("the window did not go idle within %d s" % timeout)
            time.sleep(0.05)

    def idle(self, seconds=IDLESECONDS):
        """CPU seconds and frames over the next seconds."""
        before, count = self.cpu(), len(self.frames())
        time.sleep(seconds)
        return self.cpu() - before, len(self.frames()) - count


def slidingmax(frames, window=SECOND):
    """The most frames in any window of this length (the fullest one starts at a frame)."""
    best, j = 0, 0
    for i, start in enumerate(frames):
        while j < len(frames) and frames[j] < start + window:
            j += 1
        best = max(best, j - i)
    return best


def within(frames, begin, end):
    return sum(1 for f in frames if begin <= f < end)


def clusters(frames, gap=GAP):
    """Frames split where two of them lie more than gap apart."""
    groups = []
    for f in frames:
        if groups and f - groups[-1][-1] <= gap:
            groups[-1].append(f)
        else:
            groups.append([f])
    return groups


class Vorbix(Watched):
    """The program, and the moves of a user on its window timed by its frames."""

    def __init__(self, rig, display, program, framelog):
        super().__init__(rig, display, program, framelog, "vorbix")

    def layout(self):
        return harness.Layout(self.screenshot())

    def moveto(self, point):
        super().moveto(*point)

    def click(self, point, timeout=5):
        """Moves there, lets the window go idle, presses, lets it go idle again and releases. Gives the time of
        the first frame after the release: the one that ran the click handler."""
        self.moveto(point)
        self.settle(0.3)
        self.display.x("xdotool", "mousedown", "1")
        self.settle(0.3)
        released = time.monotonic_ns()
        self.display.x("xdotool", "mouseup", "1")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            later = [f for f in self.frames() if f > released]
            if later:
                return later[0]
            time.sleep(0.01)
        raise Failure("no frame after the click")


def buildexample(rig):
    """Dear ImGui's GLFW + OpenGL 3 example, from the Debian package's source."""
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "imgui", "glfw3"], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=30)
    if flags.returncode != 0:
        raise Failure("pkg-config: " + flags.stderr.decode().strip())
    binary = rig.path("example_glfw_opengl3")
    # The back ends' headers sit in a folder of their own; their code is in libimgui.a.
    command = ["g++", "-O2", "-o", binary, EXAMPLESOURCE, "-I/usr/include/imgui/backends"] + \
        flags.stdout.decode().split() + ["-lGL"]
    built = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    if built.returncode != 0:
        raise Failure("building the example failed:\n" + built.stdout.decode(errors="replace"))
    return binary


def movepath(x, y, w, h, seconds, step=0.004):
    """xdotool arguments that move the pointer to and fro across the client area for about seconds."""
    args = []
    for i in range(int(seconds / step)):
        # A zig-zag over the whole client area, buttons included.
        fx, fy = (i * 7) % (2 * (w - 20)), (i * 3) % (2 * (h - 20))
        fx = fx if fx < w - 20 else 2 * (w - 20) - fx
        fy = fy if fy < h - 20 else 2 * (h - 20) - fy
        args += ["mousemove", str(x + 10 + fx), str(y + 10 + fy), "sleep", str(step)]
    return args


def startup(program, pattern):
    """Waits for the window and the end of the start-up frames; gives the window id and the figures."""
    window, shown = program.waitwindow(pattern)
    frames = program.settle()
    return window, {"mapped": (shown - program.spawned) / MS, "firstframe": (frames[0] - program.spawned) / MS,
                    "startframes": len(frames)}


def measurevorbix(rig, display, service, args, framelog, figures):
    """Drives the program through every measurement of idle cost, pacing and typing; fills figures."""
    xkeytap = os.path.join(args.tools, "xkeytap")
    wmclose = os.path.join(args.tools, "wmclose")

    program = Vorbix(rig, display, args.program, framelog)
    program.id, started = startup(program, "^%s$" % harness.TITLE)
    figures.update(started)
    _, _, w, h = program.geometry()
    if (w, h) != (410, 190) or "/software/version/vorbix" not in service.paths("/"):
        raise Failure("the program opened a %dx%d window, not the autocomplete window: is it built with its service "
                      "origin at http://127.0.0.1:%d?" % (w, h, args.port))
    figures["startrss"] = program.peakrss()

    # Idle: nothing changes and the pointer is outside the window.
    figures["idlecpu"], figures["idleframes"] = program.idle()

    # One key tap, press and release in one flush.
    tapped = time.monotonic_ns()
    display.x(xkeytap, "a")
    figures["tapframes"] = [f for f in program.settle() if f > tapped]

    # The pointer moving over the window without pause.
    x, y, w, h = program.geometry()
    begin = time.monotonic_ns()
    display.x("xdotool", *movepath(x, y, w, h, 5.0), timeout=60)
    end = time.monotonic_ns()
    display.x("xdotool", "mousemove", "--sync", "0", "0")
    figures["moving"] = [f for f in program.settle() if begin <= f <= end]
    if len(figures["moving"]) < 2:
        raise Failure("the moving pointer drew %d frames" % len(figures["moving"]))

    # Pacing: type into the field, then a model whose answers each come ANSWERWAIT after their request.
    layout = program.layout()
    program.click(harness.centre(layout.field))
    program.settle(0.3)
    program.type(ECHOTEXT)
    script = [word for word, times in ANSWERS for _ in range(times)]
    service.call("/models", {"scripts": {"oru": script}, "delay": ANSWERWAIT})
    handled = program.click(harness.centre(layout.buttons["oru"]))
    program.settle(timeout=60)
    asked = len(service.paths("/ai/"))
    if asked != len(script):
        raise Failure("the pacing run asked %d times, not %d" % (asked, len(script)))
    groups = clusters([f for f in program.frames() if f >= handled])
    if len(groups) != 1 + len(script):
        raise Failure("the pacing run's frames fall into %d groups, not %d" % (len(groups), 1 + len(script)))
    # The click's frame starts the task, whose first character follows at once; a group's last frame shows
    # its last character.
    pacing = figures["pacing"] = []
    pacing.append(("echo", len(ECHOTEXT), ECHODELAY, (groups[0][-1] - handled) / MS / (len(ECHOTEXT) - 1)))
    position = 1
    for word, times in ANSWERS:
        answered = groups[position:position + times]
        position += times
        delay = ANSWERSPAN // len(word.encode())
        span = sum(g[-1] - g[0] for g in answered) / MS
        pacing.append(("answer of %d bytes" % len(word.encode()), times * len(word), delay,
                       span / (times * (len(word) - 1))))

    # Clear of everything the pacing run typed.
    output = ECHOTEXT + "".join(" " + word for word in script)
    handled = program.click(harness.centre(layout.buttons["Clear"]))
    last = program.settle(timeout=60)[-1]
    pacing.append(("Clear", len(output), CLEARDELAY, (last - handled) / MS / (len(output) - 1)))

    # The long answers; the CPU count starts while the first one is awaited, after the echo.
    service.call("/models", {"scripts": {"oru": LONGANSWERS}})
    handled = program.click(harness.centre(layout.buttons["oru"]))
    awaited = handled + (len(ECHOTEXT) * ECHODELAY * MS + ANSWERWAIT * SECOND // 2)
    time.sleep(max(0, (awaited - time.monotonic_ns()) / SECOND))
    cpubefore, cpufrom = program.cpu(), time.monotonic_ns()
    frames = program.settle(timeout=60)
    cpuused = program.cpu() - cpubefore
    asked = len(service.paths("/ai/")) - len(script)
    if asked != len(LONGANSWERS):
        raise Failure("the long-answer run asked %d times, not %d" % (asked, len(LONGANSWERS)))
    groups = clusters([f for f in frames if f >= handled])
    if len(groups) != 2 or groups[1][0] < cpufrom:
        raise Failure("the long-answer run's frames fall into %d groups, not the echo and the answers" % len(groups))
    figures["typing"] = groups[1]
    # The CPU span holds every frame of the typing and ends QUIET or more after the last one.
    figures["typingcpu"] = cpuused
    figures["typingshare"] = cpuused * SECOND / (frames[-1] - cpufrom)
    figures["endrss"] = program.peakrss()

    asked = time.monotonic_ns()
    display.x(wmclose, str(program.id))
    try:
        figures["exitstatus"] = program.proc.wait(10)
    except subprocess.TimeoutExpired:
        raise Failure("the program still runs 10 s after the close request") from None
    figures["exittime"] = (time.monotonic_ns() - asked) / MS
    service.call("/reset", {})


def measureglyphs(rig, args, framelog, figures):
    """The atlas run, on a display, a stand-in and a program of its own, all ended after it."""
    display = harness.Display(rig)
    display.pointer(0, 0)
    service = harness.Service(rig, port=args.port)
    program = Vorbix(rig, display, args.program, framelog)
    program.id, _ = startup(program, "^%s$" % harness.TITLE)
    layout = program.layout()
    program.click(harness.centre(layout.field))
    program.settle(0.3)
    program.type("hello")
    program.settle()
    figures["glyphstartrss"] = program.memory("VmRSS")

    def ask(answers, delay=0.0):
        """One task per 29 answers, each task ended by END; gives the main thread's CPU seconds of them all."""
        used = 0.0
        for first in range(0, len(answers), 29):
            service.call("/models", {"scripts": {"oru": answers[first:first + 29] + ["END"]}, "delay": delay})
            before = program.mainthreadcpu()
            program.click(harness.centre(layout.buttons["oru"]))
            program.settle(timeout=120)
            used += program.mainthreadcpu() - before
        return used

    recorded = 0

    def new(count):
        nonlocal recorded
        text = "".join(chr(FIRSTCJK + recorded + i) for i in range(count))
        recorded += count
        return text

    figures["rebuilds"] = []
    for target in REBUILDAT + (GLYPHS,):
        answers = []
        while recorded < target:
            answers.append(new(min(PERANSWER, target - recorded)))
        ask(answers)
        if target == GLYPHS:
            break
        same = ask(["a"] * REBUILDS, REBUILDWAIT)
        rebuilding = ask([new(1) for _ in range(REBUILDS)], REBUILDWAIT)
        figures["rebuilds"].append((target, (rebuilding - same) * 1000 / REBUILDS))
    figures["glyphendrss"] = program.memory("VmRSS")
    figures["glyphs"] = recorded
    display.x(os.path.join(args.tools, "wmclose"), str(program.id))
    program.wait(10)
    service.stop()
    harness.killgroup(display.proc)


def measureexample(rig, display, framelog, figures):
    example = Watched(rig, display, buildexample(rig), framelog, "example")
    _, shown = example.waitwindow(EXAMPLEPATTERN)
    # It never goes idle: it draws as fast as it can from its first frame on.
    time.sleep(1.0)
    frames = example.frames()
    if not frames:
        raise Failure("the example drew no frame in its first second: %s" % example.stderr())
    figures["mapped"] = (shown - example.spawned) / MS
    figures["firstframe"] = (frames[0] - example.spawned) / MS
    figures["idlecpu"], figures["idleframes"] = example.idle()
    example.alive()
    figures["endrss"] = example.peakrss()
    harness.killgroup(example.proc)


def words(size, vocabulary=LONGWORDS):
    """Blank-separated words of about size bytes, ending without a blank."""
    text, i = [], 0
    length = 0
    while length < size:
        word = vocabulary[i % len(vocabulary)]
        text.append(word)
        length += len(word) + 1
        i += 1
    return " ".join(text)[:size].rstrip()


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def stretch(groups, samples):
    """Frame times (ms, swap to swap) and CPU ms per frame over clusters of frames, the CPU from the samples
    (monotonic ns, CPU seconds) taken around each."""
    times, cpu, count = [], 0.0, 0
    for frames in groups:
        begin, end = frames[0], frames[-1]
        before = max((s for s in samples if s[0] <= begin), default=samples[0])
        after = min((s for s in samples if s[0] >= end), default=samples[-1])
        times += [(b - a) / MS for a, b in zip(frames, frames[1:])]
        cpu += after[1] - before[1]
        count += len(frames)
    return {"frames": count, "median": percentile(times, 0.5), "p95": percentile(times, 0.95),
            "cpu": cpu * 1000 / count}


def answer(index, text):
    measured = [i for level in MEASURED for i in level]
    waited = index in measured or index - 1 in measured or index in (KEYANSWER, KEYANSWER + 1)
    return {"body": text, "delay": LONGWAIT} if waited else text


def measurelong(rig, display, service, args, framelog, figures):
    """Frame cost as the output grows to 6 MB, key presses held while it grows, then the update window
    with a long version body."""
    display.pointer(0, 0)  # off the window, where the runs before may have left it: a hovered button looks apart
    program = Vorbix(rig, display, args.program, framelog)
    program.id, _ = startup(program, "^%s$" % harness.TITLE)
    layout = program.layout()
    program.click(harness.centre(layout.field))
    program.settle(0.3)
    program.type(ECHOTEXT)
    body = words(LONGANSWERBYTES)
    script = [answer(i, words(KEYANSWERBYTES, KEYWORDS) if i == KEYANSWER else body) for i in range(1, KEYANSWER + 1)]
    script.append(answer(KEYANSWER + 1, "END"))
    service.call("/models", {"scripts": {"oru": script}})
    handled = program.click(harness.centre(layout.buttons["oru"]))

    # The frames fall into clusters: the echo's, then one from each waited-for answer to the next.
    waited = [i for i in range(1, len(script) + 1) if isinstance(script[i - 1], dict)]
    expected = 1 + len(waited)
    keycluster = 1 + waited.index(KEYANSWER)
    samples, pressed = [], False
    deadline = time.monotonic() + LONGLIMIT
    while True:
        program.alive()
        samples.append((time.monotonic_ns(), program.cpu()))
        frames = [f for f in program.frames() if f >= handled]
        groups = clusters(frames, LONGGAP)
        idle = frames and time.monotonic_ns() - frames[-1] > 2 * LONGWAIT * SECOND
        # The key presses, the click and the last answer may run together: from the key answer on,
        # only the end counts.
        if len(groups) > keycluster and idle:
            break
        quiet = frames and time.monotonic_ns() - frames[-1] > LONGGAP + SECOND // 4
        if not pressed and len(groups) == keycluster and quiet:
            pressed = True
            # The key answer comes LONGWAIT after the last measured one was typed: the field takes the
            # keys from its first character on, Backspace held KEYHOLD each time.
            typing = frames[-1] + int(LONGWAIT * SECOND)
            program.moveto(harness.centre(layout.field))
            display.x("xdotool", "mousedown", "1")
            time.sleep(0.2)
            display.x("xdotool", "mouseup", "1")
            time.sleep(max(0, (typing - time.monotonic_ns()) / SECOND + 0.1))
            for _ in range(KEYPRESSES):
                display.x("xdotool", "keydown", "BackSpace")
                time.sleep(KEYHOLD)
                display.x("xdotool", "keyup", "BackSpace")
                time.sleep(KEYGAP)
            # A click beside the field ends the editing, and with it the caret's frames.
            program.moveto((layout.field[0] + 2, layout.field[1] // 2))
            display.x("xdotool", "mousedown", "1")
            time.sleep(0.2)
            display.x("xdotool", "mouseup", "1")
        if time.monotonic() > deadline:
            raise Failure("the long-output run did not end within %d s" % LONGLIMIT)
        time.sleep(0.02)
    if len(groups) < keycluster + 1 or len(groups) > expected:
        raise Failure("the long-output run's frames fall into %d groups, not %d" % (len(groups), expected))
    asked = len(service.paths("/ai/"))
    if asked != len(script):
        raise Failure("the long-output run asked %d times, not %d" % (asked, len(script)))
    figures["long"] = []
    for level in MEASURED:
        output = len(ECHOTEXT) + (level[0] - 1) * (len(body) + 1)
        figures["long"].append((output, stretch([groups[1 + waited.index(i)] for i in level], samples)))

    # What the field holds now, from the request that the next task makes of it.
    service.call("/reset", {})
    service.call("/models", {"scripts": {"oru": ["END"]}})
    program.click(harness.centre(layout.buttons["oru"]))
    program.settle()
    paths = service.paths("/ai/oru/")
    if not paths:
        raise Failure("no request after the key presses")
    typed = ECHOTEXT.split()[-1]
    removed = len(typed) - len(paths[-1].rsplit("_", 1)[-1])
    figures["keyslost"] = KEYPRESSES - removed
    harness.killgroup(program.proc)

    # The update window with a long version body, the pointer moving over it.
    line = words(99) + "\n"
    service.call("/version", {"body": line * (BODYBYTES // len(line))})
    update = Vorbix(rig, display, args.program, framelog)
    update.id, _ = startup(update, "^%s$" % harness.TITLE)
    x, y, w, h = update.geometry()
    begin = time.monotonic_ns()
    samples = [(begin, update.cpu())]
    display.x("xdotool", *movepath(x, y, w, h, BODYSECONDS), timeout=60)
    display.x("xdotool", "mousemove", "0", "0")
    frames = [f for f in update.settle(timeout=120) if f >= begin]
    samples.append((time.monotonic_ns(), update.cpu()))
    if len(frames) < 2:
        raise Failure("the update window drew %d frames under the moving pointer" % len(frames))
    figures["body"] = stretch([frames], samples)
    harness.killgroup(update.proc)
    service.call("/reset", {})


def verdict(ok):
    return "ok" if ok else "MISS"


def table(header, rows):
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]
    def line(r):
        return "  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip()
    print(line(header))
    print("  ".join("-" * w for w in widths))
    for r in rows:
        print(line(r))


def tabulate(mine, example):
    """The figures, the program beside the example where both have one."""
    def theirs(key, form):
        return form % example[key] if key in example else "-"
    rows = [
        ("start-up: spawn to window mapped (polled)", "%.0f ms" % mine["mapped"], "", "", theirs("mapped", "%.0f ms")),
        ("start-up: spawn to first frame", "%.0f ms" % mine["firstframe"], "", "", theirs("firstframe", "%.0f ms")),
        ("start-up: frames before the first sleep", str(mine["startframes"]), "3", verdict(mine["startframes"] == 3),
         ""),
        ("idle %g s: CPU seconds" % IDLESECONDS, "%.2f" % mine["idlecpu"], "<= 0.05", verdict(mine["idlecpu"] <= 0.05),
         theirs("idlecpu", "%.2f")),
        ("idle %g s: frames" % IDLESECONDS, str(mine["idleframes"]), "0", verdict(mine["idleframes"] == 0),
         theirs("idleframes", "%d")),
    ]
    tap = mine["tapframes"]
    rows.append(("one key tap: frames (ms after the first)",
                 "%d (%s)" % (len(tap), ", ".join("%.0f" % ((f - tap[0]) / MS) for f in tap)), "3",
                 verdict(len(tap) == 3), ""))
    for name, frames in (("pointer moving", mine["moving"]), ("long answers typed", mine["typing"])):
        # 60 ticks, and the tick held while a frame ran.
        peak = slidingmax(frames)
        rows.append(("%s: most frames in a sliding second" % name, str(peak), "<= 61", verdict(peak <= 61), ""))
        # Over the inner seconds, so that neither edge weighs; there too the held tick allows one frame more.
        begin, end = frames[0] + MARGIN, frames[-1] - MARGIN
        count, seconds = within(frames, begin, end), (end - begin) / SECOND
        rows.append(("%s: frames a second over %.1f s" % (name, seconds), "%.1f (%d frames)" % (count / seconds, count),
                     "<= 60", verdict(count <= 60 * seconds + 1), ""))
    rows.append(("long answers typed: CPU seconds (share of one core)",
                 "%.2f (%.0f %%)" % (mine["typingcpu"], 100 * mine["typingshare"]), "", "", ""))
    rows.append(("peak RSS (VmHWM) after start-up", "%.1f MiB" % (mine["startrss"] / 1024), "", "", ""))
    rows.append(("peak RSS (VmHWM) before closing", "%.1f MiB" % (mine["endrss"] / 1024), "", "",
                 "%.1f MiB" % (example["endrss"] / 1024) if "endrss" in example else "-"))
    rows.append(("close request: exit status (time to exit)", "%d (%.0f ms)" % (mine["exitstatus"], mine["exittime"]),
                 "0", verdict(mine["exitstatus"] == 0), ""))
    table(("figure", "Vorbix", "target", "", "ImGui example"), rows)
    print()
    pacing = []
    for what, chars, target, measured in mine["pacing"]:
        deviation = (measured - target) * 100.0 / target
        pacing.append((what, str(chars), str(target), "%.2f" % measured, "%+.1f %%" % deviation,
                       verdict(abs(deviation) <= TOLERANCE)))
    table(("pacing", "characters", "target ms/char", "measured ms/char", "deviation", "within %g %%" % TOLERANCE),
          pacing)
    print()
    rows = [("resident (VmRSS) after start-up", "%.1f MiB" % (mine["glyphstartrss"] / 1024), "", ""),
            ("resident after %d new CJK characters, %d an answer" % (mine["glyphs"], PERANSWER),
             "%.1f MiB" % (mine["glyphendrss"] / 1024), "<= %d MiB" % RSSTARGET,
             verdict(mine["glyphendrss"] / 1024 <= RSSTARGET))]
    for count, ms in mine["rebuilds"]:
        rows.append(("one rebuild at %d recorded CJK: main thread's CPU ms (of %d)" % (count, REBUILDS), "%.1f" % ms,
                     "", ""))
    table(("font atlas", "Vorbix", "target", ""), rows)


def tabulatelong(figures):
    rows = []
    for output, cost in figures["long"]:
        rows.append(("answers of %d KB typed, output from %.1f MB" % (LONGANSWERBYTES // 1000, output / 1e6),
                     str(cost["frames"]), "%.1f" % cost["median"], "%.1f" % cost["p95"], "%.1f" % cost["cpu"]))
    body = figures["body"]
    rows.append(("update window, %d MB body, pointer moving" % (BODYBYTES // 1_000_000), str(body["frames"]),
                 "%.1f" % body["median"], "%.1f" % body["p95"], "%.1f" % body["cpu"]))
    table(("long text", "frames", "median ms", "95th pct ms", "CPU ms/frame"), rows)
    print()
    empty, full = figures["long"][0][1]["median"], figures["long"][-1][1]["median"]
    lost = figures["keyslost"]
    table(("long-text figure", "measured", "target", ""), [
        ("median frame at %.0f MB / at about 0" % (figures["long"][-1][0] / 1e6), "%.2f" % (full / empty),
         "<= %g" % FRAMETARGET, verdict(full <= FRAMETARGET * empty)),
        ("Backspace held %d ms, %d presses from the last answer's start: lost" % (KEYHOLD * 1000, KEYPRESSES),
         str(lost), "0", verdict(lost == 0)),
    ])


def main():
    parser = argparse.ArgumentParser(description="Figures of the real Vorbix program under Xvfb.")
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "test", "vorbix"),
                        help="the program, built with its service origin at http://127.0.0.1:PORT")
    parser.add_argument("--port", type=int, default=47811, help="the port of the program's service origin")
    parser.add_argument("--tools", help="folder of xkeytap, wmclose and libframelog.so (default: the program's)")
    parser.add_argument("--case", choices=("all", "window", "long"), default="all",
                        help="window: idle cost, pacing and typing; long: frame cost with long texts; all: both")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    args.tools = os.path.abspath(args.tools or os.path.dirname(args.program))
    framelog = os.path.join(args.tools, "libframelog.so")
    for path in (args.program, os.path.join(args.tools, "xkeytap"), os.path.join(args.tools, "wmclose"), framelog):
        if not os.path.isfile(path):
            print("bench: %s is missing: build it first (cmake --preset test && cmake --build --preset test)" % path,
                  file=sys.stderr)
            return 2
    # SIGTERM ends the run through the same clean-up as an error.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    mine, example, long = {}, {}, {}
    rig = Rig()
    try:
        if args.case in ("all", "window"):
            # On a display and a stand-in of its own, both ended before the others start.
            measureglyphs(rig, args, framelog, mine)
        display = harness.Display(rig)
        display.pointer(0, 0)
        service = harness.Service(rig, port=args.port)
        if args.case in ("all", "window"):
            measurevorbix(rig, display, service, args, framelog, mine)
            measureexample(rig, display, framelog, example)
        if args.case in ("all", "long"):
            measurelong(rig, display, service, args, framelog, long)
    except (Failure, RuntimeError, AssertionError, subprocess.TimeoutExpired, OSError) as failure:
        print("bench: %s" % failure, file=sys.stderr)
        return 1
    finally:
        rig.close()
    print("Vorbix %s under Xvfb, Mesa llvmpipe; load average %.1f at the end\n" % (args.program, os.getloadavg()[0]))
    if mine:
        tabulate(mine, example)
    if long:
        if mine:
            print()
        tabulatelong(long)
    return 0


if __name__ == "__main__":
    sys.exit(main())
