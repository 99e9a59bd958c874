"""Window managers from Debian on the private X server of a Session.

A reparenting manager puts each client into a frame of its own: the root's
children are frames, and the client is the descendant that carries WM_STATE.
"""

import os
import subprocess

import base
import session as e2e
from session import wait_for

# Command line and the name the manager gives its check window.
MANAGERS = {
    "openbox": (["openbox", "--sm-disable"], "Openbox"),
    "fluxbox": (["fluxbox", "-no-slit", "-no-toolbar"], "Fluxbox"),
    "icewm": (["icewm"], "IceWM"),
    "xfwm4": (["xfwm4", "--compositor=off"], "Xfwm4"),
    # Draws its frames with Breeze (package breeze), and none without it.
    "kwin_x11": (["kwin_x11", "--replace"], "KWin"),
}


class WmSession(e2e.Session):
    """A Session whose window lookups see through a manager's frames."""

    framed = True

    def __init__(self):
        super().__init__()
        self.manager = None

    def start_manager(self, name):
        """Replaces whatever manager runs with the named one."""
        self.stop_manager()
        argv, check_name = MANAGERS[name]
        home = os.path.join(self.tmp, "home-" + name)
        os.makedirs(home, exist_ok=True)
        self.manager = self.spawn(argv, log=name + ".log", env=dict(self.env, HOME=home))
        wait_for(lambda: (self.manager_name() or "").startswith(check_name), 10,
                 what=f"{name} to manage the screen")
        # A manager may load a keymap of its own: the tests' keys bound again.
        self.bind_test_keys()

    def stop_manager(self):
        if self.manager is not None:
            base.stop(self.manager)
            self.processes.remove(self.manager)
            self.manager = None

    def manager_name(self):
        from Xlib import X
        root = self.x.screen().root
        check = root.get_full_property(self._atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType)
        if check is None or self.manager is None or self.manager.poll() is not None:
            return None
        try:
            return self.window_name(check.value[0])
        except Exception:
            return None

    # what the manager says of a client

    def _cardinals(self, wid, name):
        from Xlib import X
        window = self.x.create_resource_object("window", wid)
        prop = window.get_full_property(self._atom(name), X.AnyPropertyType)
        return list(prop.value) if prop is not None else None

    def frame_extents(self, wid):
        """(left, right, top, bottom)"""
        return tuple(self._cardinals(wid, "_NET_FRAME_EXTENTS") or (0, 0, 0, 0))

    def outer(self, wid):
        """The frame's rectangle on the screen."""
        x, y, w, h = self.geometry(wid)
        left, right, top, bottom = self.frame_extents(wid)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def states(self, wid):
        """The _NET_WM_STATE atoms, without the _NET_WM_STATE_ prefix."""
        atoms = self._cardinals(wid, "_NET_WM_STATE") or []
        return {self.x.get_atom_name(atom).replace("_NET_WM_STATE_", "") for atom in atoms}

    def work_area(self):
        area = self._cardinals(self.x.screen().root.id, "_NET_WORKAREA")
        return tuple(area[:4]) if area else (0, 0, e2e.SCREEN_W, e2e.SCREEN_H)

    def wmctrl(self, wid, *args):
        """As a pager or the user's title bar would ask the manager."""
        subprocess.run(["wmctrl", "-i", *args[:1], hex(wid), *args[1:]], env=self.env,
                       check=True, timeout=10)
