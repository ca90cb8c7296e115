# The update window: its size, the download button handing exactly the page's address to a fake
# xdg-open once per click and none of the program's descriptors, a press released elsewhere, and a
# long body scrolled with the wheel.
import os
import time
import unittest

import harness

# Records its parent, the time, the descriptors above 2 it was given ("-": none) and its arguments,
# then stays a while like a browser being started.
FAKEOPENER = """#!/bin/sh
{
  printf '%%s %%s ' "$PPID" "$(date +%%s.%%N)"
  python3 -c 'import os; print(",".join(str(fd) for fd in range(3, 1024) if os.path.exists("/proc/self/fd/%%d" %% fd)) or "-", end="")'
  printf ' %%s' "$#"
  for a in "$@"; do printf ' <%%s>' "$a"; done
  printf '\\n'
} >> '%s'
sleep %s
"""


class Update(unittest.TestCase):
    def start(self, body, linger=0):
        self.display = harness.Display(self)
        service = harness.Service(self)
        service.version(body)
        folder = harness.tempdir(self, "vorbix-opener-")
        self.record = os.path.join(folder, "opened")
        opener = os.path.join(folder, "xdg-open")
        with open(opener, "w") as script:
            script.write(FAKEOPENER % (self.record, linger))
        os.chmod(opener, 0o755)
        path = folder + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")
        self.program = harness.Program(self, self.display, path=path)
        self.program.window()
        self.display.pointer(0, 0)
        shot = self.program.drawn()
        boxes = harness.buttons(shot)
        self.assertEqual(len(boxes), 1, "one button in the update window")
        self.button = boxes[0]
        return shot

    def records(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as lines:
            return [line.split() for line in lines]

    def centre(self):
        x0, y0, x1, y1 = self.button
        return (x0 + x1) // 2, (y0 + y1) // 2

    def test_each_click_opens_the_download_page_once(self):
        shot = self.start("2.3", linger=3)
        self.assertEqual((shot.width, shot.height), (270, 110))
        self.program.click(*self.centre())
        harness.waitfor(lambda: len(self.records()) == 1, 10, what="the first open request")
        time.sleep(0.3)
        self.display.x("xdotool", "click", "1")
        harness.waitfor(lambda: len(self.records()) == 2, 10, what="the second open request")
        time.sleep(0.5)
        records = self.records()
        self.assertEqual(len(records), 2)
        address = harness.origin("SITE_ORIGIN")[0] + "/software/vorbix"
        for parent, _, descriptors, count, *arguments in records:
            self.assertEqual((count, arguments), ("1", ["<%s>" % address]))
            # Nothing of the program beyond the standard streams: no socket of its HTTPS client.
            self.assertEqual(descriptors, "-")
            # Started by the program itself from an argument vector, not through a shell.
            self.assertEqual(int(parent), self.program.pid)
        # The frame does not wait for the opener, which lingers for 3 s after each record.
        self.assertLess(float(records[1][1]) - float(records[0][1]), 2.0)
        self.program.alive()
        # Once the openers have ended, none is left behind as a zombie.
        harness.waitfor(lambda: not self.zombies(), 10, what="the openers to be reaped")

    def zombies(self):
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == self.program.pid and fields[0] == "Z":
                found.append(int(entry))
        return found

    def test_press_released_outside_opens_nothing(self):
        self.start("2.3")
        self.program.moveto(*self.centre())
        self.display.x("xdotool", "mousedown", "1")
        time.sleep(0.2)
        self.program.moveto(5, 5)
        time.sleep(0.2)
        self.display.x("xdotool", "mouseup", "1")
        time.sleep(1.0)
        self.assertEqual(self.records(), [])
        # The same button, clicked fully, does open: the press above did reach it.
        self.program.click(*self.centre())
        harness.waitfor(lambda: len(self.records()) == 1, 10, what="the open request of a full click")

    def test_long_body_shows_without_scroll_bar_and_scrolls(self):
        lines = "".join("<p>%d</p>\n" % i for i in range(40))
        body = "<!DOCTYPE html>\n<html>\n<body>\n" + lines + "</body>\n</html>\n"
        self.display = harness.Display(self)
        service = harness.Service(self)
        service.version(body)
        program = harness.Program(self, self.display)
        program.window()
        x, y, w, h = program.geometry()
        self.assertEqual((w, h), (270, 110))
        program.moveto(w // 2, h // 2)
        time.sleep(0.3)
        before = program.drawn()
        # The body's short lines leave the right edge to the background: no scroll bar is drawn there.
        strip = before.region((w - 18, 50, w - 2, h - 2))
        self.assertTrue(all(harness.near(p, harness.WINDOWBG, 2) for p in strip))
        for _ in range(3):
            self.display.x("xdotool", "click", "5")
        scrolled = harness.waitfor(lambda: (lambda s: s if s.data != before.data else None)(program.screenshot()),
                                   10, interval=0.1, what="the wheel to scroll the content")
        self.assertTrue(all(harness.near(p, harness.WINDOWBG, 2)
                            for p in scrolled.region((w - 18, 2, w - 2, h - 2))))
        for _ in range(6):
            self.display.x("xdotool", "click", "4")
        harness.waitfor(lambda: program.screenshot().data == before.data, 10, interval=0.1,
                        what="the wheel to scroll back to the top")
        program.close()
        self.assertEqual(program.wait(2), 0)


if __name__ == "__main__":
    unittest.main()
