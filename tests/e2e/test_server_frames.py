"""On Wayland under a compositor that draws the frames itself (KWin), the
window's client area is the one it has where Qt draws its own frame, and the
compositor's frame goes around it."""

import os
import re
import shutil
import unittest

from session import EXIT_CAPTION, EXIT_RECT, WINDOW_RECT, row_rect, wait_for
from wayland import WaylandSession

# What Qt's own frame leaves of the outer size (3 px at the sides and the
# bottom, a 30 px title bar), as the Wayland test sees it under weston.
_, _, WIDTH, HEIGHT = WINDOW_RECT
CLIENT = (WIDTH - 6, HEIGHT - 33)

_kwin = None


class KWinSession(WaylandSession):
    """kwin_wayland on a virtual output + session bus + AT-SPI bus and registry."""

    def start(self):
        socket = f"halfbottle-kwin-{os.getpid()}"
        self.env["WAYLAND_DISPLAY"] = socket
        # The installed binary carries a file capability that a sandbox refuses
        # to exec; a plain copy runs. KWin takes its own platform plugin only
        # under its own name.
        kwin = os.path.join(self.tmp, "bin", "kwin_wayland")
        os.mkdir(os.path.dirname(kwin))
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        self.spawn([kwin, "--virtual", "--socket", socket, "--width", "1280", "--height", "1024",
                    "--no-lockscreen"], log="kwin.log")
        wait_for(lambda: self._check_alive() and os.path.exists(os.path.join(self.runtime, socket)),
                 15, what="KWin")
        self._start_buses()

    def _check_alive(self):
        if self.processes[0].poll() is not None:
            raise RuntimeError(f"KWin exited: {self.log()}")
        return True

    def _log_path(self):
        return os.path.join(self.tmp, "kwin.log")

    def log(self):
        with open(self._log_path()) as log:
            return log.read()[-2000:]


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
