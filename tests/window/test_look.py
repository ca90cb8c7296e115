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
        self.assertIn("Error connecting to server.", first)
        rest = harness.ocr(shot, (0, 28, shot.width, shot.height))
        self.assertIn("Please check your internet connection", rest)

    def test_update_window_link_has_its_own_colour(self):
        program, shot = self.start("2.3")
        rows = [y for y in range(shot.height)
                if any(harness.near(shot.pixel(x, y), LINKCOLOUR, 8) for x in range(shot.width))]
        self.assertTrue(rows, "no pixel in the link colour")
        # One line of text in the link colour, the address: the window cuts it at its right edge.
        self.assertLess(rows[-1] - rows[0], 24)
        text = harness.ocr(shot, (0, rows[0] - 3, shot.width, rows[-1] + 4)).replace(" ", "")
        address = harness.origin("SITE_ORIGIN")[0] + "/software/vorbix"
        self.assertTrue(text and address.startswith(text[:20]), text)
        self.assertGreaterEqual(len(text), 20, text)

if __name__ == "__main__":
    unittest.main()
