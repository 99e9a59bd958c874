"""A private headless Wayland compositor, D-Bus and AT-SPI for the program.

There is no X server here: the accessibility bus is found through the session
bus, and the program is driven by AT-SPI actions alone, since a Wayland client
cannot send input to another one.
"""

import os
import warnings

import base
import session
from session import wait_for


class WaylandSession(session.Buses):
    """weston (headless) + session bus + AT-SPI bus and registry."""

    def __init__(self):
        super().__init__("halfbottle-wayland-")
        self._x_display = None

    def start(self):
        socket = f"halfbottle-{os.getpid()}"
        self.env["WAYLAND_DISPLAY"] = socket
        weston = self.spawn(
            ["weston", "--backend=headless-backend.so", f"--socket={socket}",
             "--use-pixman", f"--width={base.SCREEN_W}", f"--height={base.SCREEN_H}",
             "--idle-time=0"], log="weston.log")

        def ready():
            if weston.poll() is not None:
                raise RuntimeError(f"weston exited: {self.log()}")
            # The lock file comes first, the socket once weston accepts clients;
            # the desktop shell is loaded last, once the output is up.
            return (os.path.exists(os.path.join(self.runtime, socket))
                    and "desktop-shell" in self.log())

        wait_for(ready, 10, what="weston")
        self._start_buses()

    def log(self):
        with open(os.path.join(self.tmp, "weston.log")) as log:
            return log.read()[-2000:]

    def x_display(self):
        """An X server beside the compositor, as XWayland is on a desktop."""
        if self._x_display is None:
            process, self._x_display = base.start_xvfb()
            self.processes.append(process)
        return self._x_display

    def launch(self, extra_env=None):
        """extra_env: variables to add, or to drop where the value is None."""
        return WaylandApp(self, extra_env=extra_env)


class WaylandApp(session.App):
    """One run of the program on the Wayland platform, seen through AT-SPI."""

    PLATFORM = "wayland"

    def _arrive(self):
        self._attach()

    def _find_app(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"program exited with {self.process.returncode}")
        return super()._find_app()

    def extents(self, node):
        """Node's rectangle relative to the window's client area."""
        box = node.get_extents(self.pyatspi.DESKTOP_COORDS)
        origin = self.window.get_extents(self.pyatspi.DESKTOP_COORDS)
        return (box.x - origin.x, box.y - origin.y, box.width, box.height)

    def client_size(self):
        box = self.window.get_extents(self.pyatspi.DESKTOP_COORDS)
        return (box.width, box.height)

    def act(self, node, name):
        """Runs the node's AT-SPI action, which is answered at once, also
        where what it sets off opens a modal box."""
        with warnings.catch_warnings():
            # Flagged deprecated, but this libatspi has nothing in its place.
            warnings.simplefilter("ignore", DeprecationWarning)
            action = node.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
        if name not in names:
            raise AssertionError(f"{node.name!r} has no action {name!r}, only {names}")
        if not action.doAction(names.index(name)):
            raise AssertionError(f"{node.name!r} refused its action {name!r}")

    def choose(self, row, rating):
        self.act(dict(self.items(row))[rating], "Toggle")

    def press(self, caption):
        self.act(self.button(caption), "Press")

    def wait_box(self, timeout=5.0):
        return wait_for(self.box, timeout, what="the message box")

    def wait_no_box(self, timeout=5.0):
        wait_for(lambda: self.box() is None, timeout, what="the message box to close")
