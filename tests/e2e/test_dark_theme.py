"""Every text readable under a dark desktop theme, what shows an item's state
and the keyboard focus standing out under the light and the dark ones, and
the default theme's picture exactly as the form describes it."""

import os
import subprocess
import time
import unittest

from PIL import Image, ImageChops

import session as e2e
from session import (AppCase, BOX_TEXT, HERE, SCREEN_H, SCREEN_W, TITLE, WHOLE_RUN, behind_box,
                     finished, setUpModule, wait_for)  # noqa: F401

DARK = {
    "QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark",
}
# Qt's own KDE theme, which reads the colours from kdeglobals: Breeze Dark's.
KDE = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5", "QT_QPA_PLATFORMTHEME": "kde"}
BREEZE_DARK = """[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
[Colors:View]
BackgroundNormal=35,38,41
ForegroundNormal=252,252,252
[Colors:Window]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252
"""
READABLE = 4.5
# What shows a control's state stands this far from the colours next to it.
VISIBLE = 3.0
# The form's fixed text colours, as the description sets them; a text's
# strongest pixels come this close to it through anti-aliasing.
FIXED = {"Перед вами": (0, 0, 255), "Уверен": (255, 0, 255), "Не уверен": (0, 0, 128),
         "Наполовину": (255, 0, 0), "Зависит": (255, 0, 0), "Без разницы": (255, 0, 0),
         "panel": (0, 0, 255)}
BLEND = 8
# A colour must cover this many pixels to count as the text's own, not a blend at its edges.
CORE_PIXELS = 2
# The light face's pictures, drawn in the same run on the same fonts: the
# window built directly with Qt (the start-up benchmark's reference), at the
# start and as the run leaves it.
BARE_WINDOW = os.environ.get("HALFBOTTLE_BARE_WINDOW")


def luminance(rgb):
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def measure(image, rect):
    """(text colour, background, ratio) of the text in the rectangle: the
    background is its commonest colour, the text the colour that stands out
    most from it among those that cover a few pixels."""
    x, y, w, h = rect
    counts = image.crop((x, y, x + w, y + h)).getcolors(w * h)
    _, background = max(counts)
    core = [colour for n, colour in counts if n >= CORE_PIXELS and colour != background]
    if not core:
        raise AssertionError(f"no text at {rect}")
    text = max(core, key=lambda colour: contrast(colour, background))
    return text, background, contrast(text, background)


def inset(rect, by):
    x, y, w, h = rect
    return (x + by, y + by, w - 2 * by, h - 2 * by)


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


class Themes(AppCase):

    start_each_test = False

    def launch(self, env):
        saved = dict(self.s.env)
        self.s.env.update(env)
        try:
            app = self.start()
        finally:
            self.s.env.clear()
            self.s.env.update(saved)
        self.s.move_pointer(0, 0)
        return app

    def screen(self, name):
        """The whole screen once two grabs agree, saved under name."""
        last = None
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            pixels = self.s.pixels((0, 0, SCREEN_W, SCREEN_H))
            if pixels == last:
                self.s.screenshot(name)
                return Image.frombytes("RGB", (SCREEN_W, SCREEN_H), pixels, "raw", "BGRX")
            last = pixels
            time.sleep(0.2)
        self.fail("the screen kept changing")

    def texts(self, box=None):
        """{text: its rectangle on the screen} of every enabled text the window
        (and the box) shows. Disabled controls follow the desktop's palette."""
        app, pyatspi = self.app, self.pyatspi

        def rect(node):
            extents = node.get_extents(pyatspi.DESKTOP_COORDS)
            return (extents.x, extents.y, extents.width, extents.height)

        found = {}
        panel = app.panel_label()
        for label in app.find_all(app.window, "label"):
            if label.name and app.has(label, pyatspi.STATE_ENABLED):
                key = "panel" if label == panel else label.name
                # The panel's bevel is no text.
                found[key] = inset(rect(label), 3) if key == "panel" else rect(label)
        for k in range(1, 5):
            if app.has(app.row(k), pyatspi.STATE_ENABLED):
                for rating, item in app.items(k):
                    # Right of the indicator.
                    x, y, w, h = rect(item)
                    found[f"row {k}, {rating}"] = (x + 16, y, w - 16, h)
        for button in app.find_all(app.window, "push button"):
            if app.has(button, pyatspi.STATE_ENABLED):
                found[button.name] = inset(rect(button), 4)
        if box is not None:
            found["box: " + BOX_TEXT] = rect(app.need(box, "label", BOX_TEXT))
            found["box: OK"] = inset(rect(app.need(box, "push button", "OK")), 4)
        return found

    def readings(self, image, texts):
        return {name: measure(image, rect) for name, rect in texts.items()}

    def report(self, moment, readings):
        print(f"\n{moment}:")
        for name, (text, background, ratio) in readings.items():
            print(f"  {name[:24]:24} {hex_colour(text)} on {hex_colour(background)}  {ratio:5.2f}:1")

    def take_moments(self, theme):
        """Readings at the start, behind the end message and after the run."""
        self.assertStart()
        self.screens = {"start": self.screen(f"{theme}-start")}
        moments = {"start": self.readings(self.screens["start"], self.texts())}
        alert, _ = self.run_answers(WHOLE_RUN.answers)
        self.assertState(*behind_box(WHOLE_RUN))
        self.s.move_pointer(0, 0)
        self.screens["behind the box"] = self.screen(f"{theme}-behind-box")
        moments["behind the box"] = self.readings(self.screens["behind the box"], self.texts(alert))
        self.close_box("Return")
        self.assertState(*finished(WHOLE_RUN))
        self.s.move_pointer(0, 0)
        self.screens["after the run"] = self.screen(f"{theme}-after-run")
        moments["after the run"] = self.readings(self.screens["after the run"], self.texts())
        for moment, readings in moments.items():
            self.report(f"{theme}, {moment}", readings)
        return moments

    def test_dark_theme_every_text_readable(self):
        # GTK, loaded by the theme, keeps off the accessibility bus: the
        # program is found listed once (see App._find_app).
        self.launch(DARK)
        moments = self.take_moments("dark")
        face = moments["start"]["Уверен"][1]
        self.assertLess(luminance(face), 0.1, f"the theme gave no dark face: {hex_colour(face)}")
        for moment, readings in moments.items():
            unreadable = {name: f"{hex_colour(text)} on {hex_colour(background)}, {ratio:.2f}:1"
                          for name, (text, background, ratio) in readings.items() if ratio < READABLE}
            with self.subTest(moment=moment):
                self.assertEqual(unreadable, {})
        # The verdict and the total were both measured.
        self.assertIn("panel", moments["behind the box"])
        self.assertIn("panel", moments["after the run"])

    def test_focus_and_rings_stand_out(self):
        """On each palette, measured on the screen: an enabled item's ring
        against the face and its disc; the focus frame Tab brings to an item
        against the face it covers; the focused button's outline against the
        face outside and the pixel inside."""
        config = os.path.join(self.s.env["HOME"], ".config")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "kdeglobals"), "w") as kdeglobals:
            kdeglobals.write(BREEZE_DARK)
        for theme, env in (("light", {}), ("adwaita-dark", DARK), ("breeze-dark", KDE)):
            with self.subTest(theme=theme):
                app = self.launch(env)
                self.assertStart()
                figures = self.focus_figures(theme)
                app.kill()
                print(f"\n{theme}: " + ", ".join(f"{name} {ratio:.2f}:1" for name, ratio in figures.items()))
                weak = {name: round(ratio, 2) for name, ratio in figures.items() if ratio < VISIBLE}
                self.assertEqual(weak, {})

    def focus_figures(self, theme):
        app, pyatspi = self.app, self.pyatspi
        # Tab to the first button, then back to the item: the focus moved by
        # a key, which the style shows.
        app.key("Tab")
        wait_for(lambda: (app.focused() or (None,))[0] in (e2e.EXIT_CAPTION, e2e.REPEAT_CAPTION), 3,
                 what="the focus on a button")
        button = app.focused()[0]
        self.s.move_pointer(0, 0)
        on_button = self.screen(f"{theme}-focus-button")
        for _ in range(3):
            if app.focused() == (1, "1"):
                break
            app.key("shift+Tab")
            time.sleep(0.3)
        self.assertFocus((1, "1"))
        on_item = self.screen(f"{theme}-focus-item")

        def rect(node):
            extents = node.get_extents(pyatspi.DESKTOP_COORDS)
            return (extents.x, extents.y, extents.width, extents.height)

        items = dict(app.items(1))
        x, y, w, h = rect(items[1])
        changed = [(px, py) for px in range(x, x + w) for py in range(y, y + h)
                   if on_item.getpixel((px, py)) != on_button.getpixel((px, py))]
        self.assertTrue(changed, "the focus on the item changed no pixel")
        frame = _commonest(on_item.getpixel(p) for p in changed)
        covered = _commonest(on_button.getpixel(p) for p in changed)
        # The ring of an item nobody touched: the strongest pixel at its left
        # edge, half-way down, against the face before it and the disc within.
        x, y, w, h = rect(items[3])
        middle = y + h // 2
        face = on_item.getpixel((x - 2, middle))
        ring = max((on_item.getpixel((px, py)) for px in range(x, x + 3) for py in (middle - 1, middle)),
                   key=lambda colour: contrast(colour, face))
        disc = on_item.getpixel((x + 7, middle))
        # The button's outline, half-way down its left side, against the face
        # outside and the first pixel within that is not the outline's.
        bx, by, bw, bh = rect(app.button(button))
        middle = by + bh // 2
        outline = on_button.getpixel((bx, middle))
        outside = on_button.getpixel((bx - 1, middle))
        inside = next(on_button.getpixel((px, middle)) for px in range(bx + 1, bx + bw)
                      if on_button.getpixel((px, middle)) != outline)
        print(f"\n{theme}: item's focus {hex_colour(frame)} on {hex_colour(covered)}, ring {hex_colour(ring)} "
              f"between {hex_colour(face)} and {hex_colour(disc)}, button's outline {hex_colour(outline)} "
              f"between {hex_colour(outside)} and {hex_colour(inside)}")
        return {"item's focus": contrast(frame, covered),
                "enabled ring": min(contrast(ring, face), contrast(ring, disc)),
                "button's focus": min(contrast(outline, outside), contrast(outline, inside))}

    def test_default_theme_unchanged(self):
        if BARE_WINDOW:
            self.s.move_pointer(0, 0)
            references = {"start": self.bare_window_picture(),
                          "after the run": self.bare_window_picture(
                              "--finished", ",".join(map(str, WHOLE_RUN.answers)), WHOLE_RUN.total)}
        app = self.launch({})
        window = self.s.geometry(app.wid)
        moments = self.take_moments("light")
        for moment, readings in moments.items():
            changed = {}
            for name, (text, _, _) in readings.items():
                fixed = next((rgb for prefix, rgb in FIXED.items() if name.startswith(prefix)), None)
                if fixed and max(abs(a - b) for a, b in zip(text, fixed)) > BLEND:
                    changed[name] = f"{hex_colour(text)}, set {hex_colour(fixed)}"
            with self.subTest(moment=moment):
                self.assertEqual(changed, {})
        if not BARE_WINDOW:
            self.skipTest("the benchmark's reference window is not built: pictures not compared")
        for moment, reference in references.items():
            with self.subTest(picture=moment):
                screen = self.screens[moment]
                shown = screen.crop((window[0], window[1], window[0] + window[2], window[1] + window[3]))
                self.assertIsNone(_difference(shown, reference),
                                  f"{moment}: the window differs from the light reference")

    def bare_window_picture(self, *args):
        process = e2e._spawn([BARE_WINDOW, *args], env=dict(self.s.env, QT_QPA_PLATFORM="xcb"),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wid = wait_for(lambda: next((wid for wid, name in self.s.windows_of(process.pid).items()
                                         if name == TITLE), None), 10, what="the reference window")
            x, y, w, h = self.s.geometry(wid)
            if args:
                # As the program's window is after the run: active, its focus on the exit button.
                self.s.focus(wid)
            name = "light-reference" + ("-finished" if args else "")
            return self.screen(name).crop((x, y, x + w, y + h))
        finally:
            e2e._stop(process)


def _commonest(colours):
    counts = {}
    for colour in colours:
        counts[colour] = counts.get(colour, 0) + 1
    return max(counts, key=counts.get)


def _difference(a, b):
    """The box around the pixels that differ, or None."""
    if a.size != b.size:
        return f"sizes {a.size} and {b.size}"
    return ImageChops.difference(a, b).getbbox()


if __name__ == "__main__":
    unittest.main(verbosity=2)
