"""What the box tests share: the end message is never lost and never ends the program, whatever the
minimise and maximise of its frame do: afterwards it is on the screen again,
Return closes it from the keyboard alone, the total shows and the program
ends with 0. Where the program places it (X11), its frame is centred on the
screen. Under Qt's own frame (weston) and KWin's (Breeze) on Wayland, each
shown on an X server whose input reaches the compositor, so that the frame's
buttons are clicked as a user clicks them; under kwin_x11 and openbox, asked
of the manager the way a frame button, a pager or a taskbar asks it."""

import time
import unittest

from PIL import Image

from session import EXIT_CAPTION, WHOLE_RUN, finished, wait_for

# Fusion's outline of a default button: its highlight #308cc6 darkened by
# 125 %. Only the box's OK button has it on the screen.
DEFAULT_OUTLINE = (38, 112, 158)


def qt_frame_button(client, index):
    """Qt's own frame: 3 px at the sides, a 30 px title bar; buttons 18 px
    wide, 5 px apart, 8 px from the right edge, 6 px down. The centre of the
    index-th from the right (0: close, 1: maximise, 2: minimise)."""
    x, y, width, _ = client
    right = x + width + 3
    return (right - 8 - index * (18 + 5) - 9, y - 30 + 6 + 9)


def breeze_button(client, index):
    """Breeze's frame on a box that cannot be resized: no side borders, and
    at the right of the title bar close (0) and minimise (1), 29 px apart,
    the first 19 px in from the client's right edge, 19 px above its top."""
    x, y, width, _ = client
    return (x + width - 19 - 29 * index, y - 19)


def patches(image, colour):
    """The bounding boxes (x0, y0, x1, y1) of the patches of that colour, a
    patch's pixels at most 3 px apart: a rounded outline's corners are
    blended."""
    width, height = image.size
    data = image.load()
    left = {(x, y) for x in range(width) for y in range(height) if data[x, y] == colour}
    found = []
    while left:
        todo = [left.pop()]
        xs, ys = [], []
        while todo:
            x, y = todo.pop()
            xs.append(x)
            ys.append(y)
            for dx in range(-3, 4):
                for dy in range(-3, 4):
                    if (x + dx, y + dy) in left:
                        left.remove((x + dx, y + dy))
                        todo.append((x + dx, y + dy))
        found.append((min(xs), min(ys), max(xs), max(ys)))
    return found


class BoxOnWayland:
    """Mixed into a TestCase with `session` a WaylandSession shown on X."""

    session = None
    # {"minimise" / "maximise": where the frame draws it, from the client area}
    buttons = {}

    def setUp(self):
        self.s = self.session
        self.out = self.s.output
        self.app = self.s.launch()
        self.addCleanup(self.app.kill)

    def open_box(self):
        app = self.app
        for k, rating in enumerate(WHOLE_RUN.answers, start=1):
            app.choose(k, rating)
            if k < 4:
                wait_for(lambda: app.has(app.row(k + 1), app.pyatspi.STATE_ENABLED), 5,
                         what=f"row {k + 1} to open")
        box = app.wait_box()
        ok = app.need(box, "push button", "OK")
        # A Wayland client's extents are its own window's.
        extents = ok.get_extents(app.pyatspi.DESKTOP_COORDS)
        self.ok_in_box = (extents.x, extents.y)
        self.ok_size = (extents.width, extents.height)
        extents = box.get_extents(app.pyatspi.DESKTOP_COORDS)
        self.box_size = (extents.width, extents.height)
        return self.client_on_screen()

    def screen(self):
        pixels = self.out.pixels((0, 0, *self.out.screen))
        return Image.frombytes("RGB", self.out.screen, pixels, "raw", "BGRX")

    def find_client(self):
        """The box's client area on the screen, from where its OK button
        shows; None if it does not."""
        image = self.screen()
        # A keyboard focus frame has the same colour: only a patch of OK's size counts.
        for x0, y0, x1, y1 in patches(image, DEFAULT_OUTLINE):
            if (x1 - x0 + 1, y1 - y0 + 1) == self.ok_size:
                return (x0 - self.ok_in_box[0], y0 - self.ok_in_box[1], *self.box_size)
        return None

    def client_on_screen(self, timeout=5):
        return wait_for(self.find_client, timeout, what="the box on the screen")

    def press(self, button):
        client = self.client_on_screen()
        self.out.click_at(*self.buttons[button](client))

    def finish_by_keyboard(self):
        """Return closes the box wherever it is, the total shows; the program ends with 0."""
        app = self.app
        self.client_on_screen()
        self.out.key("Return")
        app.wait_no_box()
        wait_for(lambda: app.state() == tuple(finished(WHOLE_RUN)), 5, what="the total")
        app.press(EXIT_CAPTION)
        self.assertEqual(app.wait_exit(), 0, app.output())

    def check(self, button):
        client = self.open_box()
        self.press(button)
        # The pointer on its way to where OK was, as a user's goes: what it
        # passes over is painted anew.
        x, y = client[0] + self.ok_in_box[0], client[1] + self.ok_in_box[1]
        for step in range(1, 6):
            time.sleep(0.2)
            self.out.move_pointer(x + 4 * step, y + 4)
        self.out.screenshot(f"box-{type(self).__name__}-{button}")
        try:
            self.client_on_screen()
        except AssertionError:
            self.fail(f"after {button} the box is not on the screen"
                      + ("" if self.app.running() else
                         f"; the program ended with {self.app.process.returncode}: {self.app.output()}"))
        self.finish_by_keyboard()


def start(kind):
    """A module's one session of that kind, shown on an X server."""
    session = kind(on_x=True).__enter__()
    unittest.addModuleCleanup(session.stop)
    return session
