"""The end message under X11 window managers that offer to minimise and
maximise it: neither loses it, it comes back at once, Return closes it from
the keyboard alone and the total shows; its frame stays centred on the
screen. Asked of the manager as a pager or taskbar asks it (ICCCM's iconic
state, EWMH's maximised states), which is what the frames' buttons do inside
the manager; kwin_x11's Breeze button is also clicked."""

import unittest

import session as e2e
from box_states import breeze_button
from session import AppCase, WHOLE_RUN, behind_box, finished, wait_for
from wm import WmSession

MANAGERS = ("kwin_x11", "openbox")
MAXIMISED = ("maximized_vert", "maximized_horz")


def setUpModule():
    e2e.start_module_session(WmSession)


class BoxUnderManagers(AppCase):

    start_each_test = False

    def open_box(self):
        self.start()
        self.assertStart()
        _, wid = self.run_answers(WHOLE_RUN.answers)
        self.assertState(*behind_box(WHOLE_RUN))
        return wid

    def assertCentred(self, what):
        """The box's frame, not its client area, centred on the screen within 1 px."""
        def off_centre():
            wid = self.app.box_window()
            if wid is None:
                return "no box"
            x, y, w, h = self.s.outer(wid)
            width, height = self.s.screen
            return (abs(2 * x + w - width) > 2 or abs(2 * y + h - height) > 2) and (x, y, w, h)
        seen = []
        try:
            wait_for(lambda: not seen.append(off_centre()) and seen[-1] is False, 5)
        except AssertionError:
            self.fail(f"{what}: the box's frame is at {seen[-1]} on a {self.s.screen} screen")

    def finish_by_keyboard(self):
        """Return, typed wherever the focus is, closes the box; the total shows; Alt+В ends."""
        wait_for(self.app.box_window, 5, what="the box on the screen again")
        self.assertCentred("back")
        # Typed once the box has the keyboard again: until the manager has
        # given it back, keys go to no window of the program's.
        wait_for(lambda: (box := self.app.box()) is not None and self.app.has(box, self.app.pyatspi.STATE_ACTIVE)
                 and self.s.has_input_focus(self.app.box_window()), 10, what="the box active again")
        self.s.key("Return")
        self.app.wait_no_box()
        self.assertState(*finished(WHOLE_RUN))
        self.s.key("alt+Cyrillic_ve")
        self.assertEqual(self.app.wait_exit(), 0, self.app.output())

    # The manager minimises in its own time: until it has, the box is up,
    # active and centred as before, and a key typed then is lost when it does.
    def minimise(self, wid):
        with self.s.until_unmapped(wid):
            self.s.xdotool("windowminimize", wid)

    def click_minimise(self, wid):
        with self.s.until_unmapped(wid):
            self.s.click_at(*breeze_button(self.s.geometry(wid), 1))

    def maximise(self, wid):
        self.s.wmctrl(wid, "-r", "-b", "add," + ",".join(MAXIMISED))

    def test_minimise_and_maximise(self):
        presses = {"minimise": self.minimise, "maximise": self.maximise}
        for manager in MANAGERS:
            self.s.start_manager(manager)
            cases = dict(presses, **({"Breeze's minimise": self.click_minimise}
                                    if manager == "kwin_x11" else {}))
            for what, press in cases.items():
                with self.subTest(manager=manager, press=what):
                    wid = self.open_box()
                    self.assertCentred("opened")
                    press(wid)
                    self.finish_by_keyboard()


if __name__ == "__main__":
    unittest.main(verbosity=2)
