"""On Wayland under a compositor that draws the frames itself (KWin), the
window's outer size is the form's, as under an X11 manager: the client area
is what the compositor's frame leaves of it, and the controls keep their
places in the client area."""

import os
import re
import unittest

from fake_compositor import FakeCompositor
from session import EXIT_CAPTION, EXIT_RECT, TITLE, WINDOW_RECT, row_rect, wait_for
from wayland import KWinSession

_, _, WIDTH, HEIGHT = WINDOW_RECT

_kwin = None


def setUpModule():
    global _kwin
    _kwin = KWinSession().__enter__()
    unittest.addModuleCleanup(_kwin.stop)


class UnderKWin(unittest.TestCase):

    def assertOuterSize(self, within):
        """KWin's own account of the window's outer size is the form's, within 1 px."""
        seen = []

        def fitted():
            seen[:] = _kwin.frame_sizes(TITLE)
            return len(seen) == 1 and all(abs(a - b) <= 1 for a, b in zip(seen[0], (WIDTH, HEIGHT)))

        try:
            wait_for(fitted, within, interval=0.3)
        except AssertionError:
            self.fail(f"KWin frames the window at {seen}, expected [{(WIDTH, HEIGHT)}]")

    @staticmethod
    def decoration_modes(app):
        """The modes KWin gives the frame of Qt's window, which leaves the
        mode to the compositor (unset_mode), unlike the program's own
        question of it."""
        with open(app.log_path) as log:
            text = log.read()
        asked = re.search(r"zxdg_toplevel_decoration_v1@(\d+)\.unset_mode\(\)", text)
        if not asked:
            return []
        return re.findall(rf"zxdg_toplevel_decoration_v1@{asked[1]}\.configure\((\d)\)", text[asked.end():])

    def test_outer_size_as_the_forms(self):
        app = _kwin.launch({"WAYLAND_DEBUG": "client"})
        self.addCleanup(app.kill)
        self.assertOuterSize(5)
        self.assertEqual(self.decoration_modes(app)[:1], ["2"], "KWin did not take the frame on itself")
        self.assertEqual(app.extents(app.button(EXIT_CAPTION)), EXIT_RECT)
        self.assertEqual(app.extents(app.row(4)), row_rect(4))
        # No later configure takes the size back.
        self.assertOuterSize(0.5)
        app.press(EXIT_CAPTION)
        self.assertEqual(app.wait_exit(), 0, app.output())


    def test_a_frame_no_compositor_draws_is_not_taken(self):
        """A compositor whose answer to the program's question would leave
        a sliver of a window: the window keeps the form's size, about, as
        where the compositor does not tell."""
        answers = {"larger than the window": ((600, 600), (100, 100)),
                   "bounds beyond any screen": ((2**31 - 1, 2**31 - 1), (100, 100))}
        for name, (plain, framed) in answers.items():
            with self.subTest(name):
                socket = f"lying-{len(name)}"
                fake = FakeCompositor(_kwin.runtime, socket, "frame", plain, framed,
                                      os.path.join(_kwin.runtime, _kwin.env["WAYLAND_DISPLAY"]))
                self.addCleanup(fake.stop)
                app = _kwin.launch({"WAYLAND_DISPLAY": socket})
                self.addCleanup(app.kill)
                seen = []

                def settled():
                    seen[:] = _kwin.frame_sizes(TITLE)
                    return len(seen) == 1 and all(abs(a - b) <= 40 for a, b in zip(seen[0], (WIDTH, HEIGHT)))

                try:
                    wait_for(settled, 5, interval=0.3)
                except AssertionError:
                    self.fail(f"KWin frames the window at {seen}, expected about {(WIDTH, HEIGHT)}")
                self.assertGreater(fake.connections, 1, "the program's question went to the test's compositor")
                app.press(EXIT_CAPTION)
                self.assertEqual(app.wait_exit(), 0, app.output())


if __name__ == "__main__":
    unittest.main(verbosity=2)
