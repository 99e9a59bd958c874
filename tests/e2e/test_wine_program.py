"""halfbottle.exe under Wine on the private X server, read back by the
inspector as Windows UI tests read a window: its layout, whole runs by
mouse, the end message, nothing acting behind it, and the exit code."""

import ctypes
import os
import re
import subprocess
import unittest

import layout
import session as e2e
import wine

PROGRAM = wine.PROGRAM

# Ratings of rows 1 to 4, the verdict behind the box, the total after it.
RUNS = [
    ((1, 1, 1, 1), "Вы пессимист", "4"),
    ((3, 3, 3, 3), "Вы реалист", "12"),
    ((5, 5, 5, 5), "Вы оптимист", "20"),
    ((2, 4, 3, 5), "Вы реалист", "14"),
]


# Wine keeps no annotations, but traces each one asked of it: window, object,
# child, property and text.
ANNOTATION = re.compile(r'AccPropServices_SetHwndPropStr \(([0-9A-Fa-f]+) \d+ \d+ \{([0-9a-f-]+)\} L"(.*)"\)$')
PROPERTIES = {"608d3df8-8128-4aa7-a428-f55e49267291": "name", "4d48dfe4-bd3f-491f-a648-492d6f20c588": "description"}


def annotations(log):
    """{(window, "name" or "description"): text} as the program handed them to the system."""
    found = {}
    with open(log, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = ANNOTATION.search(line.rstrip("\n"))
            if match:
                hwnd, prop, text = match.groups()
                text = re.sub(r"\\([0-9a-f]{4})", lambda m: chr(int(m.group(1), 16)), text)
                found[(int(hwnd, 16), PROPERTIES.get(prop, prop))] = text
    return found


class ProgramUnderWine(wine.FormWindowAtStart, wine.WineCase):
    EXE = PROGRAM
    SCREENSHOT = "wine_program"

    @classmethod
    def launch(cls):
        # Wine traces each annotation the program hands it; read first as a
        # plain client would, then (the base's reading) through MSAA as a screen reader.
        cls.session.env["WINEDEBUG"] = "fixme+oleacc"
        process = cls.session.wine(PROGRAM)
        cls.session.env["WINEDEBUG"] = wine.WINE_ENV["WINEDEBUG"]
        cls.log = os.path.join(cls.session.tmp, "wine.log")
        cls.session.read(e2e.TITLE, "window")
        cls.annotated_unasked = annotations(cls.log)
        return process

    def read(self):
        return self.session.read(e2e.TITLE, "window")

    def choose(self, row, rating):
        x, y, w, h = self.item(self.start, row, rating)["rect"]
        self.session.click_at(x + 6, y + h // 2)

    def test_b_descriptions_for_screen_readers(self):
        """Each row's frame is named by its statement and described by the
        scale; each item, named by its digit, is described by the scale too,
        as on Linux. Nothing is handed over before a screen reader asks."""
        self.assertEqual(self.annotated_unasked, {})
        expected = {}
        for row, statement in enumerate(e2e.STATEMENTS, start=1):
            frame = wine.by_place(self.start, e2e.ROWS[row - 1])["hwnd"]
            expected[(frame, "name")] = statement
            expected[(frame, "description")] = e2e.SCALE
            for rating in range(1, 6):
                expected[(self.item(self.start, row, rating)["hwnd"], "description")] = e2e.SCALE
        found = annotations(self.log)
        self.assertEqual({key: found.get(key) for key in expected}, expected)

    def test_c_whole_runs_by_mouse(self):
        s = self.session
        panel = wine.by_place(self.start, "Panel1")
        for ratings, verdict, total in RUNS:
            with self.subTest(ratings=ratings):
                for row, rating in enumerate(ratings[:3], start=1):
                    self.choose(row, rating)
                    e2e.wait_equal(lambda: self.item(self.read(), row + 1, 1)["enabled"], True,
                                   what=f"row {row + 1} unlocked")
                self.choose(4, ratings[3])
                boxes = wine.Inspection(s.inspect("--wait", 10000, "--title", e2e.TITLE, "box")).boxes
                self.assertEqual(len(boxes), 1)
                box = boxes[0]
                self.assertEqual((box["title"], box["text"], box["icon"]), (e2e.BOX_TITLE, e2e.BOX_TEXT, False))
                self.assertEqual([b["text"] for b in box["buttons"]], ["OK"])
                self.assertEqual(box["owner"], self.start.window["hwnd"])
                # Heard with the verdict behind it.
                self.assertEqual(annotations(self.log).get((box["hwnd"], "description")), verdict)
                behind = self.read()
                self.assertEqual(behind.by_handle(panel["hwnd"])["text"], verdict)
                self.assertFalse(behind.window["enabled"], "the window behind the box")
                # Nothing reaches the window behind the box, whoever sends it.
                for target in (self.start.control("&Выход"), self.start.control("Поторить"),
                               self.item(self.start, 1, 5)):
                    subprocess.run(["wine", wine.INSPECTOR, "--timeout", "2000", "send", "click",
                                    str(target["hwnd"])], env=s.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, timeout=30)
                s.send("click", box["buttons"][0]["hwnd"])
                e2e.wait_equal(lambda: self.read().by_handle(panel["hwnd"])["text"], total, what="the total")
                after = self.read()
                self.assertEqual(self.process.poll(), None, "the program still runs")
                # Back where it was, then passed on from the greyed row.
                self.assertTrue(after.control("&Выход")["focused"], "the focus after the box")
                for row in range(1, 5):
                    chosen = [r for r in range(1, 6) if self.item(after, row, r)["checked"]]
                    self.assertEqual(chosen, [ratings[row - 1]], f"row {row} keeps its choice")
                    self.assertFalse(self.item(after, row, 1)["enabled"], f"row {row} greyed")
                s.send("click", self.start.control("Поторить")["hwnd"])
                e2e.wait_equal(lambda: self.read().by_handle(panel["hwnd"])["text"], "", what="the panel emptied")

class KeyboardUnderWine(unittest.TestCase):
    """The keyboard: Tab through the enabled tab stops (the dialog manager), the
    arrows inside a row choosing as they go, Alt+F4 ending with 0."""

    def test_tab_arrows_and_the_accelerator(self):
        with wine.WineSession() as s:
            process = s.wine(PROGRAM)
            start = s.read(e2e.TITLE)
            s.focus(s.wait_x_window(e2e.TITLE))
            focused = lambda: next(c["text"] for c in s.read(e2e.TITLE, "window").controls if c["focused"])
            e2e.wait_equal(focused, "&Выход", what="the focus")
            s.key("Tab")
            e2e.wait_equal(focused, "Поторить", what="the focus after Tab")
            s.key("Tab")
            e2e.wait_equal(focused, "1", what="the focus on row 1")
            s.key("Right", "Right")
            row2 = next(c for c in start.controls if tuple(c["placed"]) == e2e.item_rect(2, 1))
            e2e.wait_equal(lambda: s.read(e2e.TITLE, "window").by_handle(row2["hwnd"])["enabled"], True,
                           what="row 2 unlocked by the arrows")
            three = next(c for c in start.controls if tuple(c["placed"]) == e2e.item_rect(1, 3))
            self.assertEqual(s.read(e2e.TITLE, "window").by_handle(three["hwnd"])["checked"], 1)
            s.key("alt+F4")
            self.assertEqual(process.wait(10), 0)


# Physical keys as an X keyboard sends them: Alt_L, the key that is В on a
# Russian layout (D on an English one), and Caps Lock, the group switch below.
ALT_L, KEY_VE, CAPS_LOCK = 64, 40, 66


def xkb_group(display):
    """The X keyboard's current group (0 the first layout), as XkbGetState reads it."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XkbGetState.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    try:
        state = (ctypes.c_ubyte * 64)()  # XkbStateRec starts with the group
        if x11.XkbGetState(connection, 0x100, state) != 0:  # XkbUseCoreKbd
            raise AssertionError("XkbGetState failed")
        return state[0]
    finally:
        x11.XCloseDisplay(connection)


class AcceleratorUnderRussianLayouts(unittest.TestCase):
    """Alt+В by the physical key, as a Russian user types it: under the Russian
    layout alone and under English plus Russian with the group switched."""

    LAYOUTS = [
        # setxkbmap's arguments, whether Caps Lock switches to the second group
        (["-layout", "ru"], False),
        (["-layout", "us,ru", "-option", "", "-option", "grp:caps_toggle"], True),
    ]

    def press(self, session, *keycodes):
        """Holds the keys down in order and lets them go in reverse, through XTest."""
        from Xlib import X
        from Xlib.ext import xtest
        for code in keycodes:
            xtest.fake_input(session.x, X.KeyPress, code)
            session.x.sync()
        for code in reversed(keycodes):
            xtest.fake_input(session.x, X.KeyRelease, code)
            session.x.sync()

    def test_alt_ve_ends_the_program(self):
        for args, switch in self.LAYOUTS:
            with self.subTest(layout=args[1]), wine.WineSession() as s:
                subprocess.run(["setxkbmap", *args], env=s.env, check=True, timeout=10)
                if switch:
                    self.press(s, CAPS_LOCK)
                    e2e.wait_equal(lambda: xkb_group(s.display), 1, what="the Russian group")
                process = s.wine(PROGRAM)
                s.read(e2e.TITLE)
                s.focus(s.wait_x_window(e2e.TITLE))
                focused = lambda: next(c["text"] for c in s.read(e2e.TITLE, "window").controls if c["focused"])
                # Keys sent once the window has the focus, or they go nowhere.
                e2e.wait_equal(focused, "&Выход", what="the focus")
                self.press(s, ALT_L, KEY_VE)
                self.assertEqual(process.wait(10), 0)


def scaled(rect, dpi):
    """A rectangle of the form's 96 pixels per inch on a screen of dpi, rounded as MulDiv rounds."""
    return tuple((v * dpi * 2 + 96) // 192 for v in rect)


class HighDpi(unittest.TestCase):
    """The form laid out at its 96 pixels per inch on a denser screen (Wine's
    LogPixels): places, sizes and fonts scaled, the window on the screen."""

    def test_scaled_to_the_screen(self):
        for dpi in (120, 144, 192):
            with self.subTest(dpi=dpi), wine.WineSession() as s:
                subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                                "/t", "REG_DWORD", "/d", str(dpi), "/f"], env=s.env, check=True, timeout=60,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                process = s.wine(PROGRAM)
                # Placed on the screen as it is shown, not before.
                e2e.wait_equal(lambda: s.read(e2e.TITLE, "window").window["visible"], True, what="the window shown")
                start = s.read(e2e.TITLE)
                x, y, w, h = start.window["rect"]
                s.screenshot(f"wine_program_{dpi}dpi", (x, y, w, h))
                with self.subTest("the exit glyph"):
                    self.assertEqual(wine.exit_glyph_faults(s, start, f"wine_program_{dpi}dpi_exit"), [])
                self.assertEqual((w, h), scaled(e2e.WINDOW_RECT, dpi)[2:])
                width, height = s.screen
                self.assertTrue(0 <= x and 0 <= y and x + w <= width and y + h <= height,
                                f"the window {start.window['rect']} on the {width}x{height} screen")
                if x + w < width and y + h < height:
                    self.assertEqual((x, y), scaled(e2e.WINDOW_RECT, dpi)[:2])
                placed = {tuple(c["placed"]): c for c in start.controls}
                for name in ("Panel1", "BitBtn1", "Button1", *e2e.ROWS):
                    with self.subTest(name):
                        self.assertIn(scaled(layout.bounds(name), dpi), placed)
                for row in range(1, 5):
                    for rating in range(1, 6):
                        with self.subTest(row=row, rating=rating):
                            item = placed.get(scaled(e2e.item_rect(row, rating), dpi))
                            self.assertEqual(item and item["text"], str(rating))
                # Each label's text, at the scaled font, needs at least its scaled design size.
                for name, text in e2e.LABELS.items():
                    with self.subTest(name):
                        label = next(c for c in start.controls if c["text"] == text)
                        left, top, lw, lh = scaled(layout.bounds(name), dpi)
                        self.assertEqual(tuple(label["placed"][:2]), (left, top))
                        self.assertGreaterEqual(label["placed"][2], lw - 1)
                        self.assertGreaterEqual(label["placed"][3], lh - 1)
                s.send("close", start.window["hwnd"])
                self.assertEqual(process.wait(10), 0)


if __name__ == "__main__":
    unittest.main()
