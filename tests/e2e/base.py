"""What every end-to-end run is built on: processes that die with the test,
an environment free of the caller's desktop, a private X server, windows
found by their process and title, and waiting until something holds.

Needs nothing but the standard library to import (Xlib and Pillow are
loaded when used), so that the benchmark can start its display here too.
"""

import contextlib
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = os.environ.get("HALFBOTTLE") or os.path.normpath(
    os.path.join(HERE, "..", "..", "build", "halfbottle"))
SCREENSHOTS = os.environ.get("SCREENSHOTS") or os.path.join(
    os.path.dirname(PROGRAM), "screenshots")
SCREEN_W, SCREEN_H = 1280, 1024

# What a desktop session announces itself by: none of the caller's reaches a test.
DESKTOP_VARIABLES = ("QT_", "DBUS_", "AT_SPI", "WAYLAND", "XDG_", "DISPLAY", "XAUTHORITY")


def clean_env(**extra):
    """The caller's environment without its desktop, plus extra (None: left out)."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(DESKTOP_VARIABLES)}
    env.update({k: v for k, v in extra.items() if v is not None})
    return env


def wait_for(predicate, timeout=5.0, interval=0.05, what="condition"):
    """Polls until predicate() is truthy; returns its value."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except Exception as error:  # AT-SPI objects vanish while polling
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise AssertionError(f"timed out waiting for {what}{detail}")
        time.sleep(interval)


def wait_equal(read, expected, timeout=3.0, what="it shows"):
    """Waits until read() returns expected; fails with the last reading."""
    seen = []

    def matches():
        seen[:] = [read()]
        return seen[0] == expected

    try:
        wait_for(matches, timeout)
    except AssertionError as error:
        raise AssertionError(f"{what} {seen[0] if seen else error}, expected {expected}") from None


def _die_with_parent():
    """If the test itself is killed (a ctest timeout), what it started goes too."""
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def spawn(argv, **kwargs):
    return subprocess.Popen(argv, preexec_fn=_die_with_parent, **kwargs)


def stop(process, timeout=3.0):
    """Asks the process to end, then makes it; waits for it either way."""
    if process is None or process.poll() is not None:
        return
    try:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout)
    except ProcessLookupError:
        pass


def start_xvfb(size=(SCREEN_W, SCREEN_H), stderr=subprocess.DEVNULL, options=()):
    """An Xvfb on a display it picks itself; returns (process, ":N") once it
    accepts clients. options: more of the server's own."""
    read_fd, write_fd = os.pipe()
    width, height = size
    process = spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                     f"{width}x{height}x24", "-nolisten", "tcp", "-noreset", *options],
                    pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=stderr)
    os.close(write_fd)
    with os.fdopen(read_fd, "rb") as pipe:
        number = pipe.readline().strip()
    if not number:
        stop(process)
        raise RuntimeError("Xvfb did not start")
    return process, ":" + number.decode()


def save_png(path, width, height, bgrx):
    """Writes 32-bit BGRX pixels, as X gives them, as an RGB PNG."""
    from PIL import Image
    Image.frombuffer("RGB", (width, height), bytes(bgrx), "raw", "BGRX", 0, 1).save(path)


class Private:
    """A temporary folder and the processes started for one test, all
    stopped by PID and removed when it ends. The environment gets a HOME
    and a runtime folder of its own, so that runs side by side share nothing."""

    def __init__(self, prefix="halfbottle-e2e-"):
        self.tmp = tempfile.mkdtemp(prefix=prefix)
        self.processes = []
        self.home = os.path.join(self.tmp, "home")
        self.runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(self.home, 0o700)
        os.mkdir(self.runtime, 0o700)
        self.env = clean_env(HOME=self.home, XDG_RUNTIME_DIR=self.runtime)

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        pass

    def spawn(self, argv, log=None, **kwargs):
        """Starts argv in self.env (unless given another), its output in the
        log file of that name, and stops it with the rest."""
        kwargs.setdefault("env", self.env)
        if log is not None:
            with open(os.path.join(self.tmp, log), "a") as out:
                process = spawn(argv, stdout=out, stderr=out, **kwargs)
        else:
            process = spawn(argv, **kwargs)
        self.processes.append(process)
        return process

    def stop(self):
        for process in reversed(self.processes):
            stop(process)
        self.processes.clear()
        shutil.rmtree(self.tmp, ignore_errors=True)


class XServer(Private):
    """A private Xvfb and an Xlib connection to it."""

    # Whether a window manager puts each client in a frame of its own: the
    # clients are then the descendants of the root that carry WM_STATE.
    framed = False
    # The screen's width and height.
    screen = (SCREEN_W, SCREEN_H)

    def __init__(self, prefix="halfbottle-e2e-"):
        super().__init__(prefix)
        self.display = None
        self.x = None

    def start(self):
        self._start_xvfb()

    def _start_xvfb(self):
        with open(os.path.join(self.tmp, "xvfb.log"), "w") as log:
            process, self.display = start_xvfb(self.screen, stderr=log)
        self.processes.append(process)
        self.env["DISPLAY"] = self.display
        from Xlib import display as xdisplay
        self.x = xdisplay.Display(self.display)
        self.bind_test_keys()

    def bind_test_keys(self):
        """Gives the keys the tests type that the server's keymap lacks a
        keycode of their own. Otherwise xdotool binds one for each key and
        takes it back right after: a program busy at that moment reads the
        keymap once it is back and sees a key with no symbol."""
        subprocess.run(["xmodmap", "-e", "keycode 250 = Cyrillic_ve"], env=self.env,
                       check=True, timeout=10)

    def stop(self):
        if self.x is not None:
            try:
                self.x.close()
            except Exception:
                pass
            self.x = None
        super().stop()

    def _atom(self, name):
        return self.x.intern_atom(name)

    def has_input_focus(self, wid):
        """Whether the server sends typed keys to the window or one inside it."""
        root = self.x.screen().root.id
        window = self.x.get_input_focus().focus
        # An int is None or PointerRoot: no window of the program's.
        while not isinstance(window, int) and window.id not in (0, root):
            if window.id == wid:
                return True
            window = window.query_tree().parent
        return False

    @contextlib.contextmanager
    def until_unmapped(self, wid, timeout=5.0):
        """Waits, after the block, until the window has been taken off the
        screen (as a manager does when it minimises it). Seen as the server's
        UnmapNotify, so that a window a program shows again at once is not
        missed, as a look at its state could miss it."""
        from Xlib import X
        from Xlib import display as xdisplay
        x = xdisplay.Display(self.display)
        try:
            x.create_resource_object("window", wid).change_attributes(event_mask=X.StructureNotifyMask)
            x.sync()
            yield

            def unmapped():
                while x.pending_events():
                    event = x.next_event()
                    if event.type == X.UnmapNotify and event.window.id == wid:
                        return True
                return False
            wait_for(unmapped, timeout, what=f"window {wid:#x} taken off the screen")
        finally:
            x.close()

    def window_name(self, wid):
        window = self.x.create_resource_object("window", wid)
        prop = window.get_full_property(self._atom("_NET_WM_NAME"),
                                        self._atom("UTF8_STRING"))
        if prop is None:
            return None
        value = prop.value
        return value.decode("utf-8") if isinstance(value, bytes) else str(value)

    def clients(self):
        """The top-level windows of the clients, inside the frames if framed."""
        from Xlib import X
        root = self.x.screen().root
        if not self.framed:
            return root.query_tree().children
        found = []
        wm_state = self._atom("WM_STATE")

        def walk(window):
            try:
                for child in window.query_tree().children:
                    if child.get_full_property(wm_state, X.AnyPropertyType) is not None:
                        found.append(child)
                    else:
                        walk(child)
            except Exception:  # a frame going away meanwhile
                pass

        walk(root)
        return found

    def windows_of(self, pid):
        """Mapped top-level windows of the process as {wid: name}."""
        from Xlib import X
        found = {}
        pid_atom = self._atom("_NET_WM_PID")
        for window in self.clients():
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                prop = window.get_full_property(pid_atom, X.AnyPropertyType)
                if prop is None or prop.value[0] != pid:
                    continue
                found[window.id] = self.window_name(window.id)
            except Exception:
                continue
        return found

    def window_titled(self, process, title):
        """The process's mapped window of that title, or None; fails once it has ended."""
        if process.poll() is not None:
            raise RuntimeError(f"program exited with {process.returncode}")
        return next((wid for wid, name in self.windows_of(process.pid).items()
                     if name == title), None)

    def wait_window(self, process, title, timeout=10.0):
        return wait_for(lambda: self.window_titled(process, title), timeout,
                        what=f"the window {title!r}")

    def geometry(self, wid):
        """(x, y, width, height) of the window on the screen."""
        window = self.x.create_resource_object("window", wid)
        geometry = window.get_geometry()
        origin = window.translate_coords(self.x.screen().root, 0, 0)
        return (-origin.x, -origin.y, geometry.width, geometry.height)

    def delete_window(self, wid):
        """What a window manager sends when the close box is clicked."""
        from Xlib import X
        from Xlib.protocol import event
        window = self.x.create_resource_object("window", wid)
        message = event.ClientMessage(
            window=window, client_type=self._atom("WM_PROTOCOLS"),
            data=(32, [self._atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        # Handled by the server before anything sent after it, through any connection.
        self.x.sync()

    def pixels(self, rect):
        """The screen area's pixels as BGRX bytes."""
        from Xlib import X
        x, y, w, h = rect
        return self.x.screen().root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data

    def screenshot(self, name, rect=None):
        """Saves the screen area (default: all of it) as PNG; returns the path."""
        x, y, w, h = rect or (0, 0, *self.screen)
        os.makedirs(SCREENSHOTS, exist_ok=True)
        path = os.path.join(SCREENSHOTS, name + ".png")
        save_png(path, w, h, self.pixels((x, y, w, h)))
        return path

    # xdotool

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True,
                       timeout=10, stdout=subprocess.DEVNULL)

    def focus(self, wid):
        self.xdotool("windowfocus", "--sync", wid)

    def key(self, *keys):
        """Plain `xdotool key`: with --window a key that closes its box fails
        with BadWindow and leaves the key held down."""
        self.xdotool("key", "--delay", "30", *keys)

    def move_pointer(self, x, y):
        # --sync waits for a motion that never comes if the pointer is there.
        here = self.x.screen().root.query_pointer()
        if (here.root_x, here.root_y) != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def click_at(self, x, y):
        self.move_pointer(x, y)
        self.xdotool("click", "1")


def find_free_display():
    """A display number no X server holds."""
    for number in range(4242, 4342):
        if not (os.path.exists(f"/tmp/.X{number}-lock")
                or os.path.exists(f"/tmp/.X11-unix/X{number}")):
            return f":{number}"
    raise RuntimeError("no free display number")
