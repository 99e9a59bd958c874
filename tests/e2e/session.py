"""A private X server, D-Bus and AT-SPI for driving the real program.

One Session per test script: libatspi binds to the buses of the first
connection it makes, so the environment must be in place before it is used.
"""

import collections
import ctypes
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest
import warnings
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = os.environ.get("HALFBOTTLE") or os.path.normpath(
    os.path.join(HERE, "..", "..", "build", "halfbottle"))
SCREENSHOTS = os.environ.get("SCREENSHOTS") or os.path.join(
    os.path.dirname(PROGRAM), "screenshots")

SCREEN_W, SCREEN_H = 1280, 1024
TITLE = "Проверь себя!"
BOX_TITLE = "halfbottle"
BOX_TEXT = "Конец теста"
STATEMENTS = ["Наполовину пустая", "Наполовину полная",
              "Зависит от содержимого", "Без разницы"]
EXIT_CAPTION = "Выход"
REPEAT_CAPTION = "Поторить"

# Client-area layout of the window.
WINDOW_RECT = (251, 146, 500, 414)
EXIT_RECT = (360, 344, 75, 25)
REPEAT_RECT = (240, 336, 75, 25)
PANEL_RECT = (16, 328, 185, 41)


# A whole run: the ratings chosen in the four rows, the verdict the panel
# shows behind the end message, and the total it shows once that is closed.
Run = collections.namedtuple("Run", "answers verdict total")
WHOLE_RUN = Run((2, 4, 3, 5), "Вы реалист", "14")


def behind_box(run):
    """(rows, panel) while the run's end message is up."""
    return [(True, r) for r in run.answers], run.verdict


def finished(run):
    """(rows, panel) once the run's end message is closed."""
    return [(False, r) for r in run.answers], run.total


def row_rect(row):
    return (248, 136 + 48 * (row - 1), 225, 33)


def item_rect(row, rating):
    x, y, _, _ = row_rect(row)
    return (x + 8 + 43 * (rating - 1), y + 14, 43, 15)


def centre(rect):
    x, y, w, h = rect
    return (x + w // 2, y + h // 2)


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


def _die_with_parent():
    """If the test itself is killed (a ctest timeout), its servers go too."""
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def _spawn(argv, **kwargs):
    return subprocess.Popen(argv, preexec_fn=_die_with_parent, **kwargs)


def _stop(process, timeout=3.0):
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


class Buses:
    """A private session bus with the AT-SPI bus and registry beside a display
    server the subclass starts; everything it started is stopped by PID."""

    def __init__(self, prefix):
        self.tmp = tempfile.mkdtemp(prefix=prefix)
        self.processes = []
        self.env = None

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
        raise NotImplementedError

    def _start_buses(self):
        """The session bus and AT-SPI for self.env, then libatspi bound to them."""
        self._start_dbus()
        with open(os.path.join(self.tmp, "atspi.log"), "w") as log:
            self.processes.append(_spawn(
                ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                env=self.env, stdout=log, stderr=log))
            wait_for(self._atspi_bus_up, 10, what="the AT-SPI bus")
            self.processes.append(_spawn(
                ["/usr/libexec/at-spi2-registryd"], env=self.env, stdout=log, stderr=log))
        # libatspi finds the buses through these, so set them before import.
        os.environ.pop("WAYLAND_DISPLAY", None)
        if "DISPLAY" in self.env:
            os.environ["DISPLAY"] = self.env["DISPLAY"]
        else:
            os.environ.pop("DISPLAY", None)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", ImportWarning)
            import pyatspi
        pyatspi.setTimeout(2000, 5000)

    def _start_dbus(self):
        dbus = _spawn(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env)
        self.processes.append(dbus)
        address = dbus.stdout.readline().decode().strip()
        dbus.stdout.close()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _atspi_bus_up(self):
        return subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            timeout=5).returncode == 0

    def stop(self):
        for process in reversed(self.processes):
            _stop(process)
        self.processes.clear()
        shutil.rmtree(self.tmp, ignore_errors=True)


class Session(Buses):
    """Xvfb + session bus + AT-SPI bus and registry, torn down by PID."""

    def __init__(self):
        super().__init__("halfbottle-e2e-")
        self.display = None
        self.x = None

    def start(self):
        self._start_xvfb()
        from Xlib import display as xdisplay
        self.x = xdisplay.Display(self.display)
        self._start_buses()

    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        with open(os.path.join(self.tmp, "xvfb.log"), "w") as log:
            self.processes.append(_spawn(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                 f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=log))
        os.close(write_fd)
        # Xvfb picks a free display itself and reports it once it accepts clients.
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("QT_", "DBUS_", "AT_SPI", "WAYLAND"))}
        self.env["DISPLAY"] = self.display
        self.env.pop("XAUTHORITY", None)

    def stop(self):
        if self.x is not None:
            try:
                self.x.close()
            except Exception:
                pass
            self.x = None
        super().stop()

    def launch(self, args=()):
        return App(self, list(args))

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

    # X windows

    def _atom(self, name):
        return self.x.intern_atom(name)

    def window_name(self, wid):
        window = self.x.create_resource_object("window", wid)
        prop = window.get_full_property(self._atom("_NET_WM_NAME"),
                                        self._atom("UTF8_STRING"))
        if prop is None:
            return None
        value = prop.value
        return value.decode("utf-8") if isinstance(value, bytes) else str(value)

    def clients(self):
        """The top-level windows: without a window manager, the root's children."""
        return self.x.screen().root.query_tree().children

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

    def screenshot(self, name, rect=None):
        """Saves the screen area (default: all of it) as PNG; returns the path."""
        from Xlib import X
        x, y, w, h = rect or (0, 0, SCREEN_W, SCREEN_H)
        image = self.x.screen().root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        os.makedirs(SCREENSHOTS, exist_ok=True)
        path = os.path.join(SCREENSHOTS, name + ".png")
        write_png(path, w, h, image.data)
        return path

    def pixels(self, rect):
        from Xlib import X
        x, y, w, h = rect
        return self.x.screen().root.get_image(x, y, w, h, X.ZPixmap,
                                              0xFFFFFFFF).data


def write_png(path, width, height, bgrx):
    """Writes 32-bit BGRX pixels as an RGB PNG."""
    rows = bytearray()
    stride = width * 4
    for row in range(height):
        line = bgrx[row * stride:(row + 1) * stride]
        rgb = bytearray(width * 3)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        rows += b"\x00" + rgb

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
        out.write(chunk(b"IEND", b""))


class App:
    """One run of the program, seen through X and AT-SPI."""

    def __init__(self, session, args):
        import pyatspi
        self.pyatspi = pyatspi
        self.s = session
        self.log_path = os.path.join(session.tmp, f"program-{time.monotonic_ns()}.log")
        env = dict(session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_QPA_PLATFORM="xcb")
        with open(self.log_path, "w") as log:
            self.process = _spawn([PROGRAM, *args], env=env, stdout=log,
                                  stderr=log, stdin=subprocess.DEVNULL)
        self.pid = self.process.pid
        self._nodes = {}
        try:
            self.wid = wait_for(self._main_window, 10, what="the program's window")
            self._attach()
        except BaseException as error:
            self.kill()
            raise AssertionError(f"{error}; program output:\n{self.output()}") from None

    def _attach(self):
        """Finds the program and its window in the accessibility tree."""
        self.app = wait_for(self._find_app, 10, what="the program on AT-SPI")
        self.app.set_cache_mask(self.pyatspi.Atspi.Cache.NONE)
        self.window = wait_for(lambda: self.find(self.app, "", TITLE, depth=1),
                               5, what="the window in the accessibility tree")

    def output(self):
        try:
            with open(self.log_path) as log:
                return log.read()[-2000:]
        except OSError:
            return ""

    def _main_window(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"program exited with {self.process.returncode}")
        for wid, name in self.s.windows_of(self.pid).items():
            if name == TITLE:
                return wid
        return None

    def _find_app(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == self.pid:
                return app
        return None

    def kill(self):
        _stop(self.process)

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=5.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program is still running") from None

    # accessibility tree

    def find_all(self, root, role="", name=None, depth=12):
        """Descendants with the role name (e.g. "radio button") and name."""
        found = []

        def walk(node, level):
            if level > depth:
                return
            for index in range(node.childCount):
                child = node.getChildAtIndex(index)
                if child is None:
                    continue
                if ((not role or child.getRoleName() == role)
                        and (name is None or child.name == name)):
                    found.append(child)
                walk(child, level + 1)

        walk(root, 1)
        return found

    def find(self, root, role="", name=None, depth=12):
        found = self.find_all(root, role, name, depth)
        return found[0] if found else None

    def need(self, root, role, name, timeout=3.0):
        return wait_for(lambda: self.find(root, role, name), timeout,
                        what=f"{role or 'node'} {name!r}")

    @staticmethod
    def has(node, state):
        return node.getState().contains(state)

    def actions(self, node):
        """{action name: key binding}"""
        action = self.pyatspi.Atspi.Action
        with warnings.catch_warnings():
            # Flagged deprecated, but this libatspi has nothing in its place.
            warnings.simplefilter("ignore", DeprecationWarning)
            return {action.get_action_name(node, i): action.get_key_binding(node, i)
                    for i in range(action.get_n_actions(node))}

    # The widgets live as long as the window: look each up once.

    def _once(self, key, lookup):
        if key not in self._nodes:
            self._nodes[key] = lookup()
        return self._nodes[key]

    def row(self, k):
        return self._once(("row", k), lambda: self.need(
            self.window, "panel", STATEMENTS[k - 1]))

    def items(self, k):
        """The row's radio buttons as [(rating, node)]."""
        return self._once(("items", k), lambda: [
            (int(node.name), node)
            for node in self.find_all(self.row(k), "radio button", depth=1)])

    def button(self, caption):
        return self._once(("button", caption), lambda: self.need(
            self.window, "push button", caption))

    def panel_label(self):
        """The label inside the result panel."""
        def lookup():
            labels = [node for node in self.find_all(self.window, "label")
                      if _inside(self.extents(node), PANEL_RECT)]
            if len(labels) != 1:
                raise AssertionError(f"expected one label in the result panel, got "
                                     f"{[node.name for node in labels]}")
            return labels[0]
        return self._once("panel", lookup)

    def panel_text(self):
        return self.panel_label().name

    def extents(self, node):
        """Node's rectangle relative to the window's client area."""
        box = node.get_extents(self.pyatspi.DESKTOP_COORDS)
        wx, wy, _, _ = self.s.geometry(self.wid)
        return (box.x - wx, box.y - wy, box.width, box.height)

    def state(self):
        """Each row as (enabled, checked rating or None), plus the panel text."""
        if not self.running():
            raise AssertionError(f"the program ended with {self.process.returncode}")
        rows = []
        for k in range(1, 5):
            row = self.row(k)
            checked = [rating for rating, item in self.items(k)
                       if self.has(item, self.pyatspi.STATE_CHECKED)]
            rows.append((self.has(row, self.pyatspi.STATE_ENABLED),
                         checked[0] if len(checked) == 1 else tuple(checked) or None))
        return rows, self.panel_text()

    def focused(self):
        """(row number or caption, item name) of the node with the focus."""
        focused = self.pyatspi.STATE_FOCUSED
        for caption in (EXIT_CAPTION, REPEAT_CAPTION):
            if self.has(self.button(caption), focused):
                return (caption, None)
        for k in range(1, 5):
            for rating, item in self.items(k):
                if self.has(item, focused):
                    return (k, str(rating))
        return None

    # the message box

    def box(self):
        """The alert showing the end-of-run text, or None."""
        for alert in self.find_all(self.app, "alert", depth=1):
            if alert.name == BOX_TEXT or self.find(alert, "label", BOX_TEXT, depth=1):
                return alert
        return None

    def box_window(self):
        for wid, name in self.s.windows_of(self.pid).items():
            if wid != self.wid and name == BOX_TITLE:
                return wid
        return None

    def wait_box(self, timeout=5.0):
        alert = wait_for(self.box, timeout, what="the message box")
        wid = wait_for(self.box_window, timeout, what="the message box's window")
        return alert, wid

    def wait_no_box(self, timeout=5.0):
        wait_for(lambda: self.box() is None and self.box_window() is None,
                 timeout, what="the message box to close")

    # input

    def focus(self):
        self.s.focus(self.wid)

    def click(self, rect):
        x, y = centre(rect)
        wx, wy, _, _ = self.s.geometry(self.wid)
        self.s.click_at(wx + x, wy + y)

    def choose(self, row, rating, dx=None):
        """Clicks the item's cell, at dx from its left edge (default: centre)."""
        x, y, w, h = item_rect(row, rating)
        if dx is not None:
            x, w = x + dx, 1
        self.click((x, y, w, h))

    def click_node(self, node):
        box = node.get_extents(self.pyatspi.DESKTOP_COORDS)
        self.s.click_at(box.x + box.width // 2, box.y + box.height // 2)

    def key(self, *keys):
        """Keys to the main window, which first gets the X focus."""
        self.focus()
        self.s.key(*keys)

    def screenshot(self, name, with_box=False):
        rect = self.s.geometry(self.wid)
        if with_box and self.box_window():
            bx, by, bw, bh = self.s.geometry(self.box_window())
            x0, y0 = min(rect[0], bx), min(rect[1], by)
            x1 = max(rect[0] + rect[2], bx + bw)
            y1 = max(rect[1] + rect[3], by + bh)
            rect = (x0, y0, x1 - x0, y1 - y0)
        return self.s.screenshot(name, rect)


def _inside(rect, outer):
    x, y, w, h = rect
    ox, oy, ow, oh = outer
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


_session = None


def setUpModule():
    global _session
    _session = Session().__enter__()
    unittest.addModuleCleanup(_session.stop)


def session():
    return _session


class AppCase(unittest.TestCase):
    """Starts the program for each test and makes sure it is gone after."""

    START = ([(True, None), (False, None), (False, None), (False, None)], "")
    start_each_test = True

    def setUp(self):
        self.s = session()
        if self.start_each_test:
            self.start()

    def start(self, args=()):
        app = self.s.launch(args)
        self.addCleanup(app.kill)
        self.app = app
        self.pyatspi = app.pyatspi
        return app

    def _assertShows(self, read, expected, what, timeout):
        """Waits until read() returns expected; fails with the last reading."""
        seen = []

        def matches():
            seen[:] = [read()]
            return seen[0] == expected

        try:
            wait_for(matches, timeout)
        except AssertionError as error:
            self.fail(f"{what} {seen[0] if seen else error}, expected {expected}")

    def assertState(self, rows, panel, timeout=3.0):
        """Waits for the rows as [(enabled, checked rating)] and the panel text."""
        self._assertShows(self.app.state, (list(rows), panel), "window shows", timeout)

    def assertStart(self):
        self.assertState(*self.START)

    def assertFocus(self, expected, timeout=3.0):
        """expected: (row number, item name) or (button caption, None)."""
        self._assertShows(self.app.focused, expected, "focus is on", timeout)

    def assertEnabled(self, k, timeout=3.0):
        wait_for(lambda: self.app.has(self.app.row(k), self.pyatspi.STATE_ENABLED),
                 timeout, what=f"row {k} to be enabled")

    def run_answers(self, answers):
        """Chooses the ratings by mouse, each row opening the next; returns
        the message box as (alert, window)."""
        for k, rating in enumerate(answers, start=1):
            self.app.choose(k, rating)
            if k < 4:
                self.assertEnabled(k + 1)
        return self.app.wait_box()

    def close_box(self, how):
        """how: "OK" (click), "Return", "Escape" or "close box"."""
        alert, wid = self.app.wait_box()
        if how == "OK":
            self.app.click_node(self.app.need(alert, "push button", "OK"))
        elif how == "close box":
            self.s.delete_window(wid)
        else:
            self.s.focus(wid)
            self.s.key(how)
        self.app.wait_no_box()

    def take_run(self, run=WHOLE_RUN, close="Return"):
        """A whole run by mouse: the verdict behind the end message, the box
        closed by `close` (see close_box), then the total."""
        self.run_answers(run.answers)
        self.assertState(*behind_box(run))
        self.close_box(close)
        self.assertState(*finished(run))


def start_bare_display():
    """A private X server with no buses at all, as a Session without start()."""
    bare = Session()
    try:
        bare._start_xvfb()
        from Xlib import display as xdisplay
        bare.x = xdisplay.Display(bare.display)
    except BaseException:
        bare.stop()
        raise
    return bare


def find_free_display():
    """A display number no X server holds."""
    for number in range(4242, 4342):
        if not (os.path.exists(f"/tmp/.X{number}-lock")
                or os.path.exists(f"/tmp/.X11-unix/X{number}")):
            return f":{number}"
    raise RuntimeError("no free display number")
