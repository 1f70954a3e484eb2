"""What MPRIS clients found wrong, one row each, on a player of its own on a
private bus: the bus during the first box, after New and after deleting
the open entry, OpenUri of a damaged file, calls that carry no interface
field (as D-Bus allows; dbus-python sends them so when
given no interface), and track ids that stay with the entry. Each row
ends with no box in the window list."""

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

from harness import playing_media, wait_for
from test_mpris import BUS_NAME, BusPlayerTest, Monitor, players
from test_mpris_rules import PATH, PLAYER, PROPERTIES, gdbus, uri

NO_TRACK = "/org/mpris/MediaPlayer2/TrackList/NoTrack"
BUSY = "org.mpris.MediaPlayer2.orvane.Error.Busy"


class Bare:
    """Calls through dbus-python with no INTERFACE field at all."""

    def __init__(self):
        self.bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])

    def call(self, method, signature="", *args):
        return self.bus.call_blocking(BUS_NAME, PATH, None, method, signature, args)

    def get(self, name):
        return self.call("Get", "ss", PLAYER, name)

    def track(self):
        return str(self.get("Metadata")["mpris:trackid"])

    def close(self):
        self.bus.close()


class BusTruthTest(BusPlayerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # These players play, then end.
        cls.long, cls.short = playing_media(cls, "orvane-bus-truth-",
                                            [("long.wav", 7), ("short.wav", 2)])
        cls.fake = os.path.join(cls.media, "fake.mp3")
        with open(cls.fake, "wb") as f:  # a tag's start and noise
            f.write(b"ID3" + random.Random(29).randbytes(3000))

    def on_bus(self, cur_lst, wait_main=True):
        player = self.start(cur_lst=cur_lst)
        if wait_main:
            player.wait_main()
        wait_for(lambda: "orvane" in players(), timeout=10, what="the player on the bus")
        client = Bare()
        self.addCleanup(client.close)
        return player, client

    def listed(self, paths):
        return self.on_bus("".join(p + "\n" for p in paths).encode())

    def status(self, client, expected):
        wait_for(lambda: client.get("PlaybackStatus") == expected, timeout=10,
                 what=f"PlaybackStatus {expected}")

    def no_box(self, player, row):
        time.sleep(0.5)  # a box would follow within a turn of the player's loop
        self.assertEqual(player.windows(), [player.window], f"{row}: a window besides the main one")

    # The rows.
    def during_the_first_box(self):
        player, client = self.on_bus(None, wait_main=False)
        player.wait_window("Error")
        self.assertEqual(gdbus(f"{PLAYER}.Play")[0], BUSY, "a request during the box")
        self.assertEqual(client.get("PlaybackStatus"), "Stopped", "readings are served")
        player.answer_box()
        player.wait_main()
        return player

    def after_new(self, then_stop):
        player, client = self.listed([self.long, self.short])
        gdbus(f"{PLAYER}.Play")
        self.status(client, "Playing")
        if not then_stop:
            gdbus(f"{PLAYER}.Stop")
            self.status(client, "Stopped")
        player.click("plsh")
        player.click("newbut")
        if then_stop:
            self.assertNotEqual(client.track(), NO_TRACK, "New leaves the entry playing")
            gdbus(f"{PLAYER}.Stop")
            self.status(client, "Stopped")
        wait_for(lambda: client.track() == NO_TRACK, timeout=5, what="NoTrack")
        for name in ("CanPlay", "CanPause", "CanGoNext", "CanGoPrevious"):
            self.assertFalse(client.get(name), name)
        self.assertEqual(gdbus(f"{PLAYER}.Play")[0], "", "answered, and nothing to do")
        self.assertEqual(client.get("PlaybackStatus"), "Stopped")
        return player

    def after_deleting_the_open_entry(self):
        player, client = self.listed([self.long, self.short])
        gdbus(f"{PLAYER}.Play")
        self.status(client, "Playing")
        gdbus(f"{PLAYER}.Stop")
        self.status(client, "Stopped")
        player.click("plsh")
        player.click_at(*player.list_line(0))
        player.click("delbut")
        wait_for(lambda: client.track() == NO_TRACK, timeout=5, what="NoTrack")
        self.assertTrue(client.get("CanPlay"), "one entry is left")
        gdbus(f"{PLAYER}.Play")
        wait_for(lambda: client.get("Metadata").get("xesam:title") == "short.wav", timeout=10,
                 what="the entry left playing")
        return player

    def open_uri_of_a_damaged_file(self):
        player, client = self.listed([self.long, self.short])
        gdbus(f"{PLAYER}.Play")
        self.status(client, "Playing")
        before = client.get("Metadata")
        self.assertEqual(gdbus(f"{PLAYER}.OpenUri", uri(self.fake))[0],
                         "org.freedesktop.DBus.Error.InvalidArgs")
        time.sleep(0.5)
        self.assertEqual(client.get("Metadata"), before, "what plays is untouched")
        self.assertEqual(client.get("PlaybackStatus"), "Playing")
        self.assertTrue(player.playing(), "its stream plays on")
        self.assertFalse(client.get("CanGoPrevious"), "nothing was added before or after")
        self.assertEqual(player.close(), 0)
        self.assertEqual(player.read_cur_lst(), f"{self.long}\r\n{self.short}\r\n".encode())
        return None

    def calls_without_an_interface(self):
        player, client = self.listed([self.long])
        self.assertEqual(client.get("PlaybackStatus"), "Stopped")
        everything = client.call("GetAll", "s", PLAYER)
        self.assertIn("CanPlay", everything)
        self.assertIn('<interface name="org.mpris.MediaPlayer2.Player">', client.call("Introspect"))
        self.assertIsNone(client.call("Ping"))
        self.assertRegex(str(client.call("GetMachineId")), r"^[0-9a-f]{32}$")
        client.call("Play")
        self.status(client, "Playing")
        with self.assertRaises(dbus.exceptions.DBusException) as unknown:
            client.call("Dance")
        self.assertIn("UnknownMethod", unknown.exception.get_dbus_name())
        return player

    def ids_stay_with_the_entry(self):
        player, client = self.listed([self.long, self.short])
        gdbus(f"{PLAYER}.Play")
        self.status(client, "Playing")
        gdbus(f"{PLAYER}.Pause")
        self.status(client, "Paused")
        gdbus(f"{PLAYER}.Next")
        wait_for(lambda: client.get("Metadata").get("xesam:title") == "short.wav", timeout=5,
                 what="the next entry cued")
        cued = client.track()
        gdbus(f"{PLAYER}.Play")
        self.status(client, "Playing")
        self.assertEqual(client.track(), cued, "the cued entry played keeps its id")

        gdbus(f"{PROPERTIES}.Set", PLAYER, "LoopStatus", "<'Track'>")
        wait_for(lambda: client.get("LoopStatus") == "Track", timeout=5, what="Repeat One")
        seeked = Monitor("Seeked")
        self.addCleanup(seeked.close)
        length = int(client.get("Metadata")["mpris:length"])
        gdbus(f"{PLAYER}.SetPosition", cued, str(length))  # the entry ends: it starts again
        wait_for(lambda: seeked.signals(), timeout=10, what="Seeked at the restart")
        self.status(client, "Playing")
        self.assertEqual(client.track(), cued, "Repeat One's restart keeps the id")
        gdbus(f"{PLAYER}.Previous")
        wait_for(lambda: client.track() != cued, timeout=5, what="another entry, another id")
        return player

    def test_each_case_through_the_bus(self):
        rows = [
            ("a request during the first box is refused, not unknown", self.during_the_first_box),
            ("New after Stop: nothing open, nothing to play", lambda: self.after_new(False)),
            ("New while playing, then Stop", lambda: self.after_new(True)),
            ("Del of the open entry", self.after_deleting_the_open_entry),
            ("OpenUri of a damaged file changes nothing", self.open_uri_of_a_damaged_file),
            ("calls without an interface field", self.calls_without_an_interface),
            ("track ids stay with the entry", self.ids_stay_with_the_entry),
        ]
        for name, row in rows:
            with self.subTest(name):
                try:
                    player = row()
                    if player:
                        self.no_box(player, name)
                finally:  # the next row's player must not find this one on the bus
                    for p in list(self.players):
                        p.stop()
                        self.players.remove(p)


if __name__ == "__main__":
    unittest.main()
