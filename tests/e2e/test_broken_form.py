"""A form description that does not load stops the start: one line naming
the place on standard error, exit code 1, and no window ever shown.

The program under test is built from the same sources as the real one, with
Label2's Caption misspelt in its copy of resources/Unit1.form."""

import os
import select
import subprocess
import time
import unittest

import layout
import session as e2e
from base import stop
from session import PROGRAM, TITLE

BROKEN = os.environ.get("HALFBOTTLE_BROKEN_FORM") or os.path.join(
    os.path.dirname(PROGRAM), "tests", "e2e", "halfbottle_broken_form")
MISSPELT = "    Caption = 'Уверен'\n"


def expected_line():
    with open(layout.FORM, encoding="utf-8") as description:
        lines = description.readlines()
    line = lines.index(MISSPELT) + 1
    column = len(MISSPELT) - len(MISSPELT.lstrip()) + 1
    return (f"resources/Unit1.form:{line}:{column}: "
            "unknown property 'Captoin' of TLabel 'Label2'\n")


class MapWatch:
    """Every window mapped on the display from now on, seen as MapNotify on the root."""

    def __init__(self, x):
        from Xlib import X
        self.x = x
        x.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        x.sync()
        self.mapped = []

    def _take(self):
        from Xlib import X
        while self.x.pending_events():
            event = self.x.next_event()
            if event.type == X.MapNotify:
                self.mapped.append(event.window.id)

    def settle(self):
        """Takes in every event the server sent before this call."""
        # The reply to a round trip comes after every event queued before it.
        self.x.sync()
        self._take()
        return self.mapped

    def wait_mapped(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not self.mapped:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no window was mapped")
            select.select([self.x.fileno()], [], [], left)
            self._take()
        return self.mapped


class BrokenDescription(unittest.TestCase):

    def setUp(self):
        self.display = e2e.start_bare_display()
        self.addCleanup(self.display.stop)
        self.watch = MapWatch(self.display.x)
        # A runtime folder (the display's) as a desktop session has it, so that
        # Qt has nothing of its own to say.
        self.env = dict(self.display.env, QT_QPA_PLATFORM="xcb",
                        DBUS_SESSION_BUS_ADDRESS="disabled:")

    def start(self, program):
        process = subprocess.Popen([program], env=self.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(stop, process)
        return process

    def test_start_stops_at_the_mistake(self):
        process = self.start(BROKEN)
        out, err = process.communicate(timeout=30)
        self.assertEqual(process.returncode, 1, err.decode(errors="replace"))
        self.assertEqual(err.decode(), expected_line())
        self.assertEqual(out, b"")
        # The program's requests all reached the server before it went away.
        self.assertEqual(self.watch.settle(), [], "a window was mapped")

    def test_the_watch_sees_the_real_program_map_its_window(self):
        process = self.start(PROGRAM)
        mapped = self.watch.wait_mapped()
        wid = self.display.wait_window(process, TITLE)
        self.assertIn(wid, mapped)
        self.display.delete_window(wid)
        out, err = process.communicate(timeout=10)
        self.assertEqual((process.returncode, out, err), (0, b"", b""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
