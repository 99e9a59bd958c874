"""A private headless Wayland compositor, D-Bus and AT-SPI for the program.

There is no X server here: the accessibility bus is found through the session
bus, and the program is driven by AT-SPI actions alone, since a Wayland client
cannot send input to another one.
"""

import os
import subprocess
import time
import warnings

import session
from session import PROGRAM, wait_for, _spawn


class WaylandSession(session.Buses):
    """weston (headless) + session bus + AT-SPI bus and registry."""

    def __init__(self):
        super().__init__("halfbottle-wayland-")
        self._x_display = None

    def start(self):
        runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(runtime, 0o700)
        socket = f"halfbottle-{os.getpid()}"
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("QT_", "DBUS_", "AT_SPI", "WAYLAND", "XDG_"))
                    and k not in ("DISPLAY", "XAUTHORITY")}
        self.env.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=socket)
        with open(os.path.join(self.tmp, "weston.log"), "w") as log:
            self.processes.append(_spawn(
                ["weston", "--backend=headless-backend.so", f"--socket={socket}",
                 "--use-pixman", "--width=1280", "--height=1024", "--idle-time=0"],
                env=self.env, stdout=log, stderr=log))
        # The lock file comes first, the socket once weston accepts clients.
        wait_for(lambda: self._check_alive() and os.path.exists(os.path.join(runtime, socket))
                 and self._weston_ready(), 10, what="weston")
        self._start_buses()

    def _check_alive(self):
        if self.processes[0].poll() is not None:
            raise RuntimeError(f"weston exited: {self.log()}")
        return True

    def _weston_ready(self):
        # The desktop shell is loaded last, once the output is up.
        return "desktop-shell" in self.log()

    def log(self):
        with open(os.path.join(self.tmp, "weston.log")) as log:
            return log.read()[-2000:]

    def x_display(self):
        """An X server beside the compositor, as XWayland is on a desktop."""
        if self._x_display is None:
            read_fd, write_fd = os.pipe()
            self.processes.append(_spawn(
                ["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp"],
                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            os.close(write_fd)
            with os.fdopen(read_fd) as pipe:
                number = pipe.readline().strip()
            if not number:
                raise RuntimeError("Xvfb did not start")
            self._x_display = ":" + number
        return self._x_display

    def launch(self, extra_env=None):
        """extra_env: variables to add, or to drop where the value is None."""
        return WaylandApp(self, extra_env or {})


class WaylandApp(session.App):
    """One run of the program on the Wayland platform, seen through AT-SPI."""

    def __init__(self, wayland, extra_env):
        import pyatspi
        self.pyatspi = pyatspi
        self.s = wayland
        self.log_path = os.path.join(wayland.tmp, f"program-{time.monotonic_ns()}.log")
        env = dict(wayland.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_QPA_PLATFORM="wayland")
        env.update(extra_env)
        env = {k: v for k, v in env.items() if v is not None}
        with open(self.log_path, "w") as log:
            self.process = _spawn([PROGRAM], env=env, stdout=log, stderr=log,
                                  stdin=subprocess.DEVNULL)
        self.pid = self.process.pid
        self._nodes = {}
        try:
            self._attach()
        except BaseException as error:
            self.kill()
            raise AssertionError(f"{error}; program output:\n{self.output()}") from None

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

    def act(self, node, name, timeout_ms=300):
        """Runs the node's AT-SPI action. An action whose handler opens a modal
        box answers only when the box closes: the call then gives up quietly."""
        with warnings.catch_warnings():
            # Flagged deprecated, but this libatspi has nothing in its place.
            warnings.simplefilter("ignore", DeprecationWarning)
            action = node.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
        if name not in names:
            raise AssertionError(f"{node.name!r} has no action {name!r}, only {names}")
        self.pyatspi.setTimeout(timeout_ms, 5000)
        try:
            action.doAction(names.index(name))
        except Exception:
            pass
        finally:
            self.pyatspi.setTimeout(2000, 5000)

    def choose(self, row, rating):
        self.act(dict(self.items(row))[rating], "Toggle")

    def press(self, caption):
        self.act(self.button(caption), "Press")

    def wait_box(self, timeout=5.0):
        return wait_for(self.box, timeout, what="the message box")

    def wait_no_box(self, timeout=5.0):
        wait_for(lambda: self.box() is None, timeout, what="the message box to close")
