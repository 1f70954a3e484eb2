"""The seek bar over a playing entry and the volume slider over the sound
server's sink, both placed by the timer."""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import (PLAY_PATIENCE, ZONES, PlayerTest, middle, SoundServer,
                     ask_for_full_leak_stacks, make_wav, media_folder, run, sink_volume, wait_for)

KNOB = ZONES["positioner"]  # the seek knob at home, where it stands until something plays
VOLUME_LEFT = ZONES["vollab"][0]  # the volume knob's left at level 0
VOLUME_STRIP = (180, 90, 85, 14)  # the volume knob's row, a little wider than its range
SEEK_STRIP = (90, 123, 175, 14)  # the seek knob's row
STATUS = ZONES["status"]
TITLE = ZONES["namefile"]


def sink_value(channel):
    """The sink volume that a channel value of the wave-output scale (0..65535) is
    written as: round(channel × 65536 ÷ 65535)."""
    return (channel * 65536 + 65535 // 2) // 65535


def volume_knob_left(left, right):
    """Where the timer puts the volume knob for a sink's two channel volumes: each
    read back as round(volume × 65535 ÷ 65536), full at 100% and above."""
    read = [min(65535, (v * 65535 + 65536 // 2) // 65536) for v in (left, right)]
    s = (read[0] + read[1]) >> 9
    return round(s / (256 / 71)) + VOLUME_LEFT


class SliderTest(PlayerTest):
    def setUp(self):
        super().setUp()
        before = sink_volume()
        self.addCleanup(run, "pactl", "set-sink-volume", "orvane_test", *map(str, before))
        run("pactl", "set-sink-volume", "orvane_test", "100%")

    def start_player(self, cur_lst=b""):
        player = self.start(cur_lst=cur_lst)
        player.wait_main()
        self.knob = player.pixels(*KNOB)
        return player

    def knob_left(self, player, strip):
        """The left edge of the knob drawn in a strip, in window coordinates."""
        found = player.pixels(*strip).find(self.knob)
        return strip[0] + found[0] if len(found) == 1 else None

    def wait_knob(self, player, strip, condition, what, timeout=5):
        seen = []

        def placed():
            seen.append(self.knob_left(player, strip))
            return seen[-1] is not None and condition(seen[-1])
        try:
            wait_for(placed, timeout=timeout, interval=0.02, what=what)
        except AssertionError:
            raise AssertionError(f"timed out waiting for {what}; the knob stood at {seen[-5:]}")
        return seen[-1]


class VolumeTest(SliderTest):
    def test_presses_on_the_track_set_the_sink_and_the_knob_follows_the_sink(self):
        player = self.start_player()
        wait_for(lambda: self.knob_left(player, VOLUME_STRIP) == 255, timeout=5,
                 what="the knob at the right end for a full sink")

        # Press offset on the track, level written (both channels level × 256),
        # in an order that keeps the knob off the next press's place.
        for offset, level in ((0, 0), (76, 253), (38, 126)):
            with self.subTest(offset=offset):
                player.click("vollab", dx=offset)
                value = sink_value(level * 256)
                wait_for(lambda: sink_volume() == (value, value), timeout=5,
                         what=f"the sink at {value}; it is at {sink_volume()}")
                self.wait_knob(player, VOLUME_STRIP,
                               lambda left: left == volume_knob_left(value, value),
                               f"the knob at {volume_knob_left(value, value)}")

        # Changes made by another program show within a tick; unequal channels
        # show their mean, and the next write makes them equal again.
        for volume in (["30%"], ["12345", "54321"]):
            with self.subTest(volume=volume):
                run("pactl", "set-sink-volume", "orvane_test", *volume)
                left, right = sink_volume()
                self.wait_knob(player, VOLUME_STRIP,
                               lambda at: at == volume_knob_left(left, right),
                               f"the knob at {volume_knob_left(left, right)}")
        player.click("vollab", dx=0)
        wait_for(lambda: sink_volume() == (0, 0), timeout=5, what="both channels silent")

    def test_dragging_the_knob_past_the_right_end_stops_it_there(self):
        player = self.start_player()
        player.click("vollab", dx=0)
        self.wait_knob(player, VOLUME_STRIP, lambda left: left == VOLUME_LEFT,
                       "the knob at the left end")
        ox, oy = player.origin()
        # Well past the window's edge: the knob holds the pointer all the way.
        knob_x, knob_y = middle((VOLUME_LEFT,) + ZONES["vol"][1:])
        player.drag((ox + knob_x, oy + knob_y), (ox + 500, oy + knob_y), steps=12)
        # Stopped at 255, it writes level 252; the timer then shows that at 254.
        value = sink_value(252 * 256)
        wait_for(lambda: sink_volume() == (value, value), timeout=5,
                 what=f"the sink at {value}; it is at {sink_volume()}")
        self.wait_knob(player, VOLUME_STRIP, lambda left: left == 254, "the knob at 254")


class SoundServerTest(PlayerTest):
    """The sound server comes up after the player, or restarts under it: the
    slider works again by itself."""

    def setUp(self):
        super().setUp()
        self.server = SoundServer(start=False)
        self.addCleanup(self.server.close)

    def expect_slider_works(self, player):
        """A press at the track's left end silences both channels within a few
        seconds (presses before the player has found the server write nothing)."""
        def silenced():
            player.click("vollab", dx=0)
            return wait_for_quietly(lambda: self.server.sink_volume() == (0, 0), 0.5)
        wait_for(silenced, timeout=8, interval=0,
                 what=f"both channels silenced; the sink is at {self.server.sink_volume()}")

    def test_a_server_started_after_the_player_and_restarted_under_it_serves_the_slider(self):
        player = self.start(cur_lst=b"", env=self.server.env)
        player.wait_main()
        self.server.start()
        self.expect_slider_works(player)

        self.server.kill()
        self.server.start()  # its sink comes back at 100%
        self.assertEqual(self.server.sink_volume(), (65536, 65536))
        self.expect_slider_works(player)
        self.assertEqual(player.close(), 0)


class LostSoundServerTest(SliderTest):
    """A sound server that goes while an entry plays: the window shows a stop
    at once, and once the server is back the next Play plays."""

    @classmethod
    def setUpClass(cls):
        ask_for_full_leak_stacks()  # its player ends by itself, after playing

    def setUp(self):
        super().setUp()
        self.server = SoundServer()
        self.addCleanup(self.server.close)
        self.media = tempfile.mkdtemp(prefix="orvane-media-")
        self.addCleanup(shutil.rmtree, self.media, True)

    def playing_there(self, player):
        out = subprocess.run(["pactl", "-f", "json", "list", "sink-inputs"],
                             env=self.server.server_env, capture_output=True, text=True)
        return any(s.get("properties", {}).get("application.process.id") == str(player.process.pid)
                   and not s["corked"] for s in json.loads(out.stdout or "[]"))

    def test_a_server_lost_while_playing_shows_as_a_stop_and_the_next_play_plays(self):
        entry = make_wav(os.path.join(self.media, "long.wav"), 30)
        player = self.start(cur_lst=entry.encode(), env=self.server.env)
        player.wait_main()
        self.knob = player.pixels(*KNOB)
        stopped, no_title = player.pixels(*STATUS), player.pixels(*TITLE)

        player.click("playbut")
        wait_for(lambda: self.playing_there(player), timeout=10, what="the entry to play")
        self.wait_knob(player, SEEK_STRIP, lambda left: left != 99, "the knob to leave home",
                       timeout=10)
        playing = player.pixels(*STATUS)
        self.assertNotEqual(playing, stopped)

        self.server.kill()
        shown_stop = lambda: (player.pixels(*STATUS) == stopped
                              and player.pixels(*TITLE) == no_title
                              and self.knob_left(player, SEEK_STRIP) == 99)
        wait_for(shown_stop, timeout=1.0, interval=0.02,
                 what="Stopped, no title and the knob at home within a second")

        self.server.start()
        player.click("playbut")
        wait_for(lambda: self.playing_there(player), timeout=10,
                 what="the next Play to play on the server that came back")
        wait_for(lambda: player.pixels(*STATUS) == playing, timeout=2, what="Playing shown")
        self.assertEqual(player.close(), 0)


def wait_for_quietly(condition, timeout):
    try:
        return wait_for(condition, timeout=timeout)
    except AssertionError:
        return False


class SeekTest(SliderTest):
    @classmethod
    def setUpClass(cls):
        cls.media = media_folder(cls)
        cls.entry = make_wav(os.path.join(cls.media, "long.wav"), 8)

    def test_the_knob_follows_playback_and_a_press_on_the_track_jumps(self):
        player = self.start_player(cur_lst=self.entry.encode())
        idle_status = player.pixels(*STATUS)
        knob = lambda: self.knob_left(player, SEEK_STRIP)

        player.click("playbut")
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="the entry to play")
        start = self.wait_knob(player, SEEK_STRIP, lambda left: 98 < left < 140,
                               "the knob to leave the start", timeout=10)
        moved = self.wait_knob(player, SEEK_STRIP, lambda left: left >= start + 5,
                               "the knob to move on")
        self.assertLess(moved, 150, "too late in the entry to see a jump")

        # Forward to 120 of 168 along the track: the knob goes near
        # 98 + 159 × 120 ÷ 168 = 211, far beyond where playing alone takes it.
        player.click("pos", dx=120)
        jumped = self.wait_knob(player, SEEK_STRIP, lambda left: 205 <= left <= 222,
                                "the knob near 211 after the jump", timeout=2)
        self.wait_knob(player, SEEK_STRIP, lambda left: left > jumped, "the knob to go on")
        self.assertTrue(player.playing(), "playing stopped after the jump")

        # Back to the start: the knob returns, and playing goes on from there.
        player.click("pos", dx=0)
        back = self.wait_knob(player, SEEK_STRIP, lambda left: left <= 110,
                              "the knob back at the start", timeout=2)
        self.wait_knob(player, SEEK_STRIP, lambda left: left > back, "the knob to go on")

        # Paused, the knob stands, and a press on the track does nothing.
        player.click("pausebut")
        wait_for(lambda: not player.playing(), timeout=5, what="the stream to pause")
        paused_at = knob()
        self.assertIsNotNone(paused_at, "no knob seen in the seek bar while paused")
        player.click("pos", dx=150)
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            self.assertEqual(knob(), paused_at, "the knob moved while paused")
        player.click("pausebut")
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="playing to resume")
        self.wait_knob(player, SEEK_STRIP, lambda left: paused_at < left < paused_at + 30,
                       "the knob to go on from where it paused")

        # Stop puts the knob home and the labels back.
        player.click("stopbut")
        self.wait_knob(player, SEEK_STRIP, lambda left: left == 99, "the knob at home")
        wait_for(lambda: player.pixels(*STATUS) == idle_status, timeout=5,
                 what="the status to read Stopped")
        wait_for(lambda: not player.playing(), timeout=5, what="the stream to stop")


if __name__ == "__main__":
    unittest.main()
