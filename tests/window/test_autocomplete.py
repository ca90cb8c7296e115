# The autocomplete window driven like a user with xdotool against a scripted stand-in: requests,
# what the output area shows, Clear, Stop, one connection for a whole task, answers that must not
# abort it, closing mid-request.
import time
import unittest

import harness


class Autocomplete(unittest.TestCase):
    def setUp(self):
        self.display = harness.Display(self)
        self.service = harness.Service(self)

    def start(self, models):
        self.service.models(models)
        self.program = harness.Program(self, self.display)
        self.program.window()
        # The pointer away from the window, so no button shows its hover colour.
        self.display.pointer(0, 0)
        self.layout = harness.Layout(self.program.drawn())

    def press(self, name):
        self.program.click(*harness.centre(self.layout.buttons[name]))

    def enter(self, text):
        self.program.click(*harness.centre(self.layout.field))
        time.sleep(0.2)
        self.program.type(text)

    def output(self):
        return harness.ocr(self.program.screenshot(), self.layout.output)

    def outputshows(self, expected, timeout=15):
        return harness.waitfor(lambda: self.program.alive() and expected in self.output(), timeout,
                               interval=0.2, what="the output area to show %r" % expected)

    def requests(self, count, timeout=15):
        def arrived():
            paths = self.program.alive() and self.service.paths()
            return len(paths) >= count and paths
        return harness.waitfor(arrived, timeout, what="%d model requests" % count)

    def outputblank(self):
        shot = self.program.screenshot()
        return all(harness.near(p, harness.WINDOWBG, 2) for p in shot.region(self.layout.output))

    def test_hello_world_with_oru_then_clear(self):
        self.start({"scripts": {"oru": ["there", "END"]}})
        self.enter("hello world")
        self.press("oru")
        self.outputshows("hello world there END")
        self.assertEqual(self.service.paths(), ["/ai/oru/__hello_world", "/ai/oru/hello_world_there"])
        # "END" ended the task: nothing more is asked.
        time.sleep(1.0)
        self.assertEqual(len(self.service.paths()), 2)

        self.assertFalse(self.outputblank())
        self.press("Clear")
        harness.waitfor(self.outputblank, 10, interval=0.1, what="Clear to empty the output area")

    def test_lorvane_names_five_words(self):
        self.start({"scripts": {"lorvane": ["END"]}})
        self.enter("hello world")
        self.press("lorvane")
        self.outputshows("hello world END")
        self.assertEqual(self.service.paths(), ["/ai/lorvane/______hello_world"])

    def test_second_click_during_a_task_adds_no_request(self):
        self.start({"scripts": {"oru": [{"body": "there", "delay": 1.0}, {"body": "END", "delay": 0.5}]}})
        self.enter("hello world")
        self.press("oru")
        self.requests(1)
        self.press("oru")
        self.press("vusk")
        self.outputshows("hello world there END")
        time.sleep(1.0)
        self.assertEqual(self.service.paths(), ["/ai/oru/__hello_world", "/ai/oru/hello_world_there"])

    def test_stop_ends_the_task(self):
        # Built-in answers: a dozen words before "END", each after 0.3 s.
        self.start({"delay": 0.3})
        self.enter("hello")
        self.press("oru")
        self.requests(2)
        self.press("Stop")
        stopped = len(self.service.paths())
        # A request pending at the stop is still answered and typed; nothing is asked after it.
        time.sleep(1.5)
        settled = len(self.service.paths())
        self.assertLessEqual(settled, stopped + 1)
        time.sleep(1.0)
        self.assertEqual(len(self.service.paths()), settled)
        self.assertLess(settled, 12)

    def test_thirty_answers_over_one_connection(self):
        # Answers of more than 250 bytes are typed without pauses.
        answers = [chr(ord("a") + i % 26) * 260 for i in range(30)]
        self.start({"scripts": {"oru": answers}})
        self.enter("hello")
        self.press("oru")
        self.requests(30, timeout=30)
        time.sleep(1.0)
        log = self.service.log()
        model = [r for r in log["requests"] if r["path"].startswith("/ai/")]
        self.assertEqual(len(model), 30)
        self.assertEqual(len({r["connection"] for r in model}), 1)
        # One for the version request at most, one for the whole task.
        self.assertLessEqual(log["connections"], 2)
        self.program.alive()

    def test_answers_dear_imgui_could_abort_on_leave_it_running(self):
        # A 20,000-letter word, a NUL byte, a character beyond U+FFFF, then a paste from an empty
        # clipboard: Dear ImGui, built with assertions, aborts on the first two if they reach it whole.
        nul = {"base64": "YWIAY2Q="}  # "ab\0cd"
        self.start({"scripts": {"oru": ["a" * 20000, nul, "\U0001F600", "END"]}})
        self.enter("hello")
        self.press("oru")
        self.requests(4, timeout=30)
        time.sleep(1.0)
        self.program.click(*harness.centre(self.layout.field))
        self.display.x("xdotool", "key", "ctrl+v")
        time.sleep(0.5)
        self.program.alive()
        self.program.close()
        self.assertEqual(self.program.wait(2), 0)

    def test_redirect_to_a_reset_is_a_failed_request(self):
        self.start({"scripts": {"oru": [{"status": 302, "headers": {"Location": "/ai/oru/gone"}}, {"reset": True}]}})
        self.enter("hello")
        self.press("oru")
        self.outputshows("HTTP connection error.")
        time.sleep(1.0)
        # The redirect's target, once more if libcurl retried it on a fresh connection; nothing after.
        paths = self.service.paths()
        self.assertEqual(paths[0], "/ai/oru/____hello")
        self.assertTrue(paths[1:] and set(paths[1:]) == {"/ai/oru/gone"}, paths)

    def test_close_while_a_request_is_pending(self):
        self.start({"scripts": {"oru": [{"hang": True}]}})
        self.enter("hello")
        self.press("oru")
        self.requests(1)
        self.program.close()
        self.assertEqual(self.program.wait(2), 0)


if __name__ == "__main__":
    unittest.main()
