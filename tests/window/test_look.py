# What the windows look like in a screenshot: the theme's background, readable error texts, the
# update window's link colour, the field's width at every scale, centring on an odd-sized screen, a new
# character drawn from the font once the loop has rebuilt the atlas, and a window that stays drawn after
# an answer of every character the fonts have, whose atlas is larger than the renderer takes at the
# look's oversampling.
import struct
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


def cmapcharacters(path):
    """The BMP characters that face 0 of a TrueType file or collection maps to a glyph."""
    with open(path, "rb") as f:
        data = f.read()
    face = struct.unpack(">I", data[12:16])[0] if data[:4] == b"ttcf" else 0
    tables = struct.unpack(">H", data[face + 4:face + 6])[0]
    offsets = {}
    for i in range(tables):
        at = face + 12 + 16 * i
        offsets[data[at:at + 4]] = struct.unpack(">I", data[at + 8:at + 12])[0]
    cmap = offsets[b"cmap"]
    found = set()
    for i in range(struct.unpack(">H", data[cmap + 2:cmap + 4])[0]):
        platform, encoding, offset = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        if (platform, encoding) != (3, 1):
            continue
        sub = cmap + offset
        if struct.unpack(">H", data[sub:sub + 2])[0] != 4:
            continue
        segments = struct.unpack(">H", data[sub + 6:sub + 8])[0] // 2
        ends, starts, deltas, rangeoffsets = (
            struct.unpack(">%dH" % segments, data[sub + 14 + k * 2 * segments + (2 if k else 0):
                                                   sub + 14 + (k + 1) * 2 * segments + (2 if k else 0)])
            for k in range(4))
        rangesat = sub + 16 + 6 * segments
        for seg in range(segments):
            for c in range(starts[seg], ends[seg] + 1):
                if c == 0xFFFF:
                    continue
                if rangeoffsets[seg] == 0:
                    glyph = (c + deltas[seg]) & 0xFFFF
                else:
                    at = rangesat + 2 * seg + rangeoffsets[seg] + 2 * (c - starts[seg])
                    glyph = struct.unpack(">H", data[at:at + 2])[0]
                    glyph = (glyph + deltas[seg]) & 0xFFFF if glyph else 0
                if glyph:
                    found.add(c)
    return found


class Extremes(unittest.TestCase):
    def test_every_character_the_fonts_have_leaves_the_window_drawn_at_scale_2(self):
        covered = set()
        for path in harness.FONTS.values():
            covered |= cmapcharacters(path)
        # Printable ones only, so the answer is one long wrapped line after another.
        characters = sorted(c for c in covered if c > 0x20 and not 0x7F <= c <= 0x9F and not 0xD800 <= c <= 0xDFFF)
        self.assertGreater(len(characters), 38000)
        # "ERROR" ends the task after typing, before a request naming it all.
        everything = "".join(map(chr, characters)) + " ERROR"

        display = harness.Display(self, dpi=192)
        service = harness.Service(self)
        service.models({"scripts": {"oru": [everything, "there", "END"]}})
        program = harness.Program(self, display)
        program.window()
        display.pointer(0, 0)
        # The field keeps its width in pixels at every scale: less than half the window here.
        layout = harness.Layout(program.drawn(), fieldwidth=300)
        program.click(*harness.centre(layout.field))
        time.sleep(0.2)
        program.type("hello world")
        display.pointer(0, 0)
        ask = harness.centre(layout.buttons["oru"])
        program.click(*ask)
        display.pointer(0, 0)

        # A click while the first task still types starts nothing: click until the later answer shows.
        def later():
            program.alive()
            program.click(*ask)
            display.pointer(0, 0)
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                shot = program.screenshot()
                if "hello world there END" in harness.ocr(shot, layout.output):
                    return shot
                time.sleep(0.5)
            return None
        shot = harness.waitfor(later, 60, interval=0, what="the later answer to be readable")
        self.assertEqual(len(service.paths()), 3)
        # Left of the text, inside the window's padding, from top to bottom: the background, not black.
        for y in range(4, shot.height - 4, 8):
            pixel = shot.pixel(6, y)
            self.assertTrue(harness.near(pixel, harness.WINDOWBG, 2), "pixel %r at 6,%d" % (pixel, y))
        self.assertEqual(harness.Layout(shot, fieldwidth=300).buttons, layout.buttons)


if __name__ == "__main__":
    unittest.main()
