"""A flood of calls on the player's bus object (orvane_bus_flood, built from
tests/e2e/bus_flood.cpp) and what is measured while it runs: how long a
reading takes to be answered, how long a click on the window takes to show,
and the player's resident memory. Shared by the flood test and its benchmark."""

import ctypes
import subprocess
import time

BUS_NAME = "org.mpris.MediaPlayer2.orvane"
PATH = "/org/mpris/MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"


class Flood:
    """COUNT calls of METHOD sent at once; `result()` waits for every answer."""

    def __init__(self, flooder, method, count, argument_bytes=64):
        self.process = subprocess.Popen([flooder, method, str(count), str(argument_bytes)],
                                        stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "sent":
            raise AssertionError("the flooding client did not send its calls")

    def running(self):
        return self.process.poll() is None

    def result(self, timeout=180):
        """(answered, refused, other)."""
        out, _ = self.process.communicate(timeout=timeout)
        words = out.split()
        return int(words[1]), int(words[3]), int(words[5])


def timed_get(bus):
    """Seconds a Get of PlaybackStatus takes to be answered (dbus-python connection)."""
    start = time.monotonic()
    bus.call_blocking(BUS_NAME, PATH, "org.freedesktop.DBus.Properties", "Get", "ss",
                      (PLAYER, "PlaybackStatus"), timeout=60)
    return time.monotonic() - start


class _Screen:
    """The X server through libX11 and its XTEST extension, in this process:
    a click and the look at a window's height cost no program's start, whose
    own time (xdotool's, xwininfo's: a tenth of a second and more on a loaded
    machine) would hide the window's."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XFlush", "XCloseDisplay"):
            getattr(self.x11, name).argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + \
            [ctypes.c_void_p] * 7
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise AssertionError("no X server to click on")

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)

    def click(self):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XFlush(self.display)

    def height(self, window):
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = (ctypes.c_uint() for _ in range(4))
        if not self.x11.XGetGeometry(self.display, int(window), ctypes.byref(root),
                                     ctypes.byref(x), ctypes.byref(y), ctypes.byref(width),
                                     ctypes.byref(height), ctypes.byref(border),
                                     ctypes.byref(depth)):
            return None
        return height.value


_screen = None


def timed_click(window, x, y, changed_height, limit=60):
    """Seconds from a click at (x, y) reaching the X server to the window's
    height becoming `changed_height`."""
    global _screen
    if _screen is None:
        _screen = _Screen()
    _screen.move(x, y)
    time.sleep(0.05)
    start = time.monotonic()
    _screen.click()
    while _screen.height(window) != changed_height:
        if time.monotonic() - start > limit:
            break
        time.sleep(0.001)
    return time.monotonic() - start


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0
