"""Presses at the window's first appearance: a Play and a press on the volume
track sent within a few milliseconds of the map (before GStreamer and the
sound server's volume are ready) are carried out, not lost. The clicks come
from click_at_map.py, which sends them with XTest as soon as the X server
maps the window."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from harness import (MAIN_TITLE, ZONES, PlayerTest, SoundServer, ask_for_full_leak_stacks,
                     is_main_title, make_wav, screenshot, wait_for)

CLICKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "click_at_map.py")
ROUNDS = 4  # the loss this guards against came in about half of the tries
# The first round's GStreamer loads its plugins: slow under the sanitizers on
# a busy machine.
FIRST_PLAY = 120


def zone_point(zone, dx=None):
    left, top, width, height = ZONES[zone]
    return left + (width // 2 if dx is None else dx), top + height // 2


def private_streams(server, pid):
    out = subprocess.run(["pactl", "-f", "json", "list", "sink-inputs"], env=server.server_env,
                         capture_output=True, text=True, check=True).stdout
    return [s for s in json.loads(out or "[]")
            if s.get("properties", {}).get("application.process.id") == str(pid)]


class EarlyPressTest(PlayerTest):
    def setUp(self):
        super().setUp()
        ask_for_full_leak_stacks()
        self.server = SoundServer()
        self.addCleanup(self.server.close)
        self.media = tempfile.mkdtemp(prefix="orvane-early-")
        self.addCleanup(shutil.rmtree, self.media, True)
        self.tone = make_wav(os.path.join(self.media, "tone.wav"), 30)

    def press_at_the_map(self):
        """Starts a player whose Play and volume track are pressed as it maps;
        returns it and how many milliseconds after the map the presses went."""
        clicker = subprocess.Popen(
            [sys.executable, CLICKER, MAIN_TITLE,
             "%d,%d" % zone_point("vollab", 38), "%d,%d" % zone_point("playbut")],
            stdout=subprocess.PIPE, text=True)
        self.assertEqual(clicker.stdout.readline().strip(), "ready")
        player = self.start(cur_lst=self.tone.encode() + b"\n", env=self.server.env)
        sent, _ = clicker.communicate(timeout=30)
        return player, json.loads(sent)["ms"]

    def test_a_play_and_a_volume_press_at_the_map_are_carried_out(self):
        # A press at x=38 of the track writes level 126 (both channels).
        level = 126
        expected = (level * 256 * 65536 + 65535 // 2) // 65535
        timely = 0
        for _ in range(3 * ROUNDS):
            if timely == ROUNDS:
                break
            player, ms = self.press_at_the_map()
            timely += ms < 5  # on a busy machine a late round is tried again
            try:
                wait_for(lambda: any(not s["corked"]
                                     for s in private_streams(self.server, player.process.pid)),
                         timeout=FIRST_PLAY,
                         what=f"the tone playing (pressed {ms:.1f} ms after the map)")
            except AssertionError as error:
                shot = screenshot("early-press-not-playing")
                if shutil.which("gdb"):  # where each thread waits, for the report
                    stacks = subprocess.run(
                        ["gdb", "-batch", "-p", str(player.process.pid), "-ex",
                         "thread apply all bt 12"], capture_output=True, text=True).stdout
                    with open(shot + ".stacks.txt", "w") as f:
                        f.write(stacks)
                raise AssertionError(f"{error}; screen in {shot}; player said:\n"
                                     f"{player.output()}") from None
            wait_for(lambda: self.server.sink_volume() == (expected, expected), timeout=10,
                     what=f"the sink at {expected} (pressed {ms:.1f} ms after the map); "
                          f"it is at {self.server.sink_volume()}")
            # It plays, so its picture never settles: no wait for that.
            player.window = player.wait_window(is_main_title)
            self.assertEqual(player.close(), 0)
            # The next round's press must change the sink again.
            subprocess.run(["pactl", "set-sink-volume", SoundServer.SINK, "100%"],
                           env=self.server.server_env, check=True)
        self.assertEqual(timely, ROUNDS, "too few rounds pressed within 5 ms of the map")


if __name__ == "__main__":
    unittest.main()
