"""A Wayland server of the tests' own on a socket of its own, run in a thread:
a compositor that misbehaves in one chosen way, or one that answers the
program's question of its frame with bounds the test chooses and hands every
other connection to a real compositor unchanged.

Misbehaviours: "close" (hangs up at once), "garbage" (answers with bytes
that are no message), "huge" (a message larger than any the protocol
allows) and "fds" (floods the client with file descriptors)."""

import array
import os
import socket
import struct
import threading

HOSTILE = ("close", "garbage", "huge", "fds")


def _string(text):
    data = text.encode() + b"\0"
    data += b"\0" * (-len(data) % 4)
    return struct.pack("<I", len(text) + 1) + data


def _message(obj, opcode, payload=b""):
    return struct.pack("<II", obj, (8 + len(payload)) << 16 | opcode) + payload


def _take_string(payload, at):
    (length,) = struct.unpack_from("<I", payload, at)
    text = payload[at + 4:at + 4 + length - 1].decode()
    return text, at + 4 + (length + 3) // 4 * 4


class _FrameQuestion:
    """The program's own connection, on which it makes two windows that are
    never shown, one it asks the compositor to frame: each gets the bounds
    given for it."""

    GLOBALS = [(1, "wl_compositor", 4), (2, "xdg_wm_base", 5), (3, "zxdg_decoration_manager_v1", 1)]

    def __init__(self, conn, plain, framed):
        self.conn = conn
        self.bounds = {"plain": plain, "framed": framed}
        self.kinds = {1: "wl_display"}
        self.toplevel_of = {}    # xdg_surface -> xdg_toplevel
        self.shell_of = {}       # wl_surface -> xdg_surface
        self.decorated = set()   # toplevels asked to be framed
        self.serial = 0

    def serve(self):
        buffer = b""
        while True:
            data = self.conn.recv(65536)
            if not data:
                return
            buffer += data
            while len(buffer) >= 8:
                obj, word = struct.unpack_from("<II", buffer)
                size, opcode = word >> 16, word & 0xFFFF
                if size < 8 or len(buffer) < size:
                    break
                self.request(obj, opcode, buffer[8:size])
                buffer = buffer[size:]

    def send(self, *parts):
        self.conn.sendall(b"".join(parts))

    def request(self, obj, opcode, payload):
        kind = self.kinds.get(obj)
        if kind == "wl_display" and opcode == 1:      # get_registry
            (registry,) = struct.unpack_from("<I", payload)
            self.kinds[registry] = "wl_registry"
            for name, interface, version in self.GLOBALS:
                self.send(_message(registry, 0, struct.pack("<I", name) + _string(interface)
                                   + struct.pack("<I", version)))
        elif kind == "wl_display" and opcode == 0:    # sync
            (callback,) = struct.unpack_from("<I", payload)
            self.send(_message(callback, 0, struct.pack("<I", 0)), _message(1, 1, struct.pack("<I", callback)))
        elif kind == "wl_registry" and opcode == 0:   # bind
            interface, at = _take_string(payload, 4)
            _, new_id = struct.unpack_from("<II", payload, at)
            self.kinds[new_id] = interface
        elif kind == "wl_compositor" and opcode == 0:  # create_surface
            self.kinds[struct.unpack_from("<I", payload)[0]] = "wl_surface"
        elif kind == "xdg_wm_base" and opcode == 2:   # get_xdg_surface
            shell, surface = struct.unpack_from("<II", payload)
            self.kinds[shell] = "xdg_surface"
            self.shell_of[surface] = shell
        elif kind == "xdg_surface" and opcode == 1:   # get_toplevel
            (toplevel,) = struct.unpack_from("<I", payload)
            self.kinds[toplevel] = "xdg_toplevel"
            self.toplevel_of[obj] = toplevel
        elif kind == "zxdg_decoration_manager_v1" and opcode == 1:  # get_toplevel_decoration
            decoration, toplevel = struct.unpack_from("<II", payload)
            self.kinds[decoration] = "decoration"
            self.decorated.add(toplevel)
            self.send(_message(decoration, 0, struct.pack("<I", 2)))  # framed by the compositor
        elif kind == "wl_surface" and opcode == 6:    # commit: the first configure
            shell = self.shell_of.get(obj)
            toplevel = self.toplevel_of.get(shell)
            if toplevel is None:
                return
            width, height = self.bounds["framed" if toplevel in self.decorated else "plain"]
            self.serial += 1
            self.send(_message(toplevel, 2, struct.pack("<ii", width, height)),
                      _message(toplevel, 0, struct.pack("<iiI", 0, 0, 0)),
                      _message(shell, 0, struct.pack("<I", self.serial)))


class FakeCompositor:
    """Listens on runtime/name until stopped. mode: one of HOSTILE, or
    "frame" with plain and framed bounds and the real compositor's socket."""

    def __init__(self, runtime, name, mode, plain=None, framed=None, real=None):
        self.path = os.path.join(runtime, name)
        self.mode, self.plain, self.framed, self.real = mode, plain, framed, real
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(16)
        self.connections = 0
        self.open = []
        threading.Thread(target=self._accept, daemon=True).start()

    def stop(self):
        for sock in [self.listener, *self.open]:
            try:
                sock.close()
            except OSError:
                pass
        try:
            os.unlink(self.path)
        except OSError:
            pass

    def _accept(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            self.connections += 1
            self.open.append(conn)
            threading.Thread(target=self._serve, args=(conn, self.connections), daemon=True).start()

    def _serve(self, conn, number):
        try:
            if self.mode == "frame":
                if number == 1:
                    _FrameQuestion(conn, self.plain, self.framed).serve()
                else:
                    self._relay(conn)
            else:
                self._misbehave(conn)
        except OSError:
            pass
        finally:
            conn.close()

    def _misbehave(self, conn):
        if self.mode == "close":
            return
        conn.recv(65536)
        if self.mode == "garbage":
            conn.sendall(b"\xde\xad\xbe\xef" * 1024)
            return
        elif self.mode == "huge":
            # An event on the display of the largest size a header can say, then its bytes.
            conn.sendall(struct.pack("<II", 1, 0xFFFF << 16) + b"\xff" * 0xFFF8)
        elif self.mode == "fds":
            null = os.open(os.devnull, os.O_RDONLY)
            fds = array.array("i", [null] * 250)
            for _ in range(64):
                conn.sendmsg([_message(1, 0, b"\0" * 12)], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, fds)])
            os.close(null)
        conn.recv(65536)

    def _relay(self, conn):
        """Bytes and file descriptors both ways, as they come."""
        upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        upstream.connect(self.real)
        self.open.append(upstream)

        def pump(source, sink):
            try:
                while True:
                    data, ancillary, _, _ = source.recvmsg(65536, socket.CMSG_SPACE(28 * 4))
                    if not data:
                        break
                    fds = array.array("i")
                    for level, kind, payload in ancillary:
                        if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                            fds.frombytes(payload[:len(payload) - len(payload) % fds.itemsize])
                    sink.sendmsg([data], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, fds)] if fds else [])
                    for fd in fds:
                        os.close(fd)
            except OSError:
                pass
            finally:
                for sock in (source, sink):
                    try:
                        sock.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass

        back = threading.Thread(target=pump, args=(upstream, conn), daemon=True)
        back.start()
        pump(conn, upstream)
        back.join()
