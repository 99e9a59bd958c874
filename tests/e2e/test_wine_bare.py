"""The chain the Windows tests stand on: a Win32 window under Wine on the
private X server, read back by the inspector as Windows UI tests read it.

The window is the start-up benchmark's Win32 reference (bench/bare_window_win32.cpp),
which draws the form's controls with no component layer: what holds for it
here is Wine's and the inspector's part, not the program's.
"""

import os
import subprocess
import unittest

import session as e2e
import wine

BARE_WINDOW = os.environ.get("HALFBOTTLE_BARE_WINDOW_WIN32") or os.path.join(
    wine.WINDOWS_BUILD, "bench", "bare_window_win32.exe")


class BareWindowUnderWine(wine.FormWindowAtStart, wine.WineCase):
    EXE = BARE_WINDOW
    SCREENSHOT = "wine_bare_window"

    def test_click_chooses_and_box_opens(self):
        s = self.session
        item = wine.by_place(self.start, "RadioGroup1")  # the frame; its third item:
        three = next(c for c in self.start.controls if tuple(c["placed"]) == e2e.item_rect(1, 3))
        x, y, w, h = three["rect"]
        s.click_at(x + 6, y + h // 2)
        e2e.wait_equal(lambda: s.read(e2e.TITLE, "window").by_handle(three["hwnd"])["checked"], 1,
                       what="item 3 checked")
        self.assertEqual(item["class"].lower(), "button")

        # BM_CLICK from another process runs the handler, whose box is modal: the send times out.
        repeat = self.start.control("Поторить")
        sender = subprocess.Popen(["wine", wine.INSPECTOR, "--timeout", "300", "send", "click", str(repeat["hwnd"])],
                                  env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            boxes = wine.Inspection(s.inspect("--wait", 10000, "--title", e2e.TITLE, "box")).boxes
            self.assertEqual(len(boxes), 1)
            box = boxes[0]
            self.assertEqual((box["title"], box["text"], box["icon"]), (e2e.BOX_TITLE, e2e.BOX_TEXT, False))
            self.assertEqual([b["text"] for b in box["buttons"]], ["OK"])
            self.assertEqual(box["owner"], self.start.window["hwnd"])
            x, y, w, h = box["rect"]
            self.assertLessEqual(abs(2 * x + w - s.screen[0]), 1, f"box {box['rect']} centred across the screen")
            self.assertLessEqual(abs(2 * y + h - s.screen[1]), 1, f"box {box['rect']} centred down the screen")
            self.assertFalse(s.read(e2e.TITLE, "window").window["enabled"], "the window behind the box")
            s.screenshot("wine_bare_window_box")
            s.send("click", box["buttons"][0]["hwnd"])
            e2e.wait_equal(lambda: s.read(e2e.TITLE, "window").window["enabled"], True,
                           what="the window enabled after the box")
        finally:
            sender.wait(10)

class BareWindowUnderOpenbox(unittest.TestCase):
    def test_framed_by_the_manager_and_driven_by_keys(self):
        with wine.WineSession(manager="openbox") as s:
            s.wine(BARE_WINDOW)
            inspection = s.read(e2e.TITLE, "window")
            wid = s.wait_x_window(e2e.TITLE)
            x, y, w, h = s.geometry(wid)
            client = inspection.window["client"]
            # The X window is the client area; the frame is the manager's.
            self.assertEqual((w, h), tuple(client[2:]))
            left, right, top, bottom = s.frame_extents(wid)
            self.assertGreater(top, 0)
            s.screenshot("wine_bare_window_openbox", (x - left, y - top, w + left + right, h + top + bottom))

            # X keys reach the window's dialog manager: Tab through the tab
            # stops, and an arrow inside a row, which chooses the item it reaches.
            def focused():
                found = [c for c in s.read(e2e.TITLE, "window").controls if c["focused"]]
                return [(c["text"], c["checked"]) for c in found]

            s.focus(wid)
            for keys, expected in ((["Tab"], [("Поторить", 0)]), (["Tab"], [("1", 0)]), (["Right"], [("2", 1)])):
                s.key(*keys)
                e2e.wait_equal(focused, expected, what=f"after {keys} the focus is on")


if __name__ == "__main__":
    unittest.main()
