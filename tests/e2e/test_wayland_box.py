"""The end message on Wayland under Qt's own frame: wide enough that the frame
draws its title whole."""

import subprocess
import unittest

from PIL import ImageFont

from session import BOX_TITLE, WHOLE_RUN, wait_for
from wayland import WaylandSession

# Qt's own frame: 3 px at the sides; at the right three buttons of 18 px, 5 px
# apart and 8 px from the edge, with 5 px more before the title. The title, in
# 14 px text, is centred on the whole bar and cut where the buttons begin.
FRAME_SIDE = 3
BUTTONS = 8 + 3 * 18 + 2 * 5 + 5
TITLE_PIXELS = 14

_wayland = None


def setUpModule():
    global _wayland
    _wayland = WaylandSession().__enter__()
    unittest.addModuleCleanup(_wayland.stop)


def title_width(text):
    """The text's width in the toolkit's default face at the frame's size."""
    path = subprocess.run(["fc-match", "-f", "%{file}", f"sans-serif:pixelsize={TITLE_PIXELS}"],
                          capture_output=True, text=True, check=True).stdout
    return ImageFont.truetype(path, TITLE_PIXELS).getlength(text)


class BoxOnWayland(unittest.TestCase):

    def test_frame_holds_the_whole_title(self):
        app = _wayland.launch()
        self.addCleanup(app.kill)
        for k, rating in enumerate(WHOLE_RUN.answers, start=1):
            app.choose(k, rating)
            if k < 4:
                wait_for(lambda: app.has(app.row(k + 1), app.pyatspi.STATE_ENABLED), 5,
                         what=f"row {k + 1} to open")
        box = app.wait_box()
        frame = box.get_extents(app.pyatspi.DESKTOP_COORDS).width + 2 * FRAME_SIDE
        title = title_width(BOX_TITLE)
        # Centred on the bar, the title's right end is at half of it past the middle.
        self.assertGreaterEqual(frame, title + 2 * BUTTONS,
                                f"a {title:.0f} px title on a {frame} px frame is cut")
        app.act(app.need(box, "push button", "OK"), "Press")
        app.wait_no_box()
        app.press("Выход")
        self.assertEqual(app.wait_exit(), 0, app.output())


if __name__ == "__main__":
    unittest.main(verbosity=2)
