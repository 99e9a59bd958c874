"""Started again right after it closed, the window opens where the form puts it.

A new copy's window gets the X id the last copy's had. openbox, busy with the
keymap change xdotool makes to type a key no keycode holds (as on a fresh
machine), withdraws the closed window late, and whatever it does to put that
window back lands on the new one before it is mapped.
"""

import subprocess
import unittest

import session as e2e
from session import AppCase, WINDOW_RECT, wait_for
from wm import WmSession

STARTS = 10


def setUpModule():
    e2e.start_module_session(WmSession)


class QuickRestartUnderOpenbox(AppCase):

    start_each_test = False
    maxDiff = None

    def frame_once_framed(self, app):
        """The frame's rectangle once it stands at the form's place, else the last one seen."""
        seen = []

        def placed():
            if self.s.frame_extents(app.wid) == (0, 0, 0, 0):
                return False
            seen[:] = [self.s.outer(app.wid)]
            return seen[0] == WINDOW_RECT

        try:
            wait_for(placed, 3)
        except AssertionError:
            pass
        return seen[0] if seen else None

    def close_by_accelerator(self, app):
        # The keymap change races the key now and then: type it again.
        for _ in range(3):
            app.key("alt+Cyrillic_ve")
            try:
                self.assertEqual(app.process.wait(2), 0)
                return
            except subprocess.TimeoutExpired:
                continue
        self.fail("Alt+В did not close the window")

    def test_each_start_right_after_the_last_exit(self):
        self.s.start_manager("openbox")
        # Undo the binding the session makes, so that xdotool changes the keymap for each Alt+В.
        subprocess.run(["xmodmap", "-e", "keycode 250 ="], env=self.s.env, check=True, timeout=10)
        frames = []
        for _ in range(STARTS):
            app = self.start()
            frames.append(self.frame_once_framed(app))
            self.close_by_accelerator(app)
        self.assertEqual(frames, [WINDOW_RECT] * STARTS)


if __name__ == "__main__":
    unittest.main(verbosity=2)
