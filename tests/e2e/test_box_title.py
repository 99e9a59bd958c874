"""The end message under real window managers: its title shows whole in the
manager's frame, and it asks for nothing but closing."""

import time
import unittest

from PIL import Image

import session as e2e
from session import AppCase, BOX_TITLE, WHOLE_RUN, wait_for
from wm import WmSession

MANAGERS = ("openbox", "xfwm4")
# _MOTIF_WM_HINTS: flags, functions, decorations.
MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE = 0x8, 0x10
MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x20, 0x40
# Text drawn over a title bar's gradient at another place differs this much.
BLEND = 40


def setUpModule():
    e2e.start_module_session(WmSession)


class BoxTitle(AppCase):

    start_each_test = False

    def title_bar(self, wid):
        """The manager's title bar above the client, as an image."""
        left, right, top, _ = self.s.frame_extents(wid)
        x, y, w, _ = self.s.geometry(wid)
        rect = (x - left, y - top, w + left + right, top)
        return Image.frombytes("RGB", rect[2:], self.s.pixels(rect), "raw", "BGRX")

    def reference_title(self, title):
        """The title bar the manager draws for a wide window of our own with this title."""
        from Xlib import X
        screen = self.s.x.screen()
        # A manager that has only just started may let the first window map unframed.
        for _ in range(3):
            window = screen.root.create_window(
                40, 40, 600, 60, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
                background_pixel=screen.white_pixel)
            window.set_wm_name(title)
            window.change_property(self.s._atom("_NET_WM_NAME"), self.s._atom("UTF8_STRING"), 8,
                                   title.encode())
            window.map()
            self.s.x.sync()
            try:
                wait_for(lambda: any(self.s.frame_extents(window.id)), 2)
            except AssertionError:
                window.destroy()
                continue
            try:
                self.s.focus(window.id)
                return self.settled_title_bar(window.id)
            finally:
                window.destroy()
                self.s.x.sync()
        self.fail("the manager framed no window of ours")

    def settled_title_bar(self, wid):
        last = None
        for _ in range(20):
            bar = self.title_bar(wid)
            if last is not None and bar.tobytes() == last.tobytes():
                return bar
            last = bar
            time.sleep(0.1)
        return last

    def title_text(self):
        """The title's own pixels as (dx, dy, colour), found as what differs
        between a titled and an untitled reference bar."""
        # A blank title: an empty one may show as the manager's own words for none.
        titled, untitled = self.reference_title(BOX_TITLE), self.reference_title(" ")
        width, height = titled.size
        pixels = [(x, y, titled.getpixel((x, y))) for x in range(width) for y in range(height)
                  if titled.getpixel((x, y)) != untitled.getpixel((x, y))]
        self.assertTrue(pixels, "the manager drew no title on the reference")
        x0 = min(x for x, _, _ in pixels)
        return [(x - x0, y, colour) for x, y, colour in pixels], max(x for x, _, _ in pixels) - x0 + 1

    def shows_text(self, bar, text, text_width):
        """Whether the bar holds the whole text at some place along it."""
        def near(a, b):
            return max(abs(p - q) for p, q in zip(a, b)) <= BLEND

        for x0 in range(bar.width - text_width + 1):
            if all(near(bar.getpixel((x0 + dx, dy)), colour) for dx, dy, colour in text):
                return True
        return False

    def test_title_whole_and_close_only(self):
        for manager in MANAGERS:
            with self.subTest(manager):
                self.s.start_manager(manager)
                text, text_width = self.title_text()
                self.start()
                try:
                    self.check_box(manager, text, text_width)
                finally:
                    self.app.kill()

    def check_box(self, manager, text, text_width):
        _, wid = self.run_answers(WHOLE_RUN.answers)
        self.s.focus(wid)
        wait_for(lambda: any(self.s.frame_extents(wid)), 5, what="the box's frame")
        bar = self.settled_title_bar(wid)
        if not self.shows_text(bar, text, text_width):
            path = self.s.screenshot(f"box-title-{manager}", self.s.outer(wid))
            self.fail(f"the box's title is cut: {bar.width} px of frame for a "
                      f"{text_width} px title, see {path}")

        hints = self.s._cardinals(wid, "_MOTIF_WM_HINTS")
        self.assertEqual(hints[1] & (MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE), 0)
        self.assertEqual(hints[2] & (MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE), 0)
        allowed = {self.s.x.get_atom_name(atom).replace("_NET_WM_ACTION_", "")
                   for atom in self.s._cardinals(wid, "_NET_WM_ALLOWED_ACTIONS")}
        self.assertNotIn("MAXIMIZE_HORZ", allowed)
        self.assertNotIn("MAXIMIZE_VERT", allowed)
        # Openbox lets every dialog be minimised, whatever it asks for.
        if manager != "openbox":
            self.assertNotIn("MINIMIZE", allowed)
        self.assertIn("CLOSE", allowed)

        self.close_box("close box")


if __name__ == "__main__":
    unittest.main(verbosity=2)
