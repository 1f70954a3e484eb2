"""The player as a screen reader sees and drives it: a private session bus with
the desktop's accessibility bus on it (at-spi-bus-launcher), the player with
Qt's bridge on, and an AT-SPI client (pyatspi, atspi_client.py) that reads the
tree and presses, sets and activates through it, never through the mouse.
What it does is checked where a person would notice it: the sound server's
streams and volume, the window's height, the labels' texts."""

import ctypes
import json
import os
import select
import subprocess
import sys
import time
import unittest

from harness import PLAY_PATIENCE, ZONES, PlayerTest, playing_media, run, sink_volume, wait_for

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "lib"))
from session_bus import private_bus  # noqa: E402

CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_client.py")
SYSTEM_PYTHON = "/usr/bin/python3"  # where Debian's python3-pyatspi is
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
ACCESSIBLE = {"QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}


def qt_version():
    """The version of the Qt library the player loads, as (major, minor)."""
    version = ctypes.CDLL("libQt6Core.so.6").qVersion
    version.restype = ctypes.c_char_p
    return tuple(int(part) for part in version().split(b".")[:2])


# A button that opens a menu: Qt 6.8 (Debian 13) gives it AT-SPI's own role;
# Qt 6.4 (Debian 12) reads it as a push button (its states say it has a menu).
MENU_BUTTON = "push button menu" if qt_version() >= (6, 8) else "push button"
PRESS = ["Press"]
SLIDE = ["Increase", "Decrease"]
# The main window's objects in reading order, as (role, name, actions); the
# labels are named by their text. The panel's come after the list.
HEADER = [
    (MENU_BUTTON, "Orvane", PRESS), (MENU_BUTTON, "Options", PRESS),
    (MENU_BUTTON, "About", PRESS), ("push button", "Minimise", PRESS),
    ("push button", "Close", PRESS), ("label", "Select file to play", []),
    ("label", "Stopped", []), ("slider", "Volume", SLIDE), ("push button", "Play", PRESS),
    ("push button", "Pause", PRESS), ("status bar", "Repeat One", []),
    ("push button", "Repeat", PRESS), ("push button", "Previous", PRESS),
    ("push button", "Next", PRESS), ("push button", "Stop", PRESS),
    ("push button", "Play List", PRESS), ("slider", "Positioner", SLIDE),
]
PANEL = [("push button", name, PRESS) for name in ("Add", "Del", "Save", "Load", "New")]
MENU_BUTTONS = {"Orvane", "Options", "About"}
# The window's places that stand for no object of their own: the pictures,
# the knobs (their sliders speak for them) and the grip.
LEFT_OUT = {"fon", "Image2", "positioner", "vol", "moove"}


def sink_value(level):
    """The sink volume a slider level is written as: both channels level × 256 on
    the wave-output scale, round(channel × 65536 ÷ 65535) on the sink's."""
    channel = level << 8
    return (channel * 65536 + 65535 // 2) // 65535


class AccessibilityBus:
    """A session bus of its own with the accessibility bus launched on it, as a
    desktop session has; the players and clients started meanwhile find both."""

    def __init__(self):
        self.address, self.bus_pid = private_bus()
        self.saved = os.environ.get("DBUS_SESSION_BUS_ADDRESS")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
        self.launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self.answers, what="the accessibility bus")

    def answers(self):
        return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                               "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                              capture_output=True).returncode == 0

    def close(self):
        self.launcher.terminate()
        self.launcher.wait(10)
        try:
            os.kill(self.bus_pid, 15)
        except ProcessLookupError:
            pass
        if self.saved is None:
            os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
        else:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.saved


class ScreenReader:
    """atspi_client.py attached to one player: one JSON request, one answer."""

    def __init__(self, pid):
        self.process = subprocess.Popen([SYSTEM_PYTHON, CLIENT, str(pid)], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.read_answer()
        wait_for(lambda: "tree" in self.ask(op="tree", depth=0), timeout=20,
                 what="the player on the accessibility bus")

    def read_answer(self, timeout=30):
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        if not ready:
            raise AssertionError("the AT-SPI client gave no answer")
        line = self.process.stdout.readline()
        if not line:
            raise AssertionError("the AT-SPI client ended")
        return json.loads(line)

    def ask(self, **request):
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        answer = self.read_answer()
        if "error" in answer:
            raise AssertionError(f"{request}: {answer['error']}")
        return answer

    def tree(self, depth=6):
        return self.ask(op="tree", depth=depth)["tree"]

    def find(self, depth=0, **where):
        answer = self.ask(op="describe", where=where, depth=depth)
        return answer["object"] if answer["found"] else None

    def act(self, action="Press", **where):
        answer = self.ask(op="act", where=where, action=action)
        if not answer["found"] or not answer["done"]:
            raise AssertionError(f"{action} on {where}: {answer}")

    def value(self, **where):
        return self.ask(op="value", where=where)["value"]

    def set_value(self, value, **where):
        self.ask(op="set", where=where, value=value)

    def events(self):
        return self.ask(op="events")["events"]

    def close(self):
        self.process.stdin.close()
        self.process.wait(10)
        self.process.stdout.close()


def frame_of(tree):
    frames = [c for c in tree["children"] if c["role"] == "frame"]
    if len(frames) != 1:
        raise AssertionError(f"not one frame: {[(c['role'], c['name']) for c in tree['children']]}")
    return frames[0]


def seen(node):
    return (node["role"], node["name"], node["actions"])


def showing(node):
    return node is not None and "showing" in node["states"]


class AccessibilityTest(PlayerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # These players play, and end by their Close.
        cls.first, cls.second = playing_media(cls, "orvane-a11y-",
                                              [("first.wav", 6), ("second.wav", 6)])

    def setUp(self):
        super().setUp()
        self.bus = AccessibilityBus()
        self.addCleanup(self.bus.close)
        before = sink_volume()
        self.addCleanup(run, "pactl", "set-sink-volume", "orvane_test", *map(str, before))

    def start_reader(self, entries=(), missing=()):
        lines = [*entries, *missing]
        player = self.start(cur_lst="".join(p + "\n" for p in lines).encode(), env=ACCESSIBLE)
        player.wait_main()
        reader = ScreenReader(player.process.pid)
        self.addCleanup(reader.close)
        return player, reader

    def close_through_the_tree(self, player, reader):
        """Ends the player by its Close button, so that it exits as a person
        closing it does (with its leak check)."""
        reader.act(name="Close", role="push button")
        self.assertEqual(player.wait_exit(), 0, player.output())

    def label(self, reader, text):
        return reader.find(role="label", name=text)

    def test_the_window_is_a_frame_of_named_buttons_labels_and_sliders(self):
        player, reader = self.start_reader([self.first])
        frame = frame_of(reader.tree())
        self.assertEqual(frame["name"], "Orvane")
        self.assertEqual([seen(c) for c in frame["children"]], HEADER + PANEL)
        by_name = {c["name"]: c for c in frame["children"]}
        for name in MENU_BUTTONS:
            self.assertIn("expandable", by_name[name]["states"], f"{name} opens a menu")
        self.assertFalse(showing(by_name["Add"]), "the panel's buttons are out of sight")
        self.assertFalse(showing(by_name["Repeat One"]), "the mark shows only with Repeat One")
        self.assertNotIn("focusable", by_name["Play"]["states"], "no key runs a command")

        # Shown, the panel brings the list; then every place of the window's
        # table is an object of the tree, found by where it lies.
        reader.act(name="Play List")
        wait_for(lambda: player.height() == 567, what="the panel shown")
        wait_for(lambda: reader.find(role="list", name="Playlist"), what="the list in the tree")
        frame = frame_of(reader.tree())
        self.assertEqual([seen(c) for c in frame["children"]],
                         HEADER + [("list", "Playlist", ["SetFocus"])] + PANEL,
                         "the list is read after the seek bar, before the panel's buttons")
        listed = frame["children"][len(HEADER)]
        self.assertEqual(seen(listed), ("list", "Playlist", ["SetFocus"]))
        self.assertEqual([seen(item) for item in listed["children"]],
                         [("list item", "1. first.wav", ["Activate", "Select"])])
        self.assertTrue(all(showing(c) for c in frame["children"] if c["name"] != "Repeat One"))
        left, top = player.origin()
        extents = {tuple(c["extents"]): c["name"] for c in frame["children"]}
        for name, (x, y, width, height) in ZONES.items():
            if name in LEFT_OUT:
                continue
            self.assertIn((left + x, top + y, width, height), extents,
                          f"{name}: no object of the tree lies where it does")
        self.close_through_the_tree(player, reader)

    def test_play_next_repeat_and_the_playlist_through_the_tree(self):
        player, reader = self.start_reader([self.first, self.second])
        reader.events()  # what the start told
        reader.act(name="Play")
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="the first entry to play")
        wait_for(lambda: self.label(reader, "Playing") and self.label(reader, "1. first.wav"),
                 what="the labels to read Playing and the entry")
        self.assertEqual(frame_of(reader.tree(1))["name"], "first.wav - Orvane")
        told = [(e["type"], e["data"]) for e in reader.events() if e["role"] == "label"]
        for expected in [("object:text-changed:delete", "Stopped"),
                         ("object:text-changed:insert", "Playing"),
                         ("object:text-changed:insert", "1. first.wav")]:
            self.assertIn(expected, told)
        self.assertIn("object:property-change:accessible-name", [t for t, _ in told])

        reader.act(name="Next")
        wait_for(lambda: self.label(reader, "2. second.wav"), what="the second entry's title")
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="the second entry to play")

        reader.act(name="Repeat")
        wait_for(lambda: showing(reader.find(role="status bar", name="Repeat One")),
                 what="the Repeat One mark shown")
        reader.act(name="Repeat")
        wait_for(lambda: not showing(reader.find(role="status bar", name="Repeat One")),
                 what="the Repeat One mark hidden")

        # The panel, and a line played as a double-click plays it.
        reader.act(name="Play List")
        wait_for(lambda: player.height() == 567, what="the panel shown")
        wait_for(lambda: reader.find(role="list item", name="1. first.wav"), what="the lines")
        reader.act("Activate", role="list item", name="1. first.wav")
        wait_for(lambda: self.label(reader, "1. first.wav"), what="the first entry again")
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="the first entry to play")
        self.assertIn("selected", reader.find(role="list item", name="1. first.wav")["states"])

        reader.act(name="Stop")
        wait_for(lambda: self.label(reader, "Stopped"), what="the status to read Stopped")
        wait_for(lambda: not player.playing(), timeout=5, what="the stream to stop")
        reader.act(name="Play")
        wait_for(lambda: self.label(reader, "Playing"), what="the status to read Playing")
        reader.act(name="Pause")
        wait_for(lambda: self.label(reader, "Paused"), what="the status to read Paused")
        wait_for(lambda: not player.playing(), timeout=5, what="the stream to pause")
        reader.act(name="Play List")
        wait_for(lambda: player.height() == 142, what="the panel hidden")
        self.close_through_the_tree(player, reader)

    def test_the_sliders_read_and_set_as_presses_on_their_tracks(self):
        run("pactl", "set-sink-volume", "orvane_test", "100%")
        player, reader = self.start_reader([self.first])
        wait_for(lambda: reader.value(name="Volume")["current"] == 255, what="the volume read")
        volume = reader.value(name="Volume")
        self.assertEqual((volume["minimum"], volume["maximum"]), (0, 255))
        # 128 is nearest the press at 38 of the track's 77, which writes 126.
        reader.set_value(128, name="Volume")
        wait_for(lambda: sink_volume() == (sink_value(126),) * 2, timeout=5,
                 what=f"the sink at level 126; it is at {sink_volume()}")
        wait_for(lambda: reader.value(name="Volume")["current"] == 126, what="the level shown")

        # The seek bar in seconds of the entry (about 6), set while it plays.
        self.assertEqual(reader.value(name="Positioner")["maximum"], 0, "nothing open")
        reader.act(name="Play")
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="the entry to play")
        seek = wait_for(lambda: (lambda v: v if v["maximum"] > 5 else None)(
            reader.value(name="Positioner")), what="the entry's length")
        self.assertLess(seek["maximum"], 7)
        self.assertLess(seek["current"], 3)
        reader.set_value(4.5, name="Positioner")
        wait_for(lambda: reader.value(name="Positioner")["current"] >= 4.4, timeout=5,
                 what="the position near 4.5 seconds")
        self.assertTrue(player.playing(), "playing goes on after the set")

        # Paused, a set does nothing, as a press on the track does nothing.
        reader.act(name="Pause")
        wait_for(lambda: not player.playing(), timeout=5, what="the stream to pause")
        paused_at = reader.value(name="Positioner")["current"]
        reader.set_value(0.5, name="Positioner")
        time.sleep(1)
        self.assertEqual(reader.value(name="Positioner")["current"], paused_at)
        self.close_through_the_tree(player, reader)

    def test_menus_the_instruction_window_and_boxes_through_the_tree(self):
        missing = os.path.join(self.media, "gone.wav")
        player, reader = self.start_reader(missing=[missing])

        # A menu opens under its button; its item runs as a click on it does.
        reader.act(name="Options")
        options = lambda: reader.find(name="Options", role=MENU_BUTTON, depth=2)
        menu = wait_for(lambda: options()["children"], what="the options menu")
        self.assertEqual(menu[0]["role"], "popup menu")
        self.assertEqual([c["name"] for c in menu[0]["children"] if c["role"] == "menu item"],
                         ["Play", "Pause", "Stop", "Next", "Previous", "Repeat One",
                          "Repeat All", "Shuffle", "Song Numbers"])
        reader.act(role="menu item", name="Repeat One")
        wait_for(lambda: showing(reader.find(role="status bar", name="Repeat One")),
                 what="Repeat One on from the menu")
        self.assertEqual(options()["children"], [], "the menu closed")

        # The instruction window, modal: the main window's buttons wait.
        reader.act(name="About")
        wait_for(lambda: reader.find(role="menu item", name="Instruction"), what="the about menu")
        reader.act(role="menu item", name="Instruction")
        wait_for(lambda: reader.find(role="dialog", name="Instruction"),
                 what="the instruction window")
        reader.act(role="push button", name="Repeat")
        time.sleep(0.5)
        self.assertTrue(showing(reader.find(role="status bar", name="Repeat One")),
                        "a press reached the main window under the instruction window")
        inside = reader.find(role="dialog", name="Instruction", depth=1)["children"]
        self.assertEqual([seen(c) for c in inside], [("push button", "Help", PRESS),
                                                     ("push button", "Close", PRESS)])
        reader.act(role="push button", name="Close", within={"role": "dialog",
                                                             "name": "Instruction"})
        wait_for(lambda: reader.find(role="dialog", name="Instruction") is None,
                 what="the instruction window closed")

        # A box's OK: Play meets the missing file, whose error box is answered here.
        reader.act(name="Play")
        wait_for(lambda: reader.find(role="alert", name="Error"), what="the error box")
        reader.act(role="push button", name="OK", within={"role": "alert", "name": "Error"})
        wait_for(lambda: reader.find(role="alert", name="Error") is None, what="the box answered")
        self.close_through_the_tree(player, reader)


if __name__ == "__main__":
    unittest.main()
