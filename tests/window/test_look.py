# What the windows look like in a screenshot: the theme's background, readable error texts, the
# update window's link colour.
import unittest

import harness

LINKCOLOUR = (100, 100, 255)


class Look(unittest.TestCase):
    def start(self, answer):
        display = harness.Display(self)
        service = harness.Service(self)
        service.version(answer)
        program = harness.Program(self, display)
        program.window()
        return program, program.drawn()

    def test_body_has_the_window_background(self):
        program, shot = self.start("2.2")
        # Below the output label and right of the field: nothing but the window's background.
        for x, y in [(shot.width // 2, shot.height - 4), (shot.width - 6, shot.height // 2), (4, shot.height - 6)]:
            pixel = shot.pixel(x, y)
            self.assertTrue(harness.near(pixel, harness.WINDOWBG, 2), "pixel %r at %d,%d" % (pixel, x, y))

    def test_error_window_texts_are_readable(self):
        program, shot = self.start({"drop": True})
        self.assertEqual((shot.width, shot.height), (210, 75))
        first = harness.ocr(shot, (0, 0, shot.width, 30))
        self.assertIn("Error connecting to server", first)
        rest = harness.ocr(shot, (0, 28, shot.width, shot.height))
        self.assertIn("Please check your", rest)

    def test_update_window_link_has_its_own_colour(self):
        program, shot = self.start("2.3")
        linkpixels = [p for p in shot.region((0, 0, shot.width, shot.height)) if harness.near(p, LINKCOLOUR, 8)]
        self.assertGreater(len(linkpixels), 20)
        text = harness.ocr(shot, (0, 0, shot.width, shot.height // 2 + 20))
        address = harness.origin("SITE_ORIGIN")[0] + "/software/vorbix"
        self.assertIn(address.split("//")[1], text.replace(" ", ""))


if __name__ == "__main__":
    unittest.main()
