"""A flood of calls on the player's bus object (orvane_bus_flood, built from
tests/e2e/bus_flood.cpp) and what is measured while it runs: how long a
reading takes to be answered, how long a click on the window takes to show,
and the player's resident memory. Shared by the flood test and its benchmark."""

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


def window_height(window):
    out = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        if "Height:" in line:
            return int(line.split()[-1])
    return None


def timed_click(window, x, y, changed_height, limit=60):
    """Seconds from a click at (x, y) to the window's height becoming `changed_height`."""
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
    time.sleep(0.05)
    start = time.monotonic()
    subprocess.run(["xdotool", "click", "1"], check=True)
    while window_height(window) != changed_height:
        if time.monotonic() - start > limit:
            break
        time.sleep(0.005)
    return time.monotonic() - start


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0
