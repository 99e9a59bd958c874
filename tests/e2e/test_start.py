"""Starting on desktops that lack something: a display, a session bus, room
for a doubled window."""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

import session as e2e
from base import clean_env as _clean_env, stop
from session import PROGRAM, SCREEN_H, SCREEN_W, TITLE, WINDOW_RECT, wait_for

# Where Qt's own platform plugins are.
PLATFORMS = os.path.join(subprocess.run(["qtpaths6", "--plugin-dir"], capture_output=True, text=True,
                                        check=True).stdout.strip(), "platforms")


def _processes_with_home(home):
    """Command lines of the processes running with HOME=home."""
    found = []
    marker = f"HOME={home}".encode() + b"\0"
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if marker in environ.read() + b"\0":
                    with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                        found.append(cmdline.read().replace(b"\0", b" ").decode())
        except OSError:
            continue
    return found


def _cores_allowed():
    resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


def _run_in(folder, argv, env, timeout=30):
    return subprocess.run(argv, cwd=folder, env=env, preexec_fn=_cores_allowed,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)


# A start that fails says so at once: a few seconds, also with the sanitizers.
FAILS_WITHIN_S = 10


class StartFailures(unittest.TestCase):
    """Without a display the program says why in one line and exits with 1."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="halfbottle-start-")
        # Whether a crash leaves its core file in the working folder here
        # (kernel.core_pattern may hand cores to a collector elsewhere).
        probe = os.path.join(cls.tmp, "probe")
        os.mkdir(probe)
        _run_in(probe, [sys.executable, "-c", "import os; os.abort()"], _clean_env())
        cls.cores_land_here = bool(os.listdir(probe))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def _with_platforms(self, name, keep=lambda plugin: True, change=lambda plugin, data: data):
        """A copy of the program that sees only a copy of Qt's platform plugins, as kept and changed."""
        folder = os.path.join(self.tmp, name)
        platforms = os.path.join(folder, "plugins", "platforms")
        os.makedirs(platforms)
        for plugin in filter(keep, os.listdir(PLATFORMS)):
            with open(os.path.join(PLATFORMS, plugin), "rb") as source:
                data = change(plugin, source.read())
            with open(os.path.join(platforms, plugin), "wb") as copy:
                copy.write(data)
        # Qt reads its folders from a qt.conf beside the program.
        with open(os.path.join(folder, "qt.conf"), "w") as conf:
            conf.write(f"[Paths]\nPlugins = {os.path.join(folder, 'plugins')}\n")
        shutil.copy(PROGRAM, folder)
        return os.path.join(folder, os.path.basename(PROGRAM)), platforms

    @staticmethod
    def _xcb_needing_what_is_not_there(plugin, data):
        if plugin != "libqxcb.so":
            return data
        assert data.count(b"libQt6XcbQpa.so.6") == 1
        return data.replace(b"libQt6XcbQpa.so.6", b"libNoSuchQpa.so.6")

    def test_each_failure(self):
        runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(runtime, 0o700)
        display = e2e.find_free_display()
        without_wayland, _ = self._with_platforms("no-wayland", keep=lambda p: not p.startswith("libqwayland"))
        broken_xcb, broken_platforms = self._with_platforms("broken-xcb", change=self._xcb_needing_what_is_not_there)
        # Kernel mode setting on a device that is not there, whatever this machine has.
        kms_config = os.path.join(self.tmp, "kms.json")
        with open(kms_config, "w") as config:
            config.write('{ "device": "%s" }\n' % os.path.join(self.tmp, "no-dri-card"))
        cases = {
            "DISPLAY unset": (
                _clean_env(),
                "halfbottle: the display platform 'xcb' cannot start: could not connect to display"),
            "no X server": (
                _clean_env(DISPLAY=display),
                f"halfbottle: the display platform 'xcb' cannot start: could not connect to display {display}"),
            "no Wayland compositor": (
                _clean_env(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY="halfbottle-none",
                           XDG_RUNTIME_DIR=runtime),
                "halfbottle: the display platform 'wayland' cannot start: "
                "Failed to create wl_display (No such file or directory)"),
            "a Wayland desktop with neither server": (
                _clean_env(XDG_SESSION_TYPE="wayland", WAYLAND_DISPLAY="halfbottle-none",
                           XDG_RUNTIME_DIR=runtime, DISPLAY=display),
                "halfbottle: the display platform 'wayland' cannot start: "
                "Failed to create wl_display (No such file or directory); "
                f"the display platform 'xcb' cannot start: could not connect to display {display}"),
            "no Wayland platform, asked for": (
                _clean_env(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY="halfbottle-none",
                           XDG_RUNTIME_DIR=runtime),
                "halfbottle: there is no display platform 'wayland'", without_wayland),
            "no such platform": (
                _clean_env(QT_QPA_PLATFORM="halfbottle-none", DISPLAY=display),
                "halfbottle: there is no display platform 'halfbottle-none'"),
            "a platform found that does not load": (
                _clean_env(QT_QPA_PLATFORM="xcb", DISPLAY=display),
                f"halfbottle: the display platform 'xcb' cannot start: cannot load "
                f"{broken_platforms}/libqxcb.so: libNoSuchQpa.so.6: cannot open shared object file: "
                "No such file or directory", broken_xcb),
            "no frame buffer": (
                _clean_env(QT_QPA_PLATFORM="linuxfb:fb=" + os.path.join(self.tmp, "no-fb"),
                           XDG_RUNTIME_DIR=runtime),
                "halfbottle: the display platform 'linuxfb' cannot start: Failed to open framebuffer "
                f"{self.tmp}/no-fb (No such file or directory) / linuxfb: Failed to initialize screen / "
                "no screens available, assuming 24-bit color"),
            "a platform that shows only what Vulkan draws": (
                _clean_env(QT_QPA_PLATFORM="vkkhrdisplay", XDG_RUNTIME_DIR=runtime),
                "halfbottle: the display platform 'vkkhrdisplay' cannot start: "
                "it shows only windows drawn through Vulkan, which this one is not"),
            "no device for EGL": (
                _clean_env(QT_QPA_PLATFORM="eglfs", QT_QPA_EGLFS_INTEGRATION="eglfs_kms",
                           QT_QPA_EGLFS_KMS_CONFIG=kms_config, XDG_RUNTIME_DIR=runtime),
                "halfbottle: the display platform 'eglfs' cannot start: Could not open DRM device"),
            "control characters in the platform's name": (
                _clean_env(QT_QPA_PLATFORM="halfbottle\x1b[31m\nnone", DISPLAY=display),
                "halfbottle: there is no display platform 'halfbottle\\x1b[31m\\nnone'"),
            # libwayland says it first, on a line of its own.
            "Wayland without XDG_RUNTIME_DIR": (
                _clean_env(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY="halfbottle-none"),
                "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n"
                "halfbottle: the display platform 'wayland' cannot start: "
                "XDG_RUNTIME_DIR is not set, so the compositor's socket 'halfbottle-none' cannot be found"),
        }
        for name, (env, line, *program) in cases.items():
            with self.subTest(name):
                folder = os.path.join(self.tmp, name.replace(" ", "-").replace(",", ""))
                os.mkdir(folder)
                try:
                    result = _run_in(folder, program or [PROGRAM], env, FAILS_WITHIN_S)
                except subprocess.TimeoutExpired as hung:
                    self.fail(f"still running after {FAILS_WITHIN_S} s; it said {hung.stderr!r}")
                self.assertEqual(result.returncode, 1, result.stderr.decode())
                self.assertEqual(result.stderr.decode(), line + "\n")
                self.assertEqual(result.stdout, b"")
                if self.cores_land_here:
                    self.assertEqual(os.listdir(folder), [])


class NoSessionBus(unittest.TestCase):
    """With no session bus the program launches none and writes nothing."""

    def setUp(self):
        self.x = e2e.start_bare_display()
        self.addCleanup(self.x.stop)
        self.home, self.runtime = self.x.home, self.x.runtime

    def test_starts_no_bus_and_writes_nothing(self):
        self.assertTrue(shutil.which("dbus-launch"), "dbus-x11 is needed for this test")
        env = _clean_env(DISPLAY=self.x.display, HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                         QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        program = subprocess.Popen([PROGRAM], env=env, cwd=self.home, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(stop, program)
        wid = self.x.wait_window(program, TITLE)
        self.x.delete_window(wid)
        out, err = program.communicate(timeout=10)
        self.assertEqual(program.returncode, 0)
        self.assertEqual((out, err), (b"", b""), "a normal start prints nothing")
        self.assertEqual(_processes_with_home(self.home), [])
        written = [os.path.join(folder, name) for folder, dirs, files in os.walk(self.home)
                   for name in dirs + files]
        self.assertEqual(written, [])


def _machine_id():
    for path in ("/etc/machine-id", "/var/lib/dbus/machine-id"):
        try:
            with open(path) as file:
                return file.readline().strip()
        except OSError:
            continue
    return ""


class DisplayBus(unittest.TestCase):
    """A bus that libdbus launched earlier for the X display (for another
    program) is found through the display, and no second one is launched."""

    def test_uses_the_bus_announced_on_the_display(self):
        machine = _machine_id()
        if not machine:
            self.skipTest("no machine id, so libdbus launches no bus for a display")
        x = e2e.start_bare_display()
        self.addCleanup(x.stop)
        home = x.home
        env = _clean_env(DISPLAY=x.display, HOME=home, QT_QPA_PLATFORM="xcb")
        launched = subprocess.run(
            ["dbus-launch", f"--autolaunch={machine}", "--sh-syntax", "--close-stderr"],
            env=env, capture_output=True, timeout=10, check=True).stdout.decode()
        values = dict(line.split("=", 1) for line in launched.replace(";", "\n").split("\n")
                      if line.startswith("DBUS_SESSION_BUS_"))
        address = values["DBUS_SESSION_BUS_ADDRESS"].strip("'")
        self.addCleanup(os.kill, int(values["DBUS_SESSION_BUS_PID"]), 15)

        program = subprocess.Popen([PROGRAM], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, program)
        wid = x.wait_window(program, TITLE)

        def program_on_the_bus():
            bus = _clean_env(DBUS_SESSION_BUS_ADDRESS=address)
            names = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                 "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
                env=bus, capture_output=True, timeout=5, check=True).stdout.decode()
            for name in (part.split('"')[1] for part in names.split("string ")[1:]):
                owner = subprocess.run(
                    ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                     "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                     "string:" + name], env=bus, capture_output=True, timeout=5).stdout.decode()
                if owner.split()[-1:] == [str(program.pid)]:
                    return True
            return False

        wait_for(program_on_the_bus, 10, what="the program on the display's bus")
        x.delete_window(wid)
        self.assertEqual(program.wait(10), 0)
        daemons = [line for line in _processes_with_home(home) if "dbus-daemon" in line]
        self.assertEqual(len(daemons), 1, daemons)


class UserBusSession(e2e.Session):
    """The session bus only at $XDG_RUNTIME_DIR/bus, as a systemd user session has it."""

    def _start_dbus(self):
        address = "unix:path=" + os.path.join(self.runtime, "bus")
        self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(os.path.join(self.runtime, "bus")), 5,
                 what="the user bus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address


class UserBus(unittest.TestCase):
    """Accessibility finds the user's bus without DBUS_SESSION_BUS_ADDRESS."""

    def test_accessible_through_the_user_bus(self):
        with UserBusSession() as s:
            del s.env["DBUS_SESSION_BUS_ADDRESS"]
            app = s.launch()
            try:
                self.assertEqual(app.window.name, TITLE)
            finally:
                app.kill()


class DoubledScale(unittest.TestCase):
    """At scale factor 2 the window is too large for its place and moves onto the screen."""

    def test_whole_window_on_screen(self):
        x = e2e.start_bare_display()
        self.addCleanup(x.stop)
        env = dict(x.env, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR="2",
                   DBUS_SESSION_BUS_ADDRESS="disabled:")
        program = subprocess.Popen([PROGRAM], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, program)
        wid = x.wait_window(program, TITLE)
        left, top, width, height = x.geometry(wid)
        self.assertEqual((width, height), (2 * WINDOW_RECT[2], 2 * WINDOW_RECT[3]),
                         "moved, never resized")
        self.assertTrue(0 <= left and 0 <= top and left + width <= SCREEN_W
                        and top + height <= SCREEN_H,
                        f"window at {(left, top, width, height)} leaves the screen")
        x.screenshot("scaled-2")


if __name__ == "__main__":
    unittest.main(verbosity=2)
