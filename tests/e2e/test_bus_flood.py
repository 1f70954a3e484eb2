"""A client that floods the player's bus object: the window's clicks and
other clients' readings are still served promptly, calls past what may wait
are refused with an error rather than queued without end, and memory comes
back after calls with huge arguments. The bounds here are far from what is
expected (about a tenth of a second); bus_flood_bench.py measures it."""

import os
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
from bus_flood import Flood, resident_kb, timed_click, timed_get  # noqa: E402
from harness import playing_media, wait_for  # noqa: E402
from test_mpris import BusPlayerTest, players  # noqa: E402
from test_mpris_rules import PLAYER, gdbus  # noqa: E402

FLOODER = os.environ.get("ORVANE_BUS_FLOOD", "")
BOUND = 3.0  # seconds; a tenth of that is expected


class BusFloodTest(BusPlayerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.files = playing_media(cls, "orvane-bus-flood-", [(f"{n}.wav", 4) for n in "abc"])

    def setUp(self):
        super().setUp()
        self.assertTrue(FLOODER, "ORVANE_BUS_FLOOD names the flooding client")
        # The sanitizer's allocator keeps freed memory in a quarantine of its own
        # and returns it to the system only on request: both as glibc's would.
        asan = os.environ.get("ASAN_OPTIONS", "") + \
            ":quarantine_size_mb=0:allocator_release_to_os_interval_ms=50"
        self.player = self.start(cur_lst="".join(f + "\n" for f in self.files).encode(),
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
        self.assertEqual(answered + refused, 10000, "every call answered or refused")
        self.assertEqual(other, 0)
        self.assertGreater(refused, 0, "calls beyond what may wait are refused")
        self.assertLess(timed_get(self.bus), BOUND)
        self.assertEqual(self.player.windows(), [self.player.window], "no box")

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
