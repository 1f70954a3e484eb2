"""The media controls request by request as MPRIS clients send them: one
table of rows (the player's state, a request through gdbus, the reply, the
playback status and properties after it, the PropertiesChanged signals that
dbus-monitor sees), each on a player of its own on a private session bus,
none of which may open a box; and dbus-python setting properties as its
introspection tells it to."""

import os
import re
import subprocess
import sys
import time
import unittest
import urllib.parse

try:
    import dbus
except ImportError:  # a Python of its own beside the system's, whose package this is
    sys.path.append("/usr/lib/python3/dist-packages")
    import dbus

from harness import PLAY_PATIENCE, playing_media, run, sink_volume, wait_for
from test_mpris import BUS_NAME, BusPlayerTest, Monitor

PATH = "/org/mpris/MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPERTIES = "org.freedesktop.DBus.Properties"
NORM = 65536


def gdbus(method, *args):
    """A call as gdbus makes it; returns (error name or "", output)."""
    result = subprocess.run(["gdbus", "call", "--session", "--dest", BUS_NAME,
                             "--object-path", PATH, "--method", method, *args],
                            capture_output=True, text=True, timeout=30)
    if result.returncode == 0:
        return "", result.stdout
    found = re.search(r"GDBus\.Error:([\w.]+)", result.stderr)
    return (found.group(1) if found else result.stderr.strip()), result.stdout


def uri(path):
    return "file://" + urllib.parse.quote(path)


def make_encoded(path, encoder, muxer=None):
    """About a second of tone through a GStreamer encoder."""
    chain = ["audiotestsrc", "num-buffers=43", "!", "audioconvert", "!", encoder]
    if muxer:
        chain += ["!", muxer]
    run("gst-launch-1.0", "-q", *chain, "!", "filesink", f"location={path}")
    return path


class Client:
    """Readings through dbus-python, as a desktop panel makes them."""

    def __init__(self):
        # libdbus reads the session bus's address once per process: each test's
        # private bus is named here.
        self.bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
        self.player = self.bus.get_object(BUS_NAME, PATH)
        self.properties = dbus.Interface(self.player, PROPERTIES)

    def get(self, name):
        return self.properties.Get(PLAYER, name)

    def title(self):
        return str(self.get("Metadata").get("xesam:title", ""))

    def close(self):
        self.bus.close()


class MprisRulesTest(BusPlayerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # These players play, then end.
        cls.long, cls.short = playing_media(cls, "orvane-mpris-rules-",
                                            [("long.wav", 7), ("short.wav", 2)])
        m = lambda name: os.path.join(cls.media, name)
        cls.ogg = make_encoded(m("tone.ogg"), "vorbisenc", "oggmux")
        cls.flac = make_encoded(m("tone.flac"), "flacenc")
        cls.mp3 = make_encoded(m("tone.mp3"), "lamemp3enc")
        # A VBR MP3 with no header of its length: quiet, then loud, so the
        # parser's first estimate of its length is corrected as it plays.
        cls.vbr = m("vbr.mp3")
        run("gst-launch-1.0", "-q", "concat", "name=c", "!", "audioconvert", "!", "lamemp3enc",
            "target=quality", "quality=0", "!", "filesink", f"location={cls.vbr}",
            "audiotestsrc", "wave=silence", "num-buffers=215", "!",
            "audio/x-raw,rate=44100,channels=2", "!", "c.",
            "audiotestsrc", "wave=white-noise", "num-buffers=86", "!",
            "audio/x-raw,rate=44100,channels=2", "!", "c.")
        with open(m("notes.mp3"), "w") as f:
            f.write("not a sound\n")
        os.mkdir(m("folder.wav"))

    def start_on_bus(self, paths, env=None):
        player = self.start(cur_lst="".join(p + "\n" for p in paths).encode(), env=env)
        player.wait_main()
        wait_for(lambda: gdbus("org.freedesktop.DBus.Peer.Ping")[0] == "", timeout=10,
                 what="the player on the bus")
        client = Client()
        self.addCleanup(client.close)
        return player, client

    def wait_status(self, client, status):
        wait_for(lambda: client.get("PlaybackStatus") == status, timeout=PLAY_PATIENCE,
                 what=f"PlaybackStatus {status}")

    # Each state a row starts from, reached through the bus.
    def reach(self, client, state):
        gdbus(f"{PROPERTIES}.Set", PLAYER, "LoopStatus", "<'None'>")
        if state in ("playing", "paused", "stopped open"):
            gdbus(f"{PLAYER}.Play")
            self.wait_status(client, "Playing")
        if state == "paused":
            gdbus(f"{PLAYER}.Pause")
            self.wait_status(client, "Paused")
        if state == "stopped open":
            gdbus(f"{PLAYER}.Stop")
            self.wait_status(client, "Stopped")
        if state == "playing last":
            gdbus(f"{PLAYER}.OpenUri", uri(self.short))
            wait_for(lambda: client.title() == "short.wav", what="the last entry playing")

    def assert_no_box(self, player, row):
        # A box would follow the reply within a turn of the player's event loop.
        time.sleep(0.5)
        self.assertEqual(player.windows(), [player.window], f"{row}: a window besides the main one")

    def test_each_request_as_mpris_writes_it(self):
        L, S = self.long, self.short
        rows = [
            # name, list, state, request, reply, status, properties after, signalled
            ("Play, nothing to play", [], "idle", (f"{PLAYER}.Play",), "", "Stopped",
             {"CanPlay": False, "CanPause": False, "CanGoNext": False}, {}),
            ("OpenUri of a folder", [], "idle", (f"{PLAYER}.OpenUri", uri(self.media + "/folder.wav")),
             "org.freedesktop.DBus.Error.InvalidArgs", "Stopped", {"CanPlay": False}, {}),
            ("OpenUri of a missing file", [], "idle", (f"{PLAYER}.OpenUri", uri(L + ".gone")),
             "org.freedesktop.DBus.Error.InvalidArgs", "Stopped", {"CanPlay": False}, {}),
            ("OpenUri of text", [], "idle", (f"{PLAYER}.OpenUri", uri(self.media + "/notes.mp3")),
             "org.freedesktop.DBus.Error.InvalidArgs", "Stopped", {"CanPlay": False}, {}),
            ("OpenUri of a 10 kB path", [], "idle", (f"{PLAYER}.OpenUri", "file:///" + "x" * 10000),
             "org.freedesktop.DBus.Error.InvalidArgs", "Stopped", {"CanPlay": False}, {}),
            ("OpenUri of Ogg", [], "idle", (f"{PLAYER}.OpenUri", uri(self.ogg)), "", "Playing",
             {"CanPause": True}, {"PlaybackStatus": 'string "Playing"'}),
            ("OpenUri of FLAC", [], "idle", (f"{PLAYER}.OpenUri", uri(self.flac)), "", "Playing",
             {}, {"PlaybackStatus": 'string "Playing"'}),
            ("OpenUri of MP3", [], "idle", (f"{PLAYER}.OpenUri", uri(self.mp3)), "", "Playing",
             {}, {}),
            ("a list, nothing open", [L, S], "idle", (f"{PROPERTIES}.GetAll", PLAYER), "",
             "Stopped", {"CanPlay": True, "CanGoNext": False, "CanGoPrevious": False}, {}),
            ("Next on the first of two", [L, S], "playing", (f"{PLAYER}.Next",), "", "Playing",
             {"CanGoNext": False, "CanGoPrevious": True},
             {"CanGoNext": "boolean false", "CanGoPrevious": "boolean true"}),
            ("Stop while paused", [L, S], "paused", (f"{PLAYER}.Stop",), "", "Stopped",
             {"CanSeek": False}, {"PlaybackStatus": 'string "Stopped"'}),
            ("Next while paused", [L, S], "paused", (f"{PLAYER}.Next",), "", "Paused",
             {"CanGoPrevious": True}, {"CanGoPrevious": "boolean true"}),
            ("Next while stopped", [L, S], "stopped open", (f"{PLAYER}.Next",), "", "Stopped",
             {"CanGoPrevious": True}, {}),
            ("Seek while paused", [L, S], "paused", (f"{PLAYER}.Seek", "3000000"), "", "Paused",
             {"CanSeek": False}, {}),
            ("Rate 0", [L, S], "playing", (f"{PROPERTIES}.Set", PLAYER, "Rate", "<0.0>"), "",
             "Paused", {}, {"CanSeek": "boolean false"}),
            ("Rate 2", [L, S], "playing", (f"{PROPERTIES}.Set", PLAYER, "Rate", "<2.0>"),
             "org.freedesktop.DBus.Error.InvalidArgs", "Playing", {"Rate": 1.0}, {}),
            ("PlayPause, nothing to play", [], "idle", (f"{PLAYER}.PlayPause",),
             "org.freedesktop.DBus.Error.NotSupported", "Stopped", {}, {}),
        ]
        for row in rows:
            with self.subTest(row[0]):
                try:
                    player, client = self.start_on_bus(row[1])
                    self.check_row(player, client, *row)
                finally:
                    # The next row's player must not find this one on the bus,
                    # even one that failed to show its window.
                    for player in self.players:
                        player.stop()
                    self.players.clear()

    def check_row(self, player, client, name, paths, state, request, reply, status, after,
                  signalled):
        self.reach(client, state)
        monitor = Monitor("PropertiesChanged")
        self.addCleanup(monitor.close)
        error, _ = gdbus(*request)
        self.assertEqual(error, reply, name)
        self.wait_status(client, status)
        for prop, expected in after.items():
            wait_for(lambda: client.get(prop) == expected, timeout=5,
                     what=f"{name}: {prop} {expected}")
        for prop, text in signalled.items():
            pattern = re.compile(rf'string "{prop}"\s+variant\s+{re.escape(text)}')
            wait_for(lambda: any(pattern.search(s) for s in monitor.signals()),
                     timeout=5, what=f"{name}: {prop} signalled as {text}")
        if name == "Next while paused":
            self.assertEqual(client.title(), "short.wav")
            self.assertFalse(player.playing(), "a paused player does not start")
        self.assert_no_box(player, name)

    def test_set_position_to_the_length_ends_the_entry_and_ids_tell_openings_apart(self):
        player, client = self.start_on_bus([self.long, self.short])
        gdbus(f"{PROPERTIES}.Set", PLAYER, "LoopStatus", "<'None'>")
        self.reach(client, "playing")
        first = client.get("Metadata")
        self.assertTrue(str(first["mpris:trackid"]).startswith("/org/orvane/track/"))
        length = int(first["mpris:length"])

        gdbus(f"{PLAYER}.SetPosition", str(first["mpris:trackid"]), str(length))
        wait_for(lambda: client.title() == "short.wav", what="the next entry after the end")
        self.assertEqual(client.get("PlaybackStatus"), "Playing")
        second = client.get("Metadata")
        self.assertNotEqual(second["mpris:trackid"], first["mpris:trackid"])

        gdbus(f"{PLAYER}.SetPosition", str(first["mpris:trackid"]), "0")  # an old id
        time.sleep(0.5)
        self.assertEqual(client.title(), "short.wav")
        gdbus(f"{PLAYER}.SetPosition", str(second["mpris:trackid"]),
              str(int(second["mpris:length"])))
        self.wait_status(client, "Stopped")  # the last entry ended, no repeat: the list stops
        self.assert_no_box(player, "SetPosition")

    def test_a_corrected_mp3_length_is_signalled(self):
        player, client = self.start_on_bus([])
        monitor = Monitor("PropertiesChanged")
        self.addCleanup(monitor.close)
        gdbus(f"{PLAYER}.OpenUri", uri(self.vbr))
        self.wait_status(client, "Playing")
        lengths = lambda: [int(x) for s in monitor.signals()
                           for x in re.findall(r'string "mpris:length"\s+variant\s+int64 (\d+)', s)]
        wait_for(lambda: len(set(lengths())) >= 2, timeout=8,
                 what="a second, corrected length signalled")
        wait_for(lambda: lengths()[-1] == int(client.get("Metadata")["mpris:length"]), timeout=5,
                 what="the last length signalled to be the one read")

    def test_introspection_lists_the_standard_interfaces_and_annotations(self):
        self.start_on_bus([])
        xml = run("gdbus", "introspect", "--session", "--dest", BUS_NAME, "--object-path", PATH,
                  "--xml")
        for interface in ("org.freedesktop.DBus.Properties", "org.freedesktop.DBus.Introspectable",
                          "org.freedesktop.DBus.Peer", "org.mpris.MediaPlayer2", PLAYER):
            self.assertIn(f'<interface name="{interface}">', xml)
        for prop, value in (("Position", "false"), ("CanControl", "const")):
            self.assertRegex(xml, rf'name="{prop}"[^<]*>\s*<annotation name="org\.freedesktop'
                                  rf'\.DBus\.Property\.EmitsChangedSignal" value="{value}"')
        self.assertEqual(gdbus("org.freedesktop.DBus.Peer.Ping")[0], "")
        client = Client()
        types = client.bus.get_object(BUS_NAME, PATH).Get(
            "org.mpris.MediaPlayer2", "SupportedMimeTypes", dbus_interface=PROPERTIES)
        for t in ("audio/mpeg", "audio/x-wav", "audio/ogg", "audio/flac", "video/x-msvideo"):
            self.assertIn(t, types)
        client.close()

    def test_dbus_python_sets_volume_loop_and_shuffle(self):
        player, client = self.start_on_bus([self.long])
        client.properties.Set(PLAYER, "Volume", 0.25)
        wait_for(lambda: all(abs(v - NORM / 4) < NORM * 0.01 for v in sink_volume()), timeout=5,
                 what="the sink at about a quarter")
        client.properties.Set(PLAYER, "LoopStatus", "Track")
        client.properties.Set(PLAYER, "Shuffle", True)
        wait_for(lambda: (client.get("LoopStatus"), bool(client.get("Shuffle"))) == ("Track", True),
                 timeout=5, what="LoopStatus Track and Shuffle on")
        wait_for(lambda: abs(float(client.get("Volume")) - 0.25) < 0.01, timeout=5,
                 what="Volume to read 0.25")
        with self.assertRaises(dbus.exceptions.DBusException) as refused:
            client.properties.Set(PLAYER, "LoopStatus", "Sometimes")
        self.assertIn("InvalidArgs", refused.exception.get_dbus_name())
        self.assert_no_box(player, "dbus-python")

    def test_without_a_sound_server_volume_reads_0_and_cannot_be_set(self):
        nowhere = os.path.join(self.media, "no-server-here")
        player, client = self.start_on_bus([self.long], env={"PULSE_SERVER": "unix:" + nowhere})
        self.assertEqual(float(client.get("Volume")), 0.0)
        error, _ = gdbus(f"{PROPERTIES}.Set", PLAYER, "Volume", "<0.5>")
        self.assertEqual(error, "org.freedesktop.DBus.Error.NotSupported")
        self.assert_no_box(player, "Volume without a server")


if __name__ == "__main__":
    unittest.main()
