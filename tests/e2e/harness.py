"""Drives the built player in a real X server the way a person does.

Each Player runs a private copy of the executable in a temporary folder, so
the cur.lst it reads and writes beside itself belongs to that test alone.
The X server (DISPLAY) and the sound server are the ones tools/test started.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

BINARY = os.environ.get("ORVANE_BIN", "")
ARTIFACTS = os.environ.get("ORVANE_ARTIFACTS", tempfile.gettempdir())

# Window positions of the main window's zones (left, top, width, height).
ZONES = {
    "vollab": (184, 88, 77, 17), "pos": (97, 125, 168, 9), "playbut": (274, 80, 57, 14),
    "exitbut": (317, 1, 17, 15), "pausebut": (266, 100, 72, 14), "stopbut": (274, 120, 55, 13),
    "minbut": (296, 1, 17, 14), "plsh": (2, 125, 85, 13), "menu": (0, 1, 105, 17),
    "addbut": (24, 532, 41, 15), "delbut": (75, 533, 41, 20), "savebut": (144, 536, 54, 8),
    "loadbut": (208, 533, 54, 11), "newbut": (272, 533, 41, 11), "abomnu": (194, 3, 63, 13),
    "optionsmnu": (114, 3, 70, 13), "prevlab": (104, 110, 49, 10),
    "repeatbut": (20, 108, 60, 14), "nextlab": (208, 110, 49, 10), "moove": (256, 5, 40, 13),
    "list": (24, 168, 289, 361),
}


def run(*args, check=True):
    return subprocess.run(args, check=check, capture_output=True, text=True).stdout


def wait_for(condition, timeout=10.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"timed out waiting for {what}")


def geometry(window):
    """(left, top, width, height) of a window as the X server has it."""
    info = run("xwininfo", "-id", str(window))
    get = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
    return (get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"),
            get("Height"))


def visible_windows():
    out = run("xdotool", "search", "--onlyvisible", "--name", "", check=False)
    return set(int(w) for w in out.split())


def window_name(window):
    return run("xdotool", "getwindowname", str(window), check=False).strip()


def screenshot(name, crop=None):
    path = os.path.join(ARTIFACTS, name + ".png")
    args = ["import", "-window", "root"]
    if crop:
        args += ["-crop", "%dx%d+%d+%d" % (crop[2], crop[3], crop[0], crop[1])]
    run(*args, path)
    return path


class Player:
    """One running player, in a folder of its own."""

    def __init__(self, cur_lst=None, answer_first_box=True):
        self.folder = tempfile.mkdtemp(prefix="orvane-e2e-")
        self.binary = os.path.join(self.folder, "orvane")
        shutil.copy2(BINARY, self.binary)
        if cur_lst is not None:
            with open(self.cur_lst_path, "wb") as f:
                f.write(cur_lst)
        self.log = open(os.path.join(self.folder, "player.log"), "wb")
        self.process = subprocess.Popen([self.binary], cwd="/", stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.window = None

    @property
    def cur_lst_path(self):
        return os.path.join(self.folder, "cur.lst")

    def read_cur_lst(self):
        with open(self.cur_lst_path, "rb") as f:
            return f.read()

    def windows(self):
        out = run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid),
                  check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, name, timeout=15.0):
        def find():
            for w in self.windows():
                if window_name(w) == name:
                    return w
            return None
        return wait_for(find, timeout, what=f"a window named {name!r}")

    def wait_main(self):
        self.window = self.wait_window("HeadForm")
        wait_for(lambda: geometry(self.window)[2] > 0, what="the main window mapped")
        return self.window

    def answer_box(self, name="Error"):
        """Presses Return on a box, as a person answering OK would."""
        box = self.wait_window(name)

        def answered():
            # A box that has just been mapped may not take keys yet: try again.
            run("xdotool", "key", "--window", str(box), "Return", check=False)
            return box not in self.windows()
        wait_for(answered, interval=0.2, what="the box to close")

    def origin(self):
        left, top, _, _ = geometry(self.window)
        return left, top

    def point(self, zone, dx=None, dy=None):
        """The screen point at a zone's centre, or at an offset inside it."""
        left, top, width, height = ZONES[zone]
        ox, oy = self.origin()
        return (ox + left + (width // 2 if dx is None else dx),
                oy + top + (height // 2 if dy is None else dy))

    def click(self, zone, button=1, dx=None, dy=None, repeat=1):
        x, y = self.point(zone, dx, dy)
        run("xdotool", "mousemove", str(x), str(y))
        time.sleep(0.05)
        run("xdotool", "click", "--repeat", str(repeat), "--delay", "80", str(button))
        time.sleep(0.15)

    def click_at(self, x, y, button=1):
        run("xdotool", "mousemove", str(x), str(y), "click", str(button))
        time.sleep(0.15)

    def drag(self, start, end, button=1, steps=10):
        run("xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", str(button))
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            run("xdotool", "mousemove", str(x), str(y))
            time.sleep(0.02)
        run("xdotool", "mouseup", str(button))
        time.sleep(0.15)

    def new_popup(self, before):
        """The window that appeared since `before` (Qt's menus carry no pid)."""
        return wait_for(lambda: next(iter(visible_windows() - before), None),
                        what="a new popup window")

    def close(self, timeout=15.0):
        """Closes the player through its exit zone and waits for it to end."""
        self.click("exitbut")
        return self.wait_exit(timeout)

    def wait_exit(self, timeout=15.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError("the player did not end")

    def output(self):
        self.log.flush()
        with open(os.path.join(self.folder, "player.log"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class PlayerTest(unittest.TestCase):
    """A test case that ends whatever players it started."""

    def setUp(self):
        if not BINARY or not os.environ.get("DISPLAY"):
            self.fail("ORVANE_BIN and DISPLAY must be set (tools/test sets both)")
        self.players = []

    def start(self, **kwargs):
        player = Player(**kwargs)
        self.players.append(player)
        return player

    def tearDown(self):
        for player in self.players:
            if player.process.poll() is None:
                player.stop()
            else:
                exit_code = player.process.returncode
                output = player.output()
                player.stop()
                self.assertEqual(exit_code, 0, "the player failed:\n" + output)
