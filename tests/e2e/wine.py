"""Windows programs under Wine on the private X server of the end-to-end tests.

Each WineSession has a Wine prefix of its own inside its temporary folder,
made from a template prefix prepared once (`wineboot -i` takes several
seconds; a copy whose system files are hard links takes a fraction of one).
The programs start on the session's Xvfb, bare or under a window manager,
and are read by the tests' own Win32 inspector (tests/win32/win32reader.cpp),
which answers in JSON lines.

With no window manager, Wine waits up to 2 s for one whenever a visible
top-level window (a message box too) is destroyed; under openbox it does not.
"""

import ctypes
import fcntl
import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import unittest

from PIL import Image

import base
import layout
import session as e2e

HERE = os.path.dirname(os.path.abspath(__file__))
# The Windows build the tests read their programs from (scripts/test builds both widths).
WINDOWS_BUILD = os.environ.get("HALFBOTTLE_WINDOWS_BUILD") or os.path.normpath(
    os.path.join(HERE, "..", "..", "build-win32"))
INSPECTOR = os.environ.get("HALFBOTTLE_INSPECTOR") or os.path.join(WINDOWS_BUILD, "tests", "win32",
                                                                 "win32reader.exe")
# Shared by both widths' builds (scripts/setup.sh's build_windows).
# Wine's 64-bit MSAA answers no other process; its 32-bit one reads programs of both widths.
MSAA_INSPECTOR = os.environ.get("HALFBOTTLE_MSAA_INSPECTOR") or INSPECTOR
TEMPLATE = os.environ.get("HALFBOTTLE_WINE_TEMPLATE") or os.path.normpath(
    os.path.join(HERE, "..", "..", "build-wine", "template"))

# No debugging chatter, and no prompt to install Mono or Gecko into a new prefix.
# A UTF-8 locale, so that arguments and titles reach Windows unmangled.
WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=", "LANG": "C.UTF-8", "LC_ALL": None}
# Wine's installed description of a prefix: a prefix made before it changed is out of date.
WINE_INF = "/usr/share/wine/wine.inf"
# The face Windows draws its frame glyphs from (the caption's close cross, which
# the exit button shows). Debian's Wine does not look for its own fonts where
# fonts-wine puts them, but it does in the prefix's Fonts folder.
SYSTEM_FONTS = ("/usr/share/wine/fonts/marlett.ttf",)
# Files Wine only reads once a prefix is made: shared with the template by hard links.
# Everything else (the registry, the .ini files) is copied, since Wine rewrites some in place.
SHARED_SUFFIXES = (".dll", ".exe", ".drv", ".sys", ".tlb", ".ocx", ".cpl", ".acm", ".ax", ".ds", ".nls",
                   ".mui", ".msstyles", ".ttf", ".fon", ".vxd", ".com", ".msi")


# Linux's personality flag that lays out a process's memory without randomisation.
ADDR_NO_RANDOMIZE = 0x0040000


def lay_out_without_randomisation():
    """Every process started from here on (Wine's included) gets a memory
    layout without randomisation.

    Debian's Wine has no preloader to hold the fixed addresses a Windows
    process needs before Linux places anything there. Its 64-bit loader lies
    at 0x7d000000 and the kernel starts its heap anywhere in the next GiB, so
    about one start in a few hundred finds its heap where the shared user
    page must go (0x7ffe0000) and ends with status 1 before the program runs
    ("failed to map the shared user data", said only when Wine's errors are
    on). Laid out in order, the heap begins right after the loader."""
    libc = ctypes.CDLL(None, use_errno=True)
    persona = libc.personality(0xFFFFFFFF)
    if persona != -1 and not persona & ADDR_NO_RANDOMIZE:
        libc.personality(persona | ADDR_NO_RANDOMIZE)


lay_out_without_randomisation()


def wine_env(env, prefix):
    """env with the prefix and Wine's own settings."""
    env = dict(env, WINEPREFIX=prefix)
    for key, value in WINE_ENV.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


def _current(prefix):
    """Whether the prefix exists and was made by the Wine installed now."""
    try:
        with open(os.path.join(prefix, ".update-timestamp")) as stamp:
            made = stamp.read().split()[0]
    except (OSError, IndexError):
        return False
    if os.path.exists(WINE_INF) and made != str(int(os.stat(WINE_INF).st_mtime)):
        return False
    # Fonts installed since the prefix was made are not in it yet.
    fonts = os.path.join(prefix, "drive_c", "windows", "Fonts")
    return all(os.path.lexists(os.path.join(fonts, os.path.basename(font)))
               for font in SYSTEM_FONTS if os.path.exists(font))


def boot(prefix, env, timeout=120):
    """A new prefix made by Wine itself."""
    env = wine_env(env, prefix)
    subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=timeout,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Until the prefix's server ends, its registry may not be on disk yet.
    subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=timeout)


def _make_template(template, env):
    shutil.rmtree(template, ignore_errors=True)
    partial = template + ".partial"
    shutil.rmtree(partial, ignore_errors=True)
    boot(partial, base.clean_env() if env is None else env)
    fonts = os.path.join(partial, "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    for font in SYSTEM_FONTS:
        if os.path.exists(font):
            os.symlink(font, os.path.join(fonts, os.path.basename(font)))
    os.rename(partial, template)


def _link_or_copy(source, target):
    if source.lower().endswith(SHARED_SUFFIXES):
        os.link(source, target)
    else:
        shutil.copy2(source, target)


def new_prefix(path, template=TEMPLATE, env=None):
    """A prefix of its own at path, from the template, which the first caller
    makes; the others wait for it, and none copies it while it is remade."""
    os.makedirs(os.path.dirname(os.path.abspath(template)), exist_ok=True)
    with open(template + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not _current(template):
            _make_template(template, env)
        shutil.copytree(template, path, symlinks=True, copy_function=_link_or_copy)
    return path


def stop_prefix(env):
    """Ends every Wine process of the prefix in env, and its server."""
    subprocess.run(["wineserver", "-k"], env=env, check=False, timeout=30,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def parse_lines(text):
    """The inspector's JSON lines as a list of dicts."""
    return [json.loads(line) for line in text.splitlines() if line.strip()]


class Inspection:
    """One reading of a window by the inspector: the window, its controls, boxes and MSAA objects."""

    def __init__(self, records):
        self.records = records
        windows = self.of("window")
        self.window = windows[0] if windows else None
        self.controls = self.of("control")
        self.boxes = self.of("box")
        self.msaa = {record["hwnd"]: record for record in self.of("msaa")}

    def of(self, kind):
        return [record for record in self.records if record["type"] == kind]

    def by_handle(self, hwnd):
        return next(c for c in self.controls if c["hwnd"] == hwnd)

    def control(self, text, cls=None):
        """The one control with this text (and class, given)."""
        found = [c for c in self.controls if c["text"] == text and (cls is None or c["class"].lower() == cls.lower())]
        if len(found) != 1:
            raise AssertionError(f"{len(found)} controls with the text {text!r}: {self.controls}")
        return found[0]


def by_place(inspection, name):
    """The control the form places where `name` is (a rating item is never one)."""
    bounds = list(layout.bounds(name))
    found = [c for c in inspection.controls
             if c["placed"][:2] == bounds[:2] and c["text"] not in ("1", "2", "3", "4", "5")]
    if len(found) != 1:
        raise AssertionError(f"{len(found)} controls at {bounds[:2]} for {name}")
    return found[0]


def assert_at_form_geometry(case, inspection):
    """Each label, the panel, the buttons, the rows and every rating item where
    the form description puts them, with their texts."""
    for name, text in e2e.LABELS.items():
        with case.subTest(name):
            label = by_place(inspection, name)
            case.assertEqual(label["text"], text)
            _, _, width, height = layout.bounds(name)
            _, _, w, h = label["placed"]
            # An auto-sized label grows to its text; the wrapped one keeps its width.
            case.assertGreaterEqual(w, width)
            case.assertGreaterEqual(h, height)
            if name == "Label1":
                case.assertEqual(w, width)
    for name in ("Panel1", "BitBtn1", "Button1", *e2e.ROWS):
        with case.subTest(name):
            case.assertEqual(tuple(by_place(inspection, name)["placed"]), layout.bounds(name))
    for row in range(1, 5):
        for rating in range(1, 6):
            with case.subTest(row=row, rating=rating):
                rect = e2e.item_rect(row, rating)
                item = next(c for c in inspection.controls if tuple(c["placed"]) == rect)
                case.assertEqual(item["text"], str(rating))


class WineSession(base.XServer):
    """A private Xvfb, a Wine prefix of its own, and a running Wine server for it;
    optionally a window manager (one of wm.MANAGERS, e.g. "openbox")."""

    def __init__(self, manager=None, template=TEMPLATE, prefix="halfbottle-wine-"):
        super().__init__(prefix)
        self.manager_name = manager
        self.template = template
        self.framed = manager is not None
        self.manager = None
        self.prefix = os.path.join(self.tmp, "prefix")

    def start(self):
        self._start_xvfb()
        new_prefix(self.prefix, self.template)
        self.env = wine_env(self.env, self.prefix)
        # One server for the whole session, so that Wine's own services start once.
        self.spawn(["wineserver", "-f", "-p"], log="wineserver.log")
        self._start_services()
        if self.manager_name:
            self._start_manager()

    def _start_services(self):
        """Wine's services and desktop, started by the first program of the prefix, keep
        its output open: started here into a log, so that no reading of a program's
        output waits for them to end."""
        if threading.current_thread() is threading.main_thread():
            # A test ended from outside (ctest's timeout) still takes its prefix's processes with it.
            signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
        with open(os.path.join(self.tmp, "services.log"), "w") as log:
            subprocess.run(["wine", INSPECTOR, "--hwnd", "1", "window"], env=self.env, stdout=log, stderr=log,
                           timeout=60, check=False)

    def _start_manager(self):
        import wm
        argv, check_name = wm.MANAGERS[self.manager_name]
        self.manager = self.spawn(argv, log=self.manager_name + ".log")
        base.wait_for(lambda: (self._manager_check_name() or "").startswith(check_name), 10,
                      what=f"{self.manager_name} to manage the screen")

    def _manager_check_name(self):
        from Xlib import X
        check = self.x.screen().root.get_full_property(self._atom("_NET_SUPPORTING_WM_CHECK"),
                                                       X.AnyPropertyType)
        return self.window_name(check.value[0]) if check is not None else None

    def wait_x_window(self, title, timeout=10.0):
        """The X window of that title (inside the manager's frame, if any)."""
        return base.wait_for(lambda: next((w.id for w in self.clients() if self.window_name(w.id) == title), None),
                             timeout, what=f"the X window {title!r}")

    def frame_extents(self, wid):
        """(left, right, top, bottom) of the manager's frame."""
        from Xlib import X
        window = self.x.create_resource_object("window", wid)
        prop = window.get_full_property(self._atom("_NET_FRAME_EXTENTS"), X.AnyPropertyType)
        return tuple(prop.value) if prop is not None else (0, 0, 0, 0)

    def stop(self):
        if os.path.isdir(self.prefix):
            stop_prefix(self.env)
        super().stop()

    def wine(self, exe, *args, log="wine.log"):
        """Starts a Windows program; the process is Wine's, and ends with the program."""
        return self.spawn(["wine", exe, *map(str, args)], log=log)

    def inspect(self, *args, inspector=INSPECTOR, timeout=30):
        """Runs the inspector with args; its records, or AssertionError with what it said."""
        # With Wine's own errors on: a start that Wine refuses says why too.
        done = subprocess.run(["wine", inspector, *map(str, args)], env=dict(self.env, WINEDEBUG="fixme-all"),
                              timeout=timeout, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise AssertionError(f"win32reader {' '.join(map(str, args))}: status {done.returncode}: "
                                 f"{done.stderr.strip()}")
        return parse_lines(done.stdout)

    def read(self, title, what="dump", wait_ms=10000):
        """The window of that title as the inspector reads it (what: window, box, msaa or dump)."""
        records = self.inspect("--wait", wait_ms, "--title", title, what)
        if what in ("dump", "msaa") and MSAA_INSPECTOR != INSPECTOR:
            records = [r for r in records if r["type"] != "msaa"]
            records += self.inspect("--wait", wait_ms, "--title", title, "msaa", inspector=MSAA_INSPECTOR)
        return Inspection(records)

    def send(self, message, hwnd):
        """click, command or close, sent as another process would."""
        return self.inspect("send", message, hwnd)[0]


# The program the Windows tests run (the build's own, or the one named).
PROGRAM = os.environ.get("HALFBOTTLE_PROGRAM_WIN32") or os.path.join(WINDOWS_BUILD, "halfbottle.exe")


def exit_glyph_faults(session, inspection, name):
    """What is wrong with the exit button's cross, in a screenshot of the
    button saved as `name`: an empty list when the cross stands alone on the
    button's own face, nothing of another colour around it."""
    _, _, w, h = inspection.control("&Выход")["rect"]
    x, y = 0, 0
    pixels = Image.open(session.screenshot(name, inspection.control("&Выход")["rect"])).convert("RGB").load()
    inside = [(i, j) for j in range(y + 2, y + h - 2) for i in range(x + 2, x + w - 2)]
    counts = {}
    for at in inside:
        counts[pixels[at]] = counts.get(pixels[at], 0) + 1
    face = max(counts, key=counts.get)

    def ink(at):
        return pixels[at] != face

    # The cross is the first thing left of the caption on the middle rows;
    # the button's border and its focus frame lie further out.
    margin = h // 4
    start = next(((i, j) for i in range(x + margin, x + w - margin)
                  for j in range(y + h // 2 - 2, y + h // 2 + 3) if ink((i, j))), None)
    if start is None:
        return [f"no cross on the face {face}"]
    cross, todo = {start}, [start]
    while todo:
        i, j = todo.pop()
        for near in ((i + di, j + dj) for di in (-1, 0, 1) for dj in (-1, 0, 1)):
            if near not in cross and x + 2 <= near[0] < x + w - 2 and y + 2 <= near[1] < y + h - 2 and ink(near):
                cross.add(near)
                todo.append(near)
    left, right = min(i for i, _ in cross), max(i for i, _ in cross)
    top, bottom = min(j for _, j in cross), max(j for _, j in cross)
    faults = []
    # Just around the cross, and where its arms part at the middle of each side.
    ring = [(i, j) for i in range(left - 1, right + 2) for j in (top - 1, bottom + 1)]
    ring += [(i, j) for j in range(top, bottom + 1) for i in (left - 1, right + 1)]
    sides = [((left + right) // 2, top), ((left + right) // 2, bottom),
             (left, (top + bottom) // 2), (right, (top + bottom) // 2)]
    for at in ring + sides:
        if pixels[at] != face:
            faults.append(f"{pixels[at]} at {at[0] - x},{at[1] - y} by the cross "
                          f"({left - x},{top - y} to {right - x},{bottom - y}) on the face {face}")
    return faults


class WineCase(unittest.TestCase):
    """The base of the Windows end-to-end tests: one WineSession for the
    class, started before its first test and stopped after its last. With
    EXE set, that program is started in it (cls.process) and its window
    read once it shows (cls.start), through MSAA too."""

    EXE = None
    # Where the first picture of EXE's window is saved, if anywhere.
    SCREENSHOT = None

    @classmethod
    def setUpClass(cls):
        cls.session = WineSession()
        cls.session.__enter__()
        cls.addClassCleanup(cls.session.__exit__, None, None, None)
        if cls.EXE:
            cls.process = cls.launch()
            cls.start = cls.session.read(e2e.TITLE)
            if cls.SCREENSHOT:
                cls.session.screenshot(cls.SCREENSHOT, tuple(cls.start.window["rect"]))

    @classmethod
    def launch(cls):
        return cls.session.wine(cls.EXE)

    def item(self, inspection, row, rating):
        """Rating `rating` of row `row` in that reading of the window."""
        rect = e2e.item_rect(row, rating)
        return next(c for c in inspection.controls if tuple(c["placed"]) == rect)


class FormWindowAtStart:
    """What every Windows build of the form shows as it starts, the bare
    reference's as the program's: mixed into a WineCase with EXE set."""

    def test_a_window_at_the_form_geometry(self):
        self.assertEqual(tuple(self.start.window["rect"]), e2e.WINDOW_RECT)
        self.assertEqual(self.start.window["text"], e2e.TITLE)
        assert_at_form_geometry(self, self.start)

    def test_b_start(self):
        for row in range(1, 5):
            for rating in range(1, 6):
                item = self.item(self.start, row, rating)
                with self.subTest(row=row, rating=rating):
                    self.assertEqual((item["enabled"], item["checked"]), (row == 1, 0))
        self.assertTrue(self.start.control("&Выход")["focused"])

    def test_b_names_through_msaa(self):
        for control in self.start.controls:
            expected = control["text"].replace("&", "") or None
            with self.subTest(control=control["text"]):
                self.assertEqual(self.start.msaa[control["hwnd"]]["name"], expected)
        self.assertEqual(self.start.msaa[self.start.control("&Выход")["hwnd"]]["shortcut"], "Alt+В")

    def test_b_exit_glyph_alone_on_its_face(self):
        self.assertEqual(exit_glyph_faults(self.session, self.start, f"{self.SCREENSHOT}_exit"), [])

    def test_zz_close_ends_with_zero(self):
        self.session.send("close", self.start.window["hwnd"])
        self.assertEqual(self.process.wait(10), 0)
