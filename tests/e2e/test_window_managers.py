"""Under real window managers the window's size, place and states are the
user's and the manager's once it is open; everything else behaves as without one."""

import unittest

import session as e2e
from session import (AppCase, EXIT_RECT, WHOLE_RUN, WINDOW_RECT, finished, row_rect,
                     wait_for)
from wm import WmSession

MAXIMISED = {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"}


def close_by_manager(case):
    case.s.wmctrl(case.app.wid, "-c")


def close_by_accelerator(case):
    case.app.key("alt+Cyrillic_ve")


def close_by_exit_button(case):
    case.app.click(EXIT_RECT)


# Each manager with one of the ways out, so that every way is taken under one.
MANAGERS = {
    "openbox": close_by_manager,
    "fluxbox": close_by_accelerator,
    "icewm": close_by_exit_button,
    "xfwm4": close_by_manager,
}


def setUpModule():
    e2e.start_module_session(WmSession)


class UnderWindowManagers(AppCase):

    start_each_test = False

    def assertOuter(self, expected, what):
        self.assertEventually(lambda: self.s.outer(self.app.wid), expected,
                              f"{what}: the frame is at", 5)

    def assertRowInPlace(self):
        """The first row where the form puts it inside the window; Qt learns
        of a move from the manager a little after the frame has moved."""
        self.assertEventually(lambda: self.app.extents(self.app.row(1)), row_rect(1),
                              "the first row is at", 5)

    def set_states(self, add, states):
        names = ",".join(state.lower() for state in sorted(states))
        self.s.wmctrl(self.app.wid, "-r", "-b", ("add," if add else "remove,") + names)
        wait_for(lambda: (states <= self.s.states(self.app.wid)) == add, 5,
                 what=f"{names} {'on' if add else 'off'}")

    def test_managers(self):
        for manager, close in MANAGERS.items():
            with self.subTest(manager):
                self.s.start_manager(manager)
                self.start()
                self.check_under_manager(close)

    def check_under_manager(self, close):
        app, s = self.app, self.s
        # The outer size once framed, at the form's place; the controls where the form puts them.
        self.assertOuter(WINDOW_RECT, "at start")
        self.assertRowInPlace()
        framed = s.geometry(app.wid)

        for states in (MAXIMISED, {"FULLSCREEN"}):
            self.set_states(True, states)
            wait_for(lambda: s.geometry(app.wid)[2] > framed[2], 5, what="the window to grow")
            self.set_states(False, states)
            self.assertOuter(WINDOW_RECT, f"restored from {' '.join(sorted(states))}")

        # As a user's drag would: the new size and place stay through a whole run.
        s.wmctrl(app.wid, "-r", "-e", "0,120,90,640,520")
        wait_for(lambda: s.geometry(app.wid)[2:] == (640, 520), 5, what="the resize")
        moved = s.outer(app.wid)
        self.assertNotEqual(moved[:2], WINDOW_RECT[:2])
        self.assertRowInPlace()

        self.run_answers(WHOLE_RUN.answers)
        # The button's left end: the box, centred on the screen, covers the rest
        # of it in the moved window, and a click there would open the box's menu.
        x, y, _, height = EXIT_RECT
        app.click((x, y, 12, height))
        self.assertIsNotNone(app.box(), "the message box went away")
        self.close_box("Return")
        self.assertState(*finished(WHOLE_RUN))
        self.assertOuter(moved, "after a run")
        self.assertEqual(s.states(app.wid) & (MAXIMISED | {"FULLSCREEN"}), set())

        close(self)
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
