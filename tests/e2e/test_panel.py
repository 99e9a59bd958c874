"""A desktop panel reserves the bottom of a small screen, where the form's
place would put the window's lower part: the window opens in the area the
panel leaves free, moved no more than it takes."""

import os
import subprocess
import unittest

import session as e2e
from session import EXIT_RECT, WINDOW_RECT, AppCase, wait_for
from wm import WmSession

SCREEN = (1024, 600)
PANEL_HEIGHT = 64

# Bottom edge, the screen's whole width, and a strut for what it covers.
PANEL = f"""Global {{
    edge=bottom
    align=left
    margin=0
    widthtype=percent
    width=100
    height={PANEL_HEIGHT}
    setdocktype=1
    setpartialstrut=1
    autohide=0
}}

Plugin {{
    type=space
    Config {{
        Size=2
    }}
}}
"""


class SmallScreen(WmSession):
    screen = SCREEN


def setUpModule():
    e2e.start_module_session(SmallScreen)


class BottomPanel(AppCase):

    start_each_test = False

    def start_panel(self):
        config = os.path.join(self.s.tmp, "panel-config")
        profile = os.path.join(config, "lxpanel", "halfbottle", "panels")
        os.makedirs(profile)
        with open(os.path.join(profile, "panel"), "w") as panel:
            panel.write(PANEL)
        env = dict(self.s.env, XDG_CONFIG_HOME=config)
        with open(os.path.join(self.s.tmp, "lxpanel.log"), "w") as log:
            process = subprocess.Popen(["lxpanel", "--profile", "halfbottle"], env=env,
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        self.addCleanup(lambda: (process.terminate(), process.wait(5)))
        free = (0, 0, SCREEN[0], SCREEN[1] - PANEL_HEIGHT)
        wait_for(lambda: self.s.work_area() == free, 10, what=f"the work area {free}")
        return free

    def test_window_opens_above_the_panel(self):
        self.s.start_manager("openbox")
        free = self.start_panel()
        x, y, w, h = WINDOW_RECT
        self.assertGreater(y + h, free[3], "the form's place must reach under the panel")
        app = self.start()
        expected = (x, free[3] - h, w, h)
        seen = []

        def placed():
            seen[:] = [self.s.outer(app.wid)]
            return seen[0] == expected

        try:
            wait_for(placed, 5)
        except AssertionError:
            self.fail(f"the frame is at {seen[0] if seen else None}, expected {expected} "
                      f"inside the free area {free}")
        print("screenshot:", self.s.screenshot("above-panel", (0, 0, *SCREEN)))
        self.assertStart()
        app.click(EXIT_RECT)
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
