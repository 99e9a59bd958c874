"""halfbottle.exe under Wine on a dark colour scheme set before the start:
each text read off the screen at 4.5:1 or better against what it stands on.
(Wine's SetSysColors changes only the calling process's colours, and it
cannot turn high contrast on: a change while the program runs and high
contrast are left to the layer's own tests and to Windows.)"""

import subprocess
import time
import unittest

from PIL import Image

import session as e2e
import wine
from test_dark_theme import READABLE, measure

PROGRAM = wine.PROGRAM

# A dark scheme, by the registry's names.
DARK = [("ButtonFace", (45, 45, 45)), ("ButtonText", (255, 255, 255)),
        ("Window", (30, 30, 30)), ("WindowText", (255, 255, 255))]


class ColoursUnderWine(unittest.TestCase):
    def readings(self, s, name):
        """Each text's (what, ratio) in a screenshot of the window."""
        inspection = s.read(e2e.TITLE, "window")
        time.sleep(0.5)  # drawn
        path = s.screenshot(name)
        image = Image.open(path).convert("RGB")
        found = []
        for control in inspection.controls:
            text = control["text"].replace("&", "")
            # The frames of the rows have no text, the panel shows none at the
            # start, and a greyed row's digits are the system's disabled text.
            if not text or not control["enabled"]:
                continue
            x, y, w, h = control["rect"]
            found.append((text, measure(image, (x, y, w, h))))
        return found

    def check(self, readings):
        self.assertTrue(readings)
        for text, (colour, background, ratio) in readings:
            with self.subTest(text=text):
                self.assertGreaterEqual(ratio, READABLE, f"{colour} on {background}")

    def test_a_dark_scheme_from_the_start(self):
        with wine.WineSession() as s:
            for name, rgb in DARK:
                subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Colors", "/v", name,
                                "/d", " ".join(map(str, rgb)), "/f"], env=s.env, check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            process = s.wine(PROGRAM)
            self.check(self.readings(s, "wine_dark_scheme"))
            self.assertEqual(wine.exit_glyph_faults(s, s.read(e2e.TITLE, "window"), "wine_dark_scheme_exit"), [])
            s.send("close", s.read(e2e.TITLE, "window").window["hwnd"])
            self.assertEqual(process.wait(10), 0)
            # The exit glyph again on a denser screen, in the same prefix.
            subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                            "/t", "REG_DWORD", "/d", "144", "/f"], env=s.env, check=True, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            process = s.wine(PROGRAM)
            e2e.wait_equal(lambda: s.read(e2e.TITLE, "window").window["visible"], True, what="the window shown")
            inspection = s.read(e2e.TITLE, "window")
            self.assertEqual(inspection.control("&Выход")["rect"][3], 38)
            self.assertEqual(wine.exit_glyph_faults(s, inspection, "wine_dark_scheme_144dpi_exit"), [])
            s.send("close", inspection.window["hwnd"])
            self.assertEqual(process.wait(10), 0)


if __name__ == "__main__":
    unittest.main()
