"""Drives the built player in a real X server the way a person does.

Each Player runs a private copy of the executable in a temporary folder, so
the cur.lst it reads and writes beside itself belongs to that test alone.
The X server (DISPLAY) and the sound server are the ones tools/test started.
With ORVANE_WM set ("openbox", "openbox-panel" for one that keeps a strip
at the top free, as a desktop's panel does, or "xfwm4") the tests run under
that real window manager, which the harness starts and ends itself. Tests that need a
sound server of their own, to stop and start, use SoundServer.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "lib"))
from player_files import copy_player  # noqa: E402  (the tests copy the player with it)

BINARY = os.environ.get("ORVANE_BIN", "")
MAIN_TITLE = "Orvane"  # the main window's title while nothing plays


def is_main_title(name):
    """The main window's title, whether or not an entry plays."""
    return name == MAIN_TITLE or name.endswith(" - " + MAIN_TITLE)
ARTIFACTS = os.environ.get("ORVANE_ARTIFACTS", tempfile.gettempdir())


def read_geometry():
    """Where the windows and their controls lie (left, top, width, height), as the
    build wrote them (ORVANE_GEOMETRY) from the tables the windows are built from."""
    path = os.environ.get("ORVANE_GEOMETRY", "")
    if not path:
        raise RuntimeError("ORVANE_GEOMETRY names no file: run the tests through tools/test")
    with open(path) as f:
        return json.load(f)


def middle(rect):
    """The pixel a click on a rectangle (left, top, width, height) aims at."""
    return (rect[0] + rect[2] // 2, rect[1] + rect[3] // 2)


_GEOMETRY = read_geometry()
# Where the main window opens, and its controls' places in it, zones and labels alike.
WINDOW = tuple(_GEOMETRY["window"])
ZONES = {name: tuple(rect) for name, rect in _GEOMETRY["controls"].items()}
# Where the instruction window shows on the screen, and its controls' places in it.
INSTRUCTION_WINDOW = tuple(_GEOMETRY["instruction"]["window"])
INSTRUCTION_ZONES = {name: tuple(rect)
                     for name, rect in _GEOMETRY["instruction"]["controls"].items()}


def ask_for_full_leak_stacks():
    """For players that play: GLib's quark table drops a block on purpose as it
    grows, and only a full stack shows it as the one that the leak check's
    suppressions name."""
    os.environ["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "") +
                                  ":fast_unwind_on_malloc=0").lstrip(":")


def media_folder(test_class, prefix="orvane-media-"):
    """A temporary folder for a test class's media files, removed after its last test."""
    folder = tempfile.mkdtemp(prefix=prefix)
    test_class.addClassCleanup(shutil.rmtree, folder, ignore_errors=True)
    return folder


# How long a test waits for a player's window to show and for its stream to
# run. A sanitized start, and a first play that loads GStreamer and its
# plugins, take a few seconds on a loaded machine: the bound stands far
# beyond them.
PLAY_PATIENCE = 30


def playing_media(test_class, prefix, wavs=()):
    """The class set-up of tests whose players play: full leak stacks, a media
    folder for the class (test_class.media) and in it the tones named by wavs,
    each (file name, seconds); returns their paths in the order given."""
    ask_for_full_leak_stacks()
    test_class.media = media_folder(test_class, prefix)
    return [make_wav(os.path.join(test_class.media, name), seconds) for name, seconds in wavs]


def run(*args, check=True, env=None):
    return subprocess.run(args, check=check, capture_output=True, text=True, env=env).stdout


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


ICON_SIZES = [16, 32, 48, 64, 128, 256]  # the desktop icon's installed sizes


def icon_sizes(window):
    """The sizes a window's _NET_WM_ICON carries, as (width, height), smallest first.
    The property holds, for each size, its width, its height, then its pixels."""
    out = run("xprop", "-id", str(window), "-notype", "32c", "_NET_WM_ICON", check=False)
    if "=" not in out:
        return []
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    sizes, at = [], 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        sizes.append((width, height))
        at += 2 + width * height
    return sorted(sizes)


def visible_windows():
    out = run("xdotool", "search", "--onlyvisible", "--name", "", check=False)
    return set(int(w) for w in out.split())


def window_name(window):
    return run("xdotool", "getwindowname", str(window), check=False).strip()


class Pixels:
    """The colours of a rectangle of the screen (left, top, width, height)."""

    def __init__(self, region):
        self.left, self.top, self.width, self.height = region
        self.data = subprocess.run(
            ["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (self.width, self.height,
                                                                   self.left, self.top),
             "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
        if len(self.data) != self.width * self.height * 3:
            raise AssertionError(f"the screen gave no {self.width}x{self.height} picture")

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def count(self, colour):
        return sum(1 for y in range(self.height) for x in range(self.width)
                   if self.at(x, y) == colour)

    def __eq__(self, other):
        return (self.width, self.height, self.data) == (other.width, other.height, other.data)

    def find(self, template):
        """Left offsets in this strip where `template` (of the same height) is drawn."""
        rows = [template.data[y * template.width * 3:(y + 1) * template.width * 3]
                for y in range(template.height)]
        return [x for x in range(self.width - template.width + 1)
                if all(self.data[(y * self.width + x) * 3:(y * self.width + x +
                                                           template.width) * 3] == row
                       for y, row in enumerate(rows))]


def menu_items(window):
    """Screen y of the middle of each item of an open popup menu, top to bottom."""
    return menu_rows(geometry(window))


def menu_rows(region):
    """Screen y of the middle of each item of a popup menu shown at a region.

    An item is a run of rows holding something other than the row's own
    background (text, icon, highlight); a separator is a thin line, too short
    to count as one."""
    left, top, width, height = region
    picture = Pixels((left, top, width, height))
    marked = []
    for y in range(height):
        ground = picture.at(width - 4, y)
        marked.append(any(sum(abs(a - b) for a, b in zip(picture.at(x, y), ground)) > 90
                          for x in range(2, width - 4)))
    items, start = [], None
    for y, busy in enumerate(marked + [False]):
        if busy and start is None:
            start = y
        elif not busy and start is not None:
            if y - start >= 5:
                items.append(top + (start + y - 1) // 2)
            start = None
    return items


def make_wav(path, seconds):
    """A tone of about the given length (GStreamer's test source, 44.1 kHz)."""
    buffers = max(1, round(seconds * 44100 / 1024))
    run("gst-launch-1.0", "-q", "audiotestsrc", f"num-buffers={buffers}", "!", "audioconvert",
        "!", "wavenc", "!", "filesink", f"location={path}")
    return path


def pactl_json(*args):
    return json.loads(run("pactl", "-f", "json", *args) or "[]")


def streams(pid):
    """The sound server's playback streams of one process."""
    return [s for s in pactl_json("list", "sink-inputs")
            if s.get("properties", {}).get("application.process.id") == str(pid)]


SINK = "orvane_test"


def sink_volume(name=SINK):
    """The raw channel volumes of a sink, in its channel order."""
    for sink in pactl_json("list", "sinks"):
        if sink["name"] == name:
            return tuple(channel["value"] for channel in sink["volume"].values())
    raise AssertionError(f"no sink named {name!r}")


def screenshot(name, crop=None):
    # The window's tests run once under each window manager, side by side.
    path = os.path.join(ARTIFACTS, name + ("-" + WM if WM else "") + ".png")
    args = ["import", "-window", "root"]
    if crop:
        args += ["-crop", "%dx%d+%d+%d" % (crop[2], crop[3], crop[0], crop[1])]
    run(*args, path)
    return path


WM = os.environ.get("ORVANE_WM", "")
PANEL_HEIGHT = 40  # the strip that "openbox-panel" keeps free at the top
HOME = (444, 5)  # where the window opens when nothing keeps it from there


def home():
    """Where the main window maps under the window manager of this run."""
    return (HOME[0], HOME[1] + PANEL_HEIGHT) if WM == "openbox-panel" else HOME


def manager_runs(process, name):
    """Whether the window manager `process` has taken the screen under that name."""
    if process.poll() is not None:
        raise AssertionError(f"{name} ended at start")
    check = re.search(r"# (0x[0-9a-f]+)", run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                              check=False))
    return check and name in run("xprop", "-id", check.group(1), "_NET_WM_NAME", check=False)


class WindowManager:
    """Openbox on the test's X server, with a configuration of its own."""

    def __init__(self, kind):
        self.folder = tempfile.mkdtemp(prefix="orvane-wm-")
        # The panel's strip is a margin; the main window is then placed as such
        # a manager places windows, in the area below the strip, so it maps
        # PANEL_HEIGHT lower than it asks for.
        margins = "" if kind != "openbox-panel" else (
            f"<margins><top>{PANEL_HEIGHT}</top></margins><applications>"
            f'<application title="{MAIN_TITLE}" type="normal"><position force="yes">'
            f"<x>{HOME[0]}</x><y>{HOME[1]}</y></position></application></applications>")
        config = os.path.join(self.folder, "rc.xml")
        with open(config, "w") as f:
            f.write('<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc">'
                    f"{margins}</openbox_config>\n")
        self.log = open(os.path.join(self.folder, "openbox.log"), "wb")
        self.process = subprocess.Popen(["openbox", "--config-file", config],
                                        stdout=self.log, stderr=subprocess.STDOUT)
        wait_for(self.running, what="openbox to manage the screen")

    def running(self):
        return manager_runs(self.process, "Openbox")

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class Xfwm4:
    """xfwm4 on the current X server, with a session bus of its own (it keeps
    its settings there) and a home of its own for its configuration."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="orvane-xfwm4-")
        out = run("dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1")
        address, pid = out.split()[:2]
        self.bus_pid = int(pid)
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address, HOME=self.folder,
                   XDG_CONFIG_HOME=os.path.join(self.folder, "config"))
        self.log = open(os.path.join(self.folder, "xfwm4.log"), "wb")
        # Without its compositor, which draws shadows around dialogs: some
        # tests find windows by what changed on the screen.
        self.process = subprocess.Popen(["xfwm4", "--replace", "--compositor=off"], env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        wait_for(lambda: manager_runs(self.process, "Xfwm4"), timeout=20,
                 what="xfwm4 to manage the screen")

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        os.kill(self.bus_pid, 15)
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class SoundServer:
    """A PulseAudio server of the test's own, with the null sink "orvane_private",
    in a runtime folder of its own; `env` finds it. It can be stopped (as a
    crash or a restart ends it) and started again in the same folder."""

    SINK = "orvane_private"

    def __init__(self, start=True):
        self.folder = tempfile.mkdtemp(prefix="orvane-pulse-")
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.makedirs(os.path.join(self.folder, "home"))
        # The cache stays the test's own: GStreamer's plugin registry is there,
        # built already, which a new home would have each player build again.
        cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.environ["HOME"], ".cache")
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime, PULSE_RUNTIME_PATH=runtime,
                        HOME=os.path.join(self.folder, "home"), XDG_CACHE_HOME=cache)
        self.env.pop("PULSE_SERVER", None)
        # The server and pactl keep off the X display (nothing to publish or
        # look up there); the player needs it.
        self.server_env = dict(self.env)
        self.server_env.pop("DISPLAY", None)
        self.process = None
        if start:
            self.start()

    def start(self):
        log = open(os.path.join(self.folder, "pulse.log"), "ab")
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             "--load=module-native-protocol-unix", f"--load=module-null-sink sink_name={self.SINK}",
             "--load=module-always-sink"], env=self.server_env, stdout=log, stderr=subprocess.STDOUT,
            start_new_session=True)
        log.close()
        wait_for(lambda: subprocess.run(["pactl", "info"], env=self.server_env,
                                        capture_output=True).returncode == 0,
                 what="the private sound server to answer")

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def sink_volume(self):
        """The raw channel volumes of its sink, or None while it does not answer."""
        out = subprocess.run(["pactl", "-f", "json", "list", "sinks"], env=self.server_env,
                             capture_output=True, text=True)
        if out.returncode != 0:
            return None
        for sink in json.loads(out.stdout or "[]"):
            if sink["name"] == self.SINK:
                return tuple(channel["value"] for channel in sink["volume"].values())
        return None

    def close(self):
        self.kill()
        shutil.rmtree(self.folder, ignore_errors=True)


class PrivateXServer:
    """An X server of its own with a screen of the given size, made the DISPLAY
    of this process (and so of the players it starts) until stop(). `monitors`
    splits the screen into RandR monitors, each (name, left, width), so that
    Qt sees that many screens side by side."""

    def __init__(self, width, height, monitors=()):
        self.previous = os.environ.get("DISPLAY")
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"], pass_fds=[write], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        with os.fdopen(read) as number:
            display = number.readline().strip()
        if not display:
            raise AssertionError("Xvfb gave no display number")
        os.environ["DISPLAY"] = ":" + display
        wait_for(lambda: subprocess.run(["xdpyinfo"], capture_output=True).returncode == 0,
                 what="the private X server")
        for i, (name, left, monitor_width) in enumerate(monitors):
            run("xrandr", "--setmonitor", name, f"{monitor_width}/300x{height}/200+{left}+0",
                "screen" if i == 0 else "none")

    def stop(self):
        self.process.terminate()
        self.process.wait()
        if self.previous is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = self.previous


class Player:
    """One running player, in a folder of its own, started with these arguments;
    `env` adds to the test's own environment. With a `scale`, it runs at that
    device pixel ratio (QT_SCALE_FACTOR); its zones' points are then in device
    pixels, as the X server has them. Without `modules` the copy has no
    GStreamer and PulseAudio modules beside it. `prepare` is given the folder
    before the player starts, to put there what the test needs."""

    scale = 1  # also for players that a test starts in its own way

    def __init__(self, cur_lst=None, answer_first_box=True, scale=None, args=(), env=None,
                 modules=True, prepare=None):
        self.folder = tempfile.mkdtemp(prefix="orvane-e2e-")
        self.binary = copy_player(BINARY, self.folder, modules)
        if cur_lst is not None:
            with open(self.cur_lst_path, "wb") as f:
                f.write(cur_lst)
        if prepare:
            prepare(self.folder)
        self.log = open(os.path.join(self.folder, "player.log"), "wb")
        self.scale = scale or 1
        env = dict(os.environ, **(env or {}))
        if scale:
            env["QT_SCALE_FACTOR"] = str(scale)
        self.process = subprocess.Popen([self.binary, *args], cwd="/", stdout=self.log,
                                        stderr=subprocess.STDOUT, env=env)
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
        """The player's window of that name (or whose name `name` accepts)."""
        matches = name if callable(name) else (lambda shown: shown == name)

        def find():
            if self.process.poll() is not None:
                raise AssertionError(f"the player ended ({self.process.returncode}) "
                                     f"before a window named {name!r} showed:\n{self.output()}")
            for w in self.windows():
                if matches(window_name(w)):
                    return w
            return None
        return wait_for(find, timeout, what=f"a window named {name!r}")

    def wait_main(self, timeout=PLAY_PATIENCE):
        """Waits for the main window to be mapped and painted: a window is mapped
        before its first paint, and a picture taken then is the bare screen."""
        self.window = self.wait_window(is_main_title, timeout)
        wait_for(lambda: geometry(self.window)[2] > 0, timeout, what="the main window mapped")
        seen = []

        def painted():
            _, _, width, height = geometry(self.window)
            seen.append(self.pixels(0, 0, width, height).data)
            return len(seen) > 1 and seen[-1] == seen[-2] and len(set(seen[-1])) > 3
        wait_for(painted, timeout, interval=0.1, what="the main window painted")
        return self.window

    def answer_box(self, name="Error"):
        """Presses Return on a box, as a person answering OK would."""
        box = self.wait_window(name)

        def answered():
            # A box that has just been mapped may not take keys yet: try again.
            # xdotool fakes the key on the server when the box has the focus,
            # and when the box closes on the press it fails before the
            # release: release the key then, or it stays held down (and
            # repeats into every later box and menu).
            run("xdotool", "key", "--window", str(box), "Return", check=False)
            run("xdotool", "keyup", "Return", check=False)
            return box not in self.windows()
        wait_for(answered, interval=0.2, what="the box to close")

    def origin(self):
        left, top, _, _ = geometry(self.window)
        return left, top

    def point(self, zone, dx=None, dy=None):
        """The screen point at a zone's centre, or at an offset inside it."""
        left, top, width, height = ZONES[zone]
        ox, oy = self.origin()
        return (ox + round(self.scale * (left + (width // 2 if dx is None else dx))),
                oy + round(self.scale * (top + (height // 2 if dy is None else dy))))

    def click(self, zone, button=1, dx=None, dy=None, repeat=1):
        x, y = self.point(zone, dx, dy)
        run("xdotool", "mousemove", str(x), str(y))
        time.sleep(0.05)
        run("xdotool", "click", "--repeat", str(repeat), "--delay", "80", str(button))
        time.sleep(0.15)

    def click_at(self, x, y, button=1, repeat=1):
        run("xdotool", "mousemove", str(x), str(y))
        time.sleep(0.05)
        run("xdotool", "click", "--repeat", str(repeat), "--delay", "80", str(button))
        time.sleep(0.15)

    def region(self, left, top, width, height):
        """A rectangle given in window coordinates, on the screen."""
        ox, oy = self.origin()
        return (ox + left, oy + top, width, height)

    def pixels(self, left, top, width, height):
        return Pixels(self.region(left, top, width, height))

    def list_line(self, index):
        """The screen point of a line of the list box (13 pixels each, below a 2-pixel
        border); the window must be expanded."""
        left, top, _, _ = ZONES["list"]
        ox, oy = self.origin()
        return ox + left + 40, oy + top + 2 + 13 * index + 6

    def drag(self, start, end, button=1, steps=10, settle=0.0):
        """Presses at start, moves in steps to end and releases there; waits
        `settle` seconds after the press (a compositor's move starts then)."""
        run("xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", str(button))
        time.sleep(settle)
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

    def open_menu(self, zone):
        """Clicks a menu zone; returns the popup and its items' screen rows. The
        pointer is then moved off the menu, so that no item shows highlighted."""
        before = visible_windows()
        self.click(zone)
        popup = self.new_popup(before)
        run("xdotool", "mousemove", "1200", "1000")
        # The menu is mapped before it is painted: wait until its items stand still.
        seen = []

        def settled():
            seen.append(menu_items(popup))
            return len(seen) > 1 and seen[-1] and seen[-1] == seen[-2]
        wait_for(settled, interval=0.1, what="the menu's items drawn")
        return popup, seen[-1]

    def choose(self, popup, row, button=1):
        """Clicks the menu item in `row` (a screen y from open_menu)."""
        left, _, width, _ = geometry(popup)
        self.click_at(left + width // 2, row, button)

    def dismiss(self, popup):
        run("xdotool", "key", "Escape")
        wait_for(lambda: popup not in visible_windows(), what="the menu to close")

    def height(self):
        return geometry(self.window)[3]

    def playing(self):
        """Whether the sound server has a running (not corked) stream of the player."""
        return any(not stream["corked"] for stream in streams(self.process.pid))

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
    """A test case that ends whatever players it started, under the window
    manager that ORVANE_WM names, if any."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.window_manager = (Xfwm4() if WM == "xfwm4" else WindowManager(WM)) if WM else None

    @classmethod
    def tearDownClass(cls):
        if getattr(cls, "window_manager", None):
            cls.window_manager.stop()
        super().tearDownClass()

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
