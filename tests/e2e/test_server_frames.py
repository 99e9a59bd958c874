"""On Wayland under a compositor that draws the frames itself (KWin), the
window's client area is the one it has where Qt draws its own frame, and the
compositor's frame goes around it."""

import re
import unittest

from session import EXIT_CAPTION, EXIT_RECT, WINDOW_RECT, row_rect, wait_for
from wayland import KWinSession

# What Qt's own frame leaves of the outer size (3 px at the sides and the
# bottom, a 30 px title bar), as the Wayland test sees it under weston.
_, _, WIDTH, HEIGHT = WINDOW_RECT
CLIENT = (WIDTH - 6, HEIGHT - 33)

_kwin = None


def setUpModule():
    global _kwin
    _kwin = KWinSession().__enter__()
    unittest.addModuleCleanup(_kwin.stop)


class UnderKWin(unittest.TestCase):

    def test_client_area_as_under_qts_own_frame(self):
        app = _kwin.launch({"WAYLAND_DEBUG": "client"})
        self.addCleanup(app.kill)
        seen = []

        def sized():
            seen[:] = [app.client_size()]
            return seen[0] == CLIENT

        try:
            wait_for(sized, 5)
        except AssertionError:
            self.fail(f"the client area is {seen[0] if seen else None}, expected {CLIENT}")
        self.assertEqual(app.extents(app.button(EXIT_CAPTION)), EXIT_RECT)
        self.assertEqual(app.extents(app.row(4)), row_rect(4))
        with open(app.log_path) as log:
            modes = re.findall(r"zxdg_toplevel_decoration_v1@\d+\.configure\((\d)\)", log.read())
        self.assertEqual(modes[:1], ["2"], "KWin did not take the frame on itself")
        app.press(EXIT_CAPTION)
        self.assertEqual(app.wait_exit(), 0, app.output())


if __name__ == "__main__":
    unittest.main(verbosity=2)
