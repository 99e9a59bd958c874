"""A private headless Wayland compositor, D-Bus and AT-SPI for the program.

There is no X server here: the accessibility bus is found through the session
bus, and the program is driven by AT-SPI actions alone, since a Wayland client
cannot send input to another one.
"""

import json
import os
import shutil
import subprocess
import warnings

import base
import session
from session import wait_for


class WaylandSession(session.Buses):
    """weston (headless) + session bus + AT-SPI bus and registry.

    With on_x, the compositor shows its output in a window on a private X
    server instead, at the screen's size, and what xdotool types or clicks
    there reaches the compositor as a user's input: the way to press what a
    frame draws, which is in no accessibility tree."""

    def __init__(self, on_x=False):
        super().__init__("halfbottle-wayland-")
        self._x_display = None
        # The X server the output is shown on (a base.XServer), if on_x.
        self.output = base.XServer() if on_x else None

    def start(self):
        socket = f"halfbottle-{os.getpid()}"
        self.env["WAYLAND_DISPLAY"] = socket
        self.compositor = self.spawn(["weston", *self._backend(), f"--socket={socket}", "--use-pixman",
                    f"--width={base.SCREEN_W}", f"--height={base.SCREEN_H}", "--idle-time=0"],
                   log="weston.log", env=self._compositor_env())

        def ready():
            self._check_alive()
            # The lock file comes first, the socket once weston accepts clients;
            # the desktop shell is loaded last, once the output is up.
            return (os.path.exists(os.path.join(self.runtime, socket))
                    and "desktop-shell" in self.log())

        wait_for(ready, 10, what="weston")
        self._start_buses()

    def _backend(self):
        if self.output is None:
            return ["--backend=headless-backend.so"]
        # No panel: its launcher would be one stray click away.
        config = os.path.join(self.tmp, "weston.ini")
        with open(config, "w") as out:
            out.write("[shell]\npanel-position=none\n")
        return ["--backend=x11-backend.so", f"--config={config}"]

    def _compositor_env(self):
        """The compositor's environment: on its X server's display, if any."""
        if self.output is None:
            return self.env
        self.output.start()
        return dict(self.env, DISPLAY=self.output.display)

    def _check_alive(self):
        if self.compositor.poll() is not None:
            raise RuntimeError(f"the compositor exited: {self.log()}")
        return True

    def stop(self):
        super().stop()
        if self.output is not None:
            self.output.stop()

    def _log_path(self):
        return os.path.join(self.tmp, "weston.log")

    def log(self):
        with open(self._log_path()) as log:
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


class KWinSession(WaylandSession):
    """kwin_wayland (server-side Breeze frames) on a virtual output, or with
    on_x in a window on a private X server, + session bus + AT-SPI."""

    def start(self):
        socket = f"halfbottle-kwin-{os.getpid()}"
        self.env["WAYLAND_DISPLAY"] = socket
        # The installed binary carries a file capability that a sandbox refuses
        # to exec; a plain copy runs. KWin takes its own platform plugin only
        # under its own name.
        kwin = os.path.join(self.tmp, "bin", "kwin_wayland")
        os.mkdir(os.path.dirname(kwin))
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        # On the session bus KWin runs scripts, which tell what it knows of
        # its windows; what they print goes to its log.
        self._start_dbus()
        env = dict(self._compositor_env(), QT_LOGGING_RULES="kwin_scripting.debug=true")
        where = ["--x11-display", self.output.display] if self.output else ["--virtual"]
        self.compositor = self.spawn([kwin, *where, "--socket", socket, "--width", str(base.SCREEN_W),
                    "--height", str(base.SCREEN_H), "--no-lockscreen"], log="kwin.log", env=env)
        wait_for(lambda: self._check_alive() and os.path.exists(os.path.join(self.runtime, socket)),
                 15, what="KWin")
        self._start_buses()

    def _log_path(self):
        return os.path.join(self.tmp, "kwin.log")

    def frame_sizes(self, caption):
        """The outer sizes of the windows of that caption, as KWin has them."""
        self._scripts = getattr(self, "_scripts", 0) + 1
        mark = f"frame-{self._scripts}"
        script = os.path.join(self.tmp, f"{mark}.js")
        with open(script, "w") as out:
            out.write(f"for (const w of workspace.clientList()) if (w.caption == {json.dumps(caption)})\n"
                      f"    print('{mark} ' + w.frameGeometry.width + ' ' + w.frameGeometry.height);\n"
                      f"print('{mark} end');\n")
        for path, method, *args in (("/Scripting", "loadScript", f"string:{script}", f"string:{mark}"),
                                    ("/Scripting", "start")):
            subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", path,
                            f"org.kde.kwin.Scripting.{method}", *args],
                           env=self.env, check=True, timeout=10, stdout=subprocess.DEVNULL)

        def printed():
            with open(self._log_path()) as log:
                lines = [line.split()[2:] for line in log if line.startswith(f"js: {mark} ")]
            return lines if ["end"] in lines else None

        lines = wait_for(printed, 5, what="KWin's script")
        return [tuple(map(int, line)) for line in lines if line != ["end"]]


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
