"""A client that floods the player's bus object: the window's clicks and
other clients' readings are still served promptly, calls past what may wait
are refused with an error rather than queued without end, and memory comes
back after calls with huge arguments. The bounds here are far from what is
expected (about a tenth of a second); bus_flood_bench.py measures it."""

import os
import random
import sys
import time
import unittest

try:
    import dbus
except ImportError:  # a Python of its own beside the system's, whose package this is
    sys.path.append("/usr/lib/python3/dist-packages")
    import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "lib"))
from bus_flood import BUS_NAME, PATH, Flood, resident_kb, timed_click, timed_get  # noqa: E402
from harness import ZONES, playing_media, wait_for  # noqa: E402
from test_mpris import BusPlayerTest, players  # noqa: E402
from test_mpris_rules import PLAYER, gdbus, uri  # noqa: E402

FLOODER = os.environ.get("ORVANE_BUS_FLOOD", "")
BOUND = 3.0  # seconds; a tenth of that is expected


class BusFloodTest(BusPlayerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.files = playing_media(cls, "orvane-bus-flood-", [(f"{n}.wav", 4) for n in "abc"])
        cls.broken = os.path.join(cls.media, "broken.wav")
        with open(cls.broken, "wb") as f:  # a WAV file's first bytes, and noise
            f.write(b"RIFF" + random.Random(7).randbytes(4000))

    def setUp(self):
        super().setUp()
        self.assertTrue(FLOODER, "ORVANE_BUS_FLOOD names the flooding client")
        # The sanitizer's allocator keeps freed memory in a quarantine of its own
        # and returns it to the system only on request: both as glibc's would.
        asan = os.environ.get("ASAN_OPTIONS", "") + \
            ":quarantine_size_mb=0:allocator_release_to_os_interval_ms=50"
        listed = self.files
        if self._testMethodName == "test_a_remote_next_onto_a_file_that_does_not_open_stops":
            listed = [self.files[0], self.broken, self.files[2]]
        self.player = self.start(cur_lst="".join(f + "\n" for f in listed).encode(),
                                 env={"ASAN_OPTIONS": asan})
        self.player.wait_main()
        wait_for(lambda: "orvane" in players(), timeout=10, what="the player on the bus")
        self.bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
        self.addCleanup(self.bus.close)

    def test_a_flood_of_next_leaves_clicks_and_readings_prompt(self):
        self.assertEqual(gdbus(f"{PLAYER}.Play")[0], "")
        flood = Flood(FLOODER, "Next", 10000)
        gets, clicks = [], []
        heights = {142: 567, 567: 142}  # the Play List zone expands and collapses the window
        while flood.running() and len(clicks) < 6:
            gets.append(timed_get(self.bus))
            height = self.player.height()
            clicks.append(timed_click(self.player.window, *self.player.point("plsh"),
                                      heights[height]))
            time.sleep(0.4)  # no double-click
        self.assertGreater(len(clicks), 0, "the flood lasted long enough to click during it")
        self.assertLess(max(gets), BOUND, f"readings during the flood: {gets}")
        self.assertLess(max(clicks), BOUND, f"clicks during the flood: {clicks}")
        answered, refused, other = flood.result()
        status, metadata = self.read("PlaybackStatus"), self.read("Metadata")
        self.assertEqual(answered + refused, 10000, "every call answered or refused")
        self.assertEqual(other, 0)
        self.assertGreater(refused, 0, "calls beyond what may wait are refused")
        self.assertLess(timed_get(self.bus), BOUND)
        self.assertEqual(self.player.windows(), [self.player.window], "no box")
        # Each Next answered ran, in order, and opened the file made ready for it.
        self.assertEqual(status, "Playing")
        self.assertEqual(str(metadata["xesam:url"]), uri(self.files[answered % len(self.files)]))

    def test_a_remote_next_onto_a_file_that_does_not_open_stops(self):
        idle = self.labels()
        self.assertEqual(gdbus(f"{PLAYER}.Play")[0], "")
        wait_for(lambda: self.read("PlaybackStatus") == "Playing", timeout=10, what="playing")
        self.assertNotEqual(self.labels(), idle)
        self.assertEqual(gdbus(f"{PLAYER}.Next")[0], "")
        wait_for(lambda: self.labels() == idle, timeout=10,
                 what='"Stopped" and "Select file to play" in the window')
        self.assertEqual(self.read("PlaybackStatus"), "Stopped")
        self.assertEqual(self.player.windows(), [self.player.window], "no box")
        self.assertNotIn("xesam:url", self.read("Metadata"), "nothing is open")

    def read(self, name):
        return self.bus.call_blocking(BUS_NAME, PATH, "org.freedesktop.DBus.Properties", "Get",
                                      "ss", (PLAYER, name), timeout=60)

    def labels(self):
        return self.player.pixels(*ZONES["namefile"]), self.player.pixels(*ZONES["status"])

    def test_memory_comes_back_after_huge_calls(self):
        Flood(FLOODER, "OpenUri", 200).result()  # the calls' paths warmed up
        time.sleep(1)
        before = resident_kb(self.player.process.pid)
        answered, refused, other = Flood(FLOODER, "OpenUri", 10, 10_000_000).result()
        self.assertEqual(answered, 0, "a 10 MB URI names no file the player opens")
        self.assertEqual(refused + other, 10)
        time.sleep(2)
        after = resident_kb(self.player.process.pid)
        self.assertLess(after - before, 30_000, f"resident {before} kB before, {after} kB after")
        self.assertLess(timed_get(self.bus), BOUND)


if __name__ == "__main__":
    unittest.main()
