"""The program on Wayland: its own platform plugin under a headless compositor."""

import os
import re
import unittest

from install_layout import DESKTOP
from session import (EXIT_CAPTION, EXIT_RECT, REPEAT_CAPTION, WHOLE_RUN, WINDOW_RECT, behind_box,
                     finished, row_rect, wait_equal, wait_for)
from wayland import WaylandSession

_wayland = None


def setUpModule():
    global _wayland
    _wayland = WaylandSession().__enter__()
    unittest.addModuleCleanup(_wayland.stop)


class OnWayland(unittest.TestCase):

    def start(self, **env):
        app = _wayland.launch(env)
        self.addCleanup(app.kill)
        return app

    def assertShows(self, app, rows, panel):
        try:
            wait_equal(app.state, (rows, panel), 5, "window shows")
        except AssertionError as error:
            self.fail(str(error))

    def test_whole_run_then_exit(self):
        app = self.start()
        start = [(True, None)] + [(False, None)] * 3
        self.assertShows(app, start, "")
        answers = WHOLE_RUN.answers
        for k, rating in enumerate(answers, start=1):
            app.choose(k, rating)
            if k < 4:
                self.assertShows(app, [(True, r) for r in answers[:k]] + [(True, None)]
                                 + [(False, None)] * (3 - k), "")
        box = app.wait_box()
        self.assertShows(app, *behind_box(WHOLE_RUN))
        app.act(app.need(box, "push button", "OK"), "Press")
        app.wait_no_box()
        self.assertShows(app, *finished(WHOLE_RUN))

        app.press(REPEAT_CAPTION)
        self.assertShows(app, start, "")
        app.press(EXIT_CAPTION)
        self.assertEqual(app.wait_exit(), 0, app.output())

    def test_outer_size_holds_and_controls_keep_their_places(self):
        # The compositor places the window: the stored position is not applied.
        # Without server-side decorations Qt draws its own frame (3 px at the
        # sides and bottom, a 30 px title bar) inside the stored outer size.
        _, _, width, height = WINDOW_RECT
        cases = {
            "Qt's decorations": ({}, (width - 6, height - 33)),
            "no decorations": ({"QT_WAYLAND_DISABLE_WINDOWDECORATION": "1"}, (width, height)),
            # With an X server beside it, the program still chooses Wayland:
            # on X there would be no frame at all.
            "started as a Wayland desktop starts it": (
                {"QT_QPA_PLATFORM": None, "XDG_SESSION_TYPE": "wayland",
                 "DISPLAY": _wayland.x_display()}, (width - 6, height - 33)),
        }
        for name, (env, client) in cases.items():
            with self.subTest(name):
                app = self.start(**env)
                wait_for(lambda: app.client_size() == client, 5, what=f"a {client} client area")
                self.assertEqual(app.extents(app.button(EXIT_CAPTION)), EXIT_RECT)
                self.assertEqual(app.extents(app.row(4)), row_rect(4))
                app.press(EXIT_CAPTION)
                self.assertEqual(app.wait_exit(), 0, app.output())

    def test_window_names_its_desktop_entry(self):
        # The compositor finds the menu entry, and so the icon, by this id.
        app = self.start(WAYLAND_DEBUG="client")

        def app_ids():
            with open(app.log_path) as log:
                return set(re.findall(r'set_app_id\("([^"]*)"\)', log.read()))

        ids = wait_for(app_ids, 5, what="the window's app id")
        self.assertEqual({f"{name}.desktop" for name in ids}, {os.path.basename(DESKTOP)})
        app.press(EXIT_CAPTION)
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
