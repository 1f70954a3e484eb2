"""Clicks points of a window the moment the X server maps it, with XTest,
as a person clicking at once would: waits for the MapNotify of a new top
window named NAME (or of the frame a window manager put it in), then sends
for each (x, y) in the window a move, a press and a release of the left
button, and prints, as JSON, how long after the map the last release was
sent (ms) and where the window was.

    click_at_map.py NAME X,Y [X,Y ...]

Prints "ready" on standard output once it watches, so the caller starts the
window only then. Uses libX11 and libXtst through ctypes (no module to install).
"""

import ctypes
import json
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XTranslateCoordinates.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                      ctypes.c_ulong]

SUBSTRUCTURE_NOTIFY = 1 << 19
MAP_NOTIFY = 19


class MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("override_redirect", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("map", MapEvent), ("pad", ctypes.c_long * 24)]


def name_of(display, window):
    name = ctypes.c_char_p()
    if not x11.XFetchName(display, window, ctypes.byref(name)) or not name.value:
        return None
    value = name.value.decode("utf-8", "replace")
    x11.XFree(name)
    return value


def find_named(display, window, wanted, depth=3):
    """The window named `wanted`: `window` itself or one inside it."""
    if name_of(display, window) == wanted:
        return window
    if depth == 0:
        return None
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count)):
        return None
    inside = [children[i] for i in range(count.value)]
    if children:
        x11.XFree(children)
    for child in inside:
        found = find_named(display, child, wanted, depth - 1)
        if found:
            return found
    return None


def main():
    wanted, points = sys.argv[1], [tuple(map(int, p.split(","))) for p in sys.argv[2:]]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    root = x11.XDefaultRootWindow(display)
    x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY)
    x11.XSync(display, 0)
    print("ready", flush=True)
    event = Event()
    window = None
    while not window:
        x11.XNextEvent(display, ctypes.byref(event))
        if event.map.type == MAP_NOTIFY:
            window = find_named(display, event.map.window, wanted)
    mapped = time.monotonic()
    left, top, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x11.XTranslateCoordinates(display, window, root, 0, 0, ctypes.byref(left),
                              ctypes.byref(top), ctypes.byref(child))
    for x, y in points:
        xtst.XTestFakeMotionEvent(display, -1, left.value + x, top.value + y, 0)
        xtst.XTestFakeButtonEvent(display, 1, 1, 0)
        xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XFlush(display)
    sent = time.monotonic()
    x11.XSync(display, 0)
    print(json.dumps({"ms": (sent - mapped) * 1000, "left": left.value, "top": top.value}),
          flush=True)


if __name__ == "__main__":
    main()
