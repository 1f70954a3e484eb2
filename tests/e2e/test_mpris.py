"""The desktop's media controls against real clients: a private session bus,
playerctl (the MPRIS client desktops script with), dbus-monitor for the
signals, the built player in the X server and the sound server."""

import os
import shutil
import subprocess
import threading
import time
import unittest
import urllib.parse

from harness import (PLAY_PATIENCE, ZONES, Pixels, PlayerTest, geometry, playing_media, run,
                     sink_volume, wait_for)

TITLE = ZONES["namefile"]
STATUS = ZONES["status"]
REPEAT_MARK = ZONES["repeatim"]
OPTIONS = {"Rep": 5, "RepeatAll1": 6, "Shuffle1": 7}  # rows of the options menu's items
BUS_NAME = "org.mpris.MediaPlayer2.orvane"
NORM = 65536


class SessionBus:
    """A private session bus; the players and clients started while it is
    current find it through DBUS_SESSION_BUS_ADDRESS."""

    def __init__(self):
        out = run("dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1")
        self.address, pid = out.split()[:2]
        self.pid = int(pid)
        self.saved = os.environ.get("DBUS_SESSION_BUS_ADDRESS")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address

    def close(self):
        if self.saved is None:
            os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
        else:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.saved
        try:
            os.kill(self.pid, 15)
        except ProcessLookupError:
            pass


class BusPlayerTest(PlayerTest):
    """Player tests on a private session bus, a new one for each test."""

    def setUp(self):
        super().setUp()
        self.bus = SessionBus()
        self.addCleanup(self.bus.close)


class Monitor:
    """dbus-monitor's view of the player's signals, one text block each."""

    def __init__(self, member):
        self.process = subprocess.Popen(
            ["dbus-monitor", "--session", f"type='signal',path='/org/mpris/MediaPlayer2',"
             f"member='{member}'"], stdout=subprocess.PIPE, text=True)
        self.blocks = []
        self.lock = threading.Lock()
        threading.Thread(target=self.read, daemon=True).start()
        # dbus-monitor names itself a monitor once it runs; its first line says so.
        wait_for(lambda: self.blocks, what="dbus-monitor to start")

    def read(self):
        for line in self.process.stdout:
            with self.lock:
                if line.startswith(("signal", "method")) or not self.blocks:
                    self.blocks.append(line)
                else:
                    self.blocks[-1] += line

    def signals(self):
        with self.lock:
            return [b for b in self.blocks if b.startswith("signal") and "/org/mpris" in b]

    def close(self):
        self.process.kill()
        self.process.wait()


def playerctl(*args, check=True):
    result = subprocess.run(["playerctl", *args], capture_output=True, text=True, timeout=30)
    if check and result.returncode != 0:
        raise AssertionError(f"playerctl {' '.join(args)}: {result.stderr.strip()}")
    return result


def value(*args):
    return playerctl("-p", "orvane", *args).stdout.strip()


def players():
    return playerctl("-l", check=False).stdout.split()


def call(interface, method, *args):
    """A method call as any D-Bus client makes it; returns (exit code, error text)."""
    result = subprocess.run(["dbus-send", "--session", "--print-reply", f"--dest={BUS_NAME}",
                             "/org/mpris/MediaPlayer2", f"{interface}.{method}", *args],
                            capture_output=True, text=True, timeout=30)
    return result.returncode, result.stderr


class MprisTest(BusPlayerTest):
    @classmethod
    def setUpClass(cls):
        # These players end by themselves, after playing.
        cls.long, cls.short1, cls.short2 = playing_media(
            cls, "orvane-mpris-",
            [("a long one.wav", 7), ("first.wav", 1), ("the second #2.wav", 1.5)])

    def start_listed(self, paths):
        player = self.start(cur_lst="".join(p + "\n" for p in paths).encode())
        player.wait_main()
        wait_for(lambda: "orvane" in players(), timeout=10, what="the player on the bus")
        return player

    def labels(self, player):
        return player.pixels(*TITLE), player.pixels(*STATUS)

    def wait_value(self, expected, *args, timeout=10):
        wait_for(lambda: value(*args) == expected, timeout=timeout,
                 what=f"playerctl {' '.join(args)} to read {expected!r}")

    def test_transport_requests_reach_the_player_and_status_title_and_labels_follow(self):
        player = self.start_listed([self.long, self.short2])
        idle = self.labels(player)
        self.assertEqual(value("status"), "Stopped")
        nothing = playerctl("-p", "orvane", "metadata", check=False).stdout
        self.assertIn("/org/mpris/MediaPlayer2/TrackList/NoTrack", nothing)
        self.assertNotIn("xesam:title", nothing)

        playerctl("-p", "orvane", "play")
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="a stream on the sink")
        self.wait_value("Playing", "status")
        self.assertEqual(value("metadata", "xesam:title"), "a long one.wav")
        self.assertEqual(value("metadata", "xesam:url"),
                         "file://" + urllib.parse.quote(self.long))
        self.assertAlmostEqual(int(value("metadata", "mpris:length")) / 1e6, 7.0, delta=0.2)
        first = self.labels(player)
        self.assertNotEqual(first[0], idle[0])
        self.assertNotEqual(first[1], idle[1])

        playerctl("-p", "orvane", "pause")
        self.wait_value("Paused", "status")
        wait_for(lambda: not player.playing(), timeout=5, what="the stream corked")
        paused = self.labels(player)
        self.assertEqual(paused[0], first[0])
        self.assertNotEqual(paused[1], first[1])

        playerctl("-p", "orvane", "play-pause")
        self.wait_value("Playing", "status")
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="playing again")
        wait_for(lambda: self.labels(player) == first, timeout=5, what="the labels as before")

        playerctl("-p", "orvane", "next")
        self.wait_value("the second #2.wav", "metadata", "xesam:title")
        wait_for(lambda: player.pixels(*TITLE) not in (idle[0], first[0]), timeout=5,
                 what="the second entry's title in the window")
        playerctl("-p", "orvane", "previous")
        self.wait_value("a long one.wav", "metadata", "xesam:title")
        wait_for(lambda: player.pixels(*TITLE) == first[0], timeout=5,
                 what="the first entry's title in the window")

        playerctl("-p", "orvane", "stop")
        self.wait_value("Stopped", "status")
        wait_for(lambda: self.labels(player) == idle, timeout=5, what="the labels as at start")
        wait_for(lambda: not player.playing(), timeout=5, what="the stream stopped")

    def test_loop_and_shuffle_mirror_the_menu_marks_and_the_engine(self):
        player = self.start_listed([self.short1, self.short2])
        idle_mark = player.pixels(*REPEAT_MARK)
        popup, rows = player.open_menu("optionsmnu")
        player.dismiss(popup)
        marks = lambda: self.option_marks(player, rows)
        start = marks()
        self.assertEqual((value("loop"), value("shuffle")), ("Playlist", "Off"))

        # From the window to the bus.
        player.click("repeatbut")
        self.wait_value("Track", "loop")
        time.sleep(0.5)  # so that the next press is no double-click
        player.click("repeatbut")
        self.wait_value("Playlist", "loop")
        popup, items = player.open_menu("optionsmnu")
        player.choose(popup, items[OPTIONS["Shuffle1"]])
        self.wait_value("On", "shuffle")
        with_shuffle = marks()
        self.assertNotEqual(with_shuffle["Shuffle1"], start["Shuffle1"])

        # From the bus to the window: marks, the indicator and the engine.
        playerctl("-p", "orvane", "shuffle", "Off")
        wait_for(lambda: marks() == start, timeout=5, what="the marks as at start")
        playerctl("-p", "orvane", "shuffle", "On")
        wait_for(lambda: marks() == with_shuffle, timeout=5, what="the Shuffle mark")
        playerctl("-p", "orvane", "shuffle", "Off")
        playerctl("-p", "orvane", "loop", "None")
        wait_for(lambda: marks()["RepeatAll1"] != start["RepeatAll1"], timeout=5,
                 what="the Repeat All mark cleared")
        self.assertEqual(marks()["Rep"], start["Rep"])

        playerctl("-p", "orvane", "loop", "Track")
        wait_for(lambda: player.pixels(*REPEAT_MARK) != idle_mark, timeout=5,
                 what="the Repeat One indicator")
        self.assertNotEqual(marks()["Rep"], start["Rep"])
        playerctl("-p", "orvane", "play")
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="the first entry to play")
        title = player.pixels(*TITLE)
        deadline = time.monotonic() + 3  # the 1 s entry ends, and plays again
        while time.monotonic() < deadline:
            self.assertEqual(value("metadata", "xesam:title"), "first.wav")
            time.sleep(0.2)
        self.assertEqual(player.pixels(*TITLE), title)

        # Without a repeat, the player runs through the rest and stops.
        playerctl("-p", "orvane", "loop", "None")
        wait_for(lambda: player.pixels(*REPEAT_MARK) == idle_mark, timeout=5,
                 what="the indicator hidden")
        self.wait_value("the second #2.wav", "metadata", "xesam:title", timeout=10)
        self.wait_value("Stopped", "status", timeout=10)
        # The sound server lets the stream go a moment after the report.
        wait_for(lambda: not player.playing(), timeout=5, what="the stream stopped")

    def option_marks(self, player, rows):
        """The pictures of the options menu's toggle rows, at their left (the mark)."""
        popup, _ = player.open_menu("optionsmnu")
        items = rows
        left = geometry(popup)[0]
        strips = {name: Pixels((left, items[row] - 6, 24, 12))
                  for name, row in OPTIONS.items()}
        player.dismiss(popup)
        return strips

    def test_volume_follows_the_sink_both_ways_with_a_signal(self):
        player = self.start_listed([self.long])
        monitor = Monitor("PropertiesChanged")
        self.addCleanup(monitor.close)

        playerctl("-p", "orvane", "volume", "0.5")
        wait_for(lambda: all(abs(v - NORM / 2) < NORM * 0.01 for v in sink_volume()),
                 timeout=5, what="the sink at about half")
        self.wait_value("0.501961", "volume")

        run("pactl", "set-sink-volume", "orvane_test", "30%")
        wait_for(lambda: abs(float(value("volume")) - 0.3) < 0.01, timeout=5,
                 what="Volume to read 0.3")
        wait_for(lambda: any('"Volume"' in s and "double 0.29" in s for s in monitor.signals()),
                 timeout=5, what="PropertiesChanged with the new Volume")
        self.assertTrue(player.process.poll() is None)

    def test_position_seeks_and_seeked_signals(self):
        player = self.start_listed([self.long])
        monitor = Monitor("Seeked")
        self.addCleanup(monitor.close)
        playerctl("-p", "orvane", "play")
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="playing")
        self.assertLess(float(value("position")), 3.0)

        playerctl("-p", "orvane", "position", "4")
        wait_for(lambda: monitor.signals(), timeout=5, what="a Seeked signal")
        seeked = int(monitor.signals()[0].split("int64")[1]) / 1e6
        self.assertGreaterEqual(seeked, 4.0)
        self.assertLess(seeked, 4.5)
        position = float(value("position"))
        self.assertGreaterEqual(position, 4.0)
        self.assertLess(position, 5.5)

        player.click("pos", dx=0)  # the seek bar's left end: back to the start
        wait_for(lambda: len(monitor.signals()) == 2, timeout=5, what="Seeked after the seek bar")
        self.assertLess(float(value("position")), 2.0)
        self.assertEqual(value("status"), "Playing")

    def test_open_adds_and_plays_files_only_and_quit_writes_the_playlist(self):
        player = self.start_listed([self.short1])
        odd = os.path.join(self.media, "odd name ü%.wav")
        shutil.copy(self.long, odd)
        self.addCleanup(os.remove, odd)

        refused = playerctl("-p", "orvane", "open", "http://example.org/x.wav", check=False)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("NotSupported", refused.stderr)
        code, error = call("org.mpris.MediaPlayer2.Player", "OpenUri",
                           "string:file://elsewhere" + urllib.parse.quote(odd))
        self.assertNotEqual(code, 0)
        self.assertIn("InvalidArgs", error)
        self.assertEqual(value("status"), "Stopped")

        playerctl("-p", "orvane", "open", "file://" + urllib.parse.quote(odd))
        self.wait_value("odd name ü%.wav", "metadata", "xesam:title")
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="the opened file to play")

        code, error = call("org.mpris.MediaPlayer2", "Quit")
        self.assertEqual(code, 0, error)
        self.assertEqual(player.wait_exit(), 0)
        self.assertEqual(player.read_cur_lst(), (self.short1 + "\r\n" + odd + "\r\n").encode())

    def test_requests_are_refused_while_a_box_is_open(self):
        player = self.start_listed([])
        player.click("playbut")  # the window's Play with nothing to play: its box
        box = player.wait_window("Error")
        for request in (["loop", "None"], ["volume", "0.1"]):
            result = playerctl("-p", "orvane", *request, check=False)
            self.assertIn("Busy", result.stderr, request)
        code, error = call("org.mpris.MediaPlayer2.Player", "Next")
        self.assertIn("Busy", error)
        self.assertEqual(value("loop"), "Playlist", "a reading is answered")
        self.assertEqual(value("status"), "Stopped")
        self.assertIn(box, player.windows())
        player.answer_box()
        playerctl("-p", "orvane", "loop", "None")
        self.wait_value("None", "loop")

    def test_a_second_player_of_its_own_takes_the_instance_name(self):
        self.start_listed([])
        second = self.start(cur_lst=b"", args=("--new-instance",))
        second.wait_main()
        wait_for(lambda: f"orvane.instance{second.process.pid}" in players(), timeout=10,
                 what="the second player's instance name")
        self.assertIn("orvane", players())

    def test_without_a_session_bus_the_player_runs_silently(self):
        for address in (None, "unix:path=" + os.path.join(self.media, "no-bus-here")):
            if address is None:
                os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
            else:
                os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
            player = self.start(cur_lst=(self.short1 + "\n").encode())
            player.wait_main()
            player.click("playbut")
            wait_for(player.playing, timeout=PLAY_PATIENCE, what="playing without a bus")
            self.assertEqual(player.close(), 0)
            self.assertNotIn("bus", player.output().lower())


if __name__ == "__main__":
    unittest.main()
