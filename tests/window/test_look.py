# What the windows look like in a screenshot: the theme's background, readable error texts, the
# update window's link colour, the field's width at every scale, centring on an odd-sized screen,
# and a new character drawn from the font once the loop has rebuilt the atlas.
import time
import unittest

import harness

LINKCOLOUR = (100, 100, 255)


class Look(unittest.TestCase):
    def start(self, answer, display=None, models=None):
        display = display or harness.Display(self)
        self.service = harness.Service(self)
        self.service.version(answer)
        if models:
            self.service.models(models)
        program = harness.Program(self, display)
        program.window()
        return program, program.drawn()

    def stop(self, program):
        """Ends a run before the next one, which needs the service's port."""
        harness.killgroup(program.proc)
        self.service.stop()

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
    def fieldwidth(self, dpi):
        """Client width and the field's width inside its border, measured across its middle."""
        program, shot = self.start("2.2", display=harness.Display(self, dpi=dpi))
        x0, y0, x1, y1 = harness.Layout(shot).field
        inside = [r for r in shot.runs((y0 + y1) // 2, harness.FRAMEBG) if r[0] <= x0 + 2]
        self.stop(program)
        return shot.width, inside[0][1] - inside[0][0] if inside else None

    def test_field_is_390_pixels_wide_at_every_scale(self):
        # The frame's colour fills the field inside its 1 px border; the window grows with the scale.
        self.assertEqual(self.fieldwidth(None), (410, 390 - 2))
        self.assertEqual(self.fieldwidth(144), (615, 390 - 2))

    def test_centred_on_a_screen_of_odd_width_and_height(self):
        program, shot = self.start("2.2", display=harness.Display(self, screen=(1279, 1023)))
        # Differences of 869 and 833 pixels: halved with the remainder dropped.
        self.assertEqual(program.geometry(), (434, 416, 410, 190))

    def lastcharacter(self, character):
        """The output area at rest after an answer that ends in character, which the CJK font has."""
        program, shot = self.start("2.2", models={"scripts": {"oru": ["ERROR" + character]}})
        layout = harness.Layout(shot)
        program.click(*harness.centre(layout.buttons["oru"]))
        harness.waitfor(lambda: program.alive() and len(self.service.paths()) == 1, 10, what="the model request")
        time.sleep(1.5)
        output = program.screenshot().crop(layout.output)
        self.stop(program)
        return output

    def test_new_character_is_drawn_from_the_font_at_rest(self):
        # Both characters are new to the atlas; shown as the fallback glyph they would look the same.
        first = self.lastcharacter("\u4e2d")
        second = self.lastcharacter("\u6587")
        self.assertTrue(first.data != second.data, "both drawn alike: the fallback glyph, not the font's")


if __name__ == "__main__":
    unittest.main()
