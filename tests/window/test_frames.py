# When the real program draws, counted from outside with the framelog preload: nothing while idle,
# three frames for one key tap, and a blinking caret's frames at its own pace while the field is edited.
import os
import time
import unittest

import harness

SECOND = 1e9


class Frames(unittest.TestCase):
    def setUp(self):
        self.display = harness.Display(self)
        harness.Service(self)
        self.log = os.path.join(harness.tempdir(self, "vorbix-frames-"), "frames")
        self.program = harness.Program(self, self.display,
                                       env={"LD_PRELOAD": harness.tool("FRAMELOG"), "FRAMELOG_FILE": self.log})
        self.program.window()
        self.shot = self.program.drawn()
        self.settle()

    def frames(self):
        return harness.framelog(self.log)

    def settle(self, quiet=1.0, timeout=10):
        """Waits until no frame has come for quiet seconds; gives the frames so far."""
        def still():
            frames = self.frames()
            return frames if frames and time.monotonic_ns() - frames[-1] > quiet * SECOND else None
        return harness.waitfor(still, timeout, interval=0.1, what="the window to go idle")

    def test_idle_window_draws_nothing(self):
        before = self.frames()
        self.assertGreaterEqual(len(before), 3)
        time.sleep(3.0)
        self.assertEqual(self.frames(), before)

    def test_one_key_tap_draws_three_frames(self):
        before = len(self.frames())
        tapped = time.monotonic_ns()
        self.display.x(harness.tool("XKEYTAP"), "a")
        # Quiet for a second counted from the tap, not from the frames before it.
        time.sleep(1.0)
        new = self.settle()[before:]
        self.assertEqual(len(new), 3, [f - tapped for f in new])
        # The three come at the pace of the clock, right after the tap.
        self.assertLess(new[-1] - tapped, 1.0 * SECOND)

    def test_caret_blink_draws_at_its_own_pace(self):
        layout = harness.Layout(self.shot)
        self.program.click(*harness.centre(layout.field))
        # Past the input's three frames and the caret's first long shown phase.
        time.sleep(1.5)
        begin = time.monotonic_ns()
        time.sleep(4.0)
        end = time.monotonic_ns()
        frames = [f for f in self.frames() if begin <= f <= end]
        self.assertGreaterEqual(len(frames), 4, "the caret's blink must keep drawing")
        gaps = [(b - a) / SECOND for a, b in zip(frames, frames[1:])]
        self.assertGreaterEqual(min(gaps), 0.3, gaps)
        self.assertLessEqual(max(gaps), 1.3, gaps)
        self.assertTrue(0.45 <= sum(gaps) / len(gaps) <= 0.9, gaps)

    def test_new_client_size_is_drawn_at_once(self):
        before = len(self.frames())
        self.display.x("xdotool", "windowsize", str(self.program.id), "500", "250")
        time.sleep(1.0)
        new = self.settle()[before:]
        # The size-change frame, then the frame that handles the event and the two after it.
        self.assertEqual(len(new), 4, new)
        shot = self.program.screenshot()
        self.assertEqual((shot.width, shot.height), (500, 250))
        # The single layout covers the new client area to its far corner.
        self.assertTrue(harness.near(shot.pixel(495, 245), harness.WINDOWBG, 2), shot.pixel(495, 245))


if __name__ == "__main__":
    unittest.main()
