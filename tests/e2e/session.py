"""A private X server, D-Bus and AT-SPI for driving the real program.

One Session per test script: libatspi binds to the buses of the first
connection it makes, so the environment must be in place before it is used.
"""

import collections
import os
import subprocess
import time
import unittest
import warnings

import layout
from base import (HERE, PROGRAM, SCREEN_H, SCREEN_W, SCREENSHOTS, Private, XServer,  # noqa: F401
                  find_free_display, save_png, spawn, stop, wait_equal, wait_for)

# The names the tests have always used for these.
_spawn, _stop, write_png = spawn, stop, save_png

TITLE = "Проверь себя!"
BOX_TITLE = "halfbottle"
BOX_TEXT = "Конец теста"
QUESTION = "Перед вами бутылка какого-нибудь напитка. Как вы считаете бутылка..."
SCALE = "1 — Уверен, 5 — Не уверен"
STATEMENTS = ["Наполовину пустая", "Наполовину полная",
              "Зависит от содержимого", "Без разницы"]
EXIT_CAPTION = "Выход"
REPEAT_CAPTION = "Поторить"

# Where the form description puts the window on the screen and the controls
# in its client area.
WINDOW_RECT = layout.bounds(layout.form_name())
EXIT_RECT = layout.bounds("BitBtn1")
REPEAT_RECT = layout.bounds("Button1")
PANEL_RECT = layout.bounds("Panel1")
ROWS = ["RadioGroup1", "RadioGroup2", "RadioGroup3", "RadioGroup4"]
# The labels with their texts, the statements' beside their rows.
LABELS = {"Label1": QUESTION, "Label2": "Уверен", "Label3": "Не уверен",
          **{f"Label{k + 4}": statement for k, statement in enumerate(STATEMENTS)}}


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
    return layout.bounds(ROWS[row - 1])


def item_rect(row, rating):
    """The cell of the rating's item: the radio group lays its items out in
    equal columns between its insets, below its caption's line."""
    x, y, w, h = row_rect(row)
    columns = layout.OBJECTS[ROWS[row - 1]].get("Columns", 1)
    width = (w - 10) // columns
    return (x + 8 + width * (rating - 1), y + 14, width, h - 18)


def centre(rect):
    x, y, w, h = rect
    return (x + w // 2, y + h // 2)


class Buses(Private):
    """A private session bus with the AT-SPI bus and registry beside a display
    server the subclass starts."""

    def _start_buses(self):
        """The session bus (unless started already) and AT-SPI for self.env,
        then libatspi bound to them."""
        if "DBUS_SESSION_BUS_ADDRESS" not in self.env:
            self._start_dbus()
        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], log="atspi.log")
        wait_for(self._atspi_bus_up, 10, what="the AT-SPI bus")
        self.spawn(["/usr/libexec/at-spi2-registryd"], log="atspi.log")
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
        dbus = self.spawn(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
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


class Session(XServer, Buses):
    """Xvfb + session bus + AT-SPI bus and registry, torn down by PID."""

    def start(self):
        self._start_xvfb()
        self._start_buses()

    def launch(self, args=()):
        return App(self, list(args))


class App:
    """One run of the program, seen through X and AT-SPI."""

    PLATFORM = "xcb"

    def __init__(self, session, args=(), extra_env=None):
        """extra_env: variables to add, or to drop where the value is None."""
        import pyatspi
        self.pyatspi = pyatspi
        self.s = session
        self.log_path = os.path.join(session.tmp, f"program-{time.monotonic_ns()}.log")
        env = dict(session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_QPA_PLATFORM=self.PLATFORM)
        env.update(extra_env or {})
        env = {k: v for k, v in env.items() if v is not None}
        with open(self.log_path, "w") as log:
            self.process = spawn([PROGRAM, *args], env=env, stdout=log,
                                 stderr=log, stdin=subprocess.DEVNULL)
        self.pid = self.process.pid
        self._nodes = {}
        try:
            self._arrive()
        except BaseException as error:
            self.kill()
            raise AssertionError(f"{error}; program output:\n{self.output()}") from None

    def _arrive(self):
        self.wid = self.s.wait_window(self.process, TITLE)
        self._attach()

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

    def _find_app(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        apps = [app for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount))
                if app is not None and app.get_process_id() == self.pid]
        if len(apps) > 1:
            raise AssertionError(f"the program is listed {len(apps)} times")
        return apps[0] if apps else None

    def kill(self):
        stop(self.process)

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

    def act(self, node, name):
        """Does the node's action of that name over AT-SPI."""
        action = node.get_action_iface()
        return action.do_action([action.get_action_name(i) for i in range(action.get_n_actions())]
                                .index(name))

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


def start_module_session(kind=None):
    """One session of that kind (a Session by default) for all of a module's
    tests, stopped when the module is done; a module's setUpModule."""
    global _session
    _session = (kind or Session)().__enter__()
    unittest.addModuleCleanup(_session.stop)


def setUpModule():
    start_module_session()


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

    def assertEventually(self, read, expected, what, timeout=3.0):
        """Waits until read() returns expected; fails with the last reading."""
        try:
            wait_equal(read, expected, timeout, what)
        except AssertionError as error:
            self.fail(str(error))

    _assertShows = assertEventually

    def assertState(self, rows, panel, timeout=3.0):
        """Waits for the rows as [(enabled, checked rating)] and the panel text."""
        self.assertEventually(self.app.state, (list(rows), panel), "window shows", timeout)

    def assertHolds(self, rows, panel, seconds):
        """The rows and the panel as given at every reading for that long."""
        deadline = time.monotonic() + seconds
        while True:
            self.assertEqual(self.app.state(), (list(rows), panel), "window shows")
            if time.monotonic() > deadline:
                return
            time.sleep(0.02)

    def assertStart(self):
        self.assertState(*self.START)

    def assertFocus(self, expected, timeout=3.0):
        """expected: (row number, item name) or (button caption, None)."""
        self.assertEventually(self.app.focused, expected, "focus is on", timeout)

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
    """A private X server with no buses at all."""
    return XServer().__enter__()
