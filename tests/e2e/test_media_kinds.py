"""Every kind of file the player lists, generated here with GStreamer's
encoders and muxers (tags set with taginject, a picture with Debian's
python3-mutagen), through every door: the command line, a drop, a folder
and the media controls' OpenUri. Each row: the entry it makes, its sound on
the null sink, and the Metadata the media controls show; and the menu
entry's MimeType beside SupportedMimeTypes."""

import os
import subprocess
import tempfile
import unittest
import urllib.parse

import test_desktop
from harness import PLAY_PATIENCE, playing_media, run, streams, wait_for, window_name
from test_mpris import BUS_NAME, BusPlayerTest, Monitor
from test_mpris_rules import PATH, PLAYER, PROPERTIES, dbus, uri

DESKTOP_ENTRY = os.environ.get("ORVANE_DESKTOP_ENTRY", "")
PLAYLIST_TYPES = ["audio/x-mpegurl", "audio/x-scpls", "application/xspf+xml"]

TAGS = ('taginject tags="title=Song,artist=Band,album=Record,album-artist=Various,'
        'track-number=(uint)3,album-disc-number=(uint)2,genre=Rock"')
SINE = "audiotestsrc num-buffers=130 ! audio/x-raw,format=S16LE,rate=44100,channels=2"  # 3 s
VIDEO = "videotestsrc num-buffers=75 ! video/x-raw,width=176,height=144,framerate=25/1"

# name, the pipeline after the sine (or a whole one), whether the file holds TAGS
KINDS = [
    ("song.mp3", f"{TAGS} ! lamemp3enc ! id3v2mux", True),
    ("song.mp2", "twolamemp2enc", False),
    ("song.wav", "wavenc", False),
    ("song.avi", f"{VIDEO} ! jpegenc ! avimux name=m ! OUT {SINE} ! m.", False),
    ("song.flac", f"{TAGS} ! flacenc", True),
    ("song.ogg", f"{TAGS} ! audioconvert ! vorbisenc ! oggmux", True),
    ("song.opus", f"{TAGS} ! audioconvert ! audioresample ! opusenc ! oggmux", True),
    ("song.m4a", f"{TAGS} ! audioconvert ! avenc_aac ! mp4mux", True),
    ("song.aac", "audioconvert ! avenc_aac ! aacparse ! audio/mpeg,stream-format=adts", False),
    ("song.wma", "audioconvert ! avenc_wmav2 ! avmux_asf", False),
    ("song.aiff", "audioconvert ! audio/x-raw,format=S16BE ! avmux_aiff", False),
    ("song.wv", f"{TAGS} ! audioconvert ! wavpackenc ! apev2mux", True),  # APEv2 tags
    ("song.mka", f"{TAGS} ! audioconvert ! vorbisenc ! matroskamux", True),
    # WebM keeps no track number.
    ("song.webm", f"{TAGS} ! audioconvert ! audioresample ! opusenc ! webmmux", "titles"),
    ("clip.mp4", f"{VIDEO} ! x264enc ! queue ! mp4mux name=m ! OUT {SINE} ! audioconvert ! "
                 "avenc_aac ! queue ! m.", False),
]


def make(path, chain):
    sink = f"filesink location={path}"
    description = chain.replace("OUT", sink) if "OUT" in chain else f"{SINE} ! {chain} ! {sink}"
    run("gst-launch-1.0", "-q", *description.split())
    return path


def add_cover(mp3, picture):
    """An embedded front cover, as tag editors write one."""
    script = ("import sys; from mutagen.id3 import ID3, APIC; t = ID3(sys.argv[1]); "
              "t.add(APIC(encoding=3, mime='image/jpeg', type=3, desc='', "
              "data=open(sys.argv[2], 'rb').read())); t.save()")
    subprocess.run(["/usr/bin/python3", "-c", script, mp3, picture], check=True)


class MediaKindsTest(BusPlayerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        playing_media(cls, "orvane-kinds-")  # these players play
        os.mkdir(os.path.join(cls.media, "kinds"))
        cls.files = [make(os.path.join(cls.media, "kinds", name), chain)
                     for name, chain, _ in KINDS]
        cls.tagged = {path: tagged for path, (_, _, tagged) in zip(cls.files, KINDS) if tagged}
        cls.picture = make(os.path.join(cls.media, "picture.jpg"),
                           "videotestsrc num-buffers=1 ! jpegenc ! OUT")
        add_cover(cls.files[0], cls.picture)
        cls.notes, cls.other = (os.path.join(cls.media, n) for n in ("notes.txt", "other.mp3"))
        for path in (cls.notes, cls.other):
            with open(path, "w") as f:
                f.write("no sound\n")

    def setUp(self):
        super().setUp()
        self.cache = tempfile.mkdtemp(prefix="orvane-cache-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.cache]))

    def entries(self, player):
        self.assertEqual(player.close(), 0)
        return player.read_cur_lst().decode().split("\r\n")[:-1]

    @unittest.skipUnless(test_desktop.DRAG_SOURCE, "ORVANE_DRAG_SOURCE names the drag source")
    def test_every_kind_joins_from_the_command_line_a_folder_and_a_drop(self):
        player = self.start(cur_lst=b"", args=[*self.files, self.notes],
                            env={"XDG_CACHE_HOME": self.cache})
        player.wait_main()
        # The first plays, on the null sink, and the task list sees its tags.
        wait_for(lambda: streams(player.process.pid), timeout=10, what="the first one heard")
        wait_for(lambda: window_name(player.window) == "Band - Song - Orvane", timeout=10,
                 what="the artist and title in the window's title")
        ox, oy = player.origin()
        test_desktop.DesktopTest.drag(self, player, [uri(os.path.join(self.media, "kinds")),
                                                     uri(self.notes)], (ox + 150, oy + 60),
                                      uri(self.notes))
        # A text named as sound is refused however it comes.
        test_desktop.DesktopTest.drag(self, player, [uri(p) for p in self.files] + [uri(self.other)],
                                      (ox + 150, oy + 60), uri(self.other))
        self.assertEqual(self.entries(player), self.files + sorted(self.files) + self.files)

    def test_a_start_given_nothing_it_can_add_says_why_and_ends_with_status_1(self):
        player = self.start(cur_lst=b"", args=[self.notes, self.other])
        player.wait_main()
        wait_for(lambda: player.output().count("skipped") == 2, what="both refusals told")
        self.assertIn(f"skipped {self.other}: not a media file or a playlist", player.output())
        self.assertEqual(player.close(), 1)
        self.players.remove(player)  # its status is this test's to check
        player.stop()

    def test_open_uri_plays_every_kind_and_the_media_controls_show_its_tags(self):
        player = self.start(cur_lst=b"", env={"XDG_CACHE_HOME": self.cache})
        player.wait_main()
        bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
        self.addCleanup(bus.close)
        wait_for(lambda: BUS_NAME in bus.list_names(), timeout=10, what="the player on the bus")
        remote = bus.get_object(BUS_NAME, PATH)
        props = dbus.Interface(remote, PROPERTIES)
        self.assert_offered_types_are_the_menu_entrys(props)
        monitor = Monitor("PropertiesChanged")
        self.addCleanup(monitor.close)
        picture = None
        for path in self.files:
            with self.subTest(kind=os.path.basename(path)):
                dbus.Interface(remote, PLAYER).OpenUri(uri(path))
                wait_for(lambda: props.Get(PLAYER, "Metadata").get("xesam:url") == uri(path)
                         and props.Get(PLAYER, "PlaybackStatus") == "Playing",
                         timeout=PLAY_PATIENCE, what="the file open and playing")
                wait_for(lambda: streams(player.process.pid), timeout=PLAY_PATIENCE,
                         what="its sound")
                meta = props.Get(PLAYER, "Metadata")
                if path in self.tagged:
                    self.assert_tags(meta, numbered=self.tagged[path] is True)
                else:
                    self.assertEqual(str(meta["xesam:title"]), os.path.basename(path))
                    self.assertNotIn("xesam:artist", meta)
                if path == self.files[0]:
                    picture = self.assert_picture(meta)
                    # The tags came with the file: its first change of Metadata holds them.
                    first = next(s for s in monitor.signals() if uri(path) in s)
                    self.assertIn('"Band"', first)
                elif picture:
                    self.assertFalse(os.path.exists(picture), "the picture outlives its file")
                    picture = None
        self.assertEqual(self.entries(player), self.files)

    def assert_tags(self, meta, numbered):
        self.assertEqual(str(meta["xesam:title"]), "Song")
        self.assertEqual([str(a) for a in meta["xesam:artist"]], ["Band"])
        self.assertEqual(str(meta["xesam:album"]), "Record")
        self.assertEqual([str(g) for g in meta["xesam:genre"]], ["Rock"])
        if numbered:
            self.assertEqual(int(meta["xesam:trackNumber"]), 3)

    def assert_picture(self, meta):
        art = urllib.parse.urlparse(str(meta["mpris:artUrl"]))
        self.assertEqual(art.scheme, "file")
        path = urllib.parse.unquote(art.path)
        self.assertEqual(os.path.dirname(path), os.path.join(self.cache, "orvane"))
        with open(path, "rb") as shown, open(self.picture, "rb") as embedded:
            self.assertEqual(shown.read(), embedded.read())
        return path

    def assert_offered_types_are_the_menu_entrys(self, props):
        offered = [str(t) for t in props.Get("org.mpris.MediaPlayer2", "SupportedMimeTypes")]
        self.assertIn("audio/flac", offered)
        if not DESKTOP_ENTRY:
            return
        with open(DESKTOP_ENTRY) as f:
            line = next(l for l in f if l.startswith("MimeType="))
        self.assertEqual(line.strip()[len("MimeType="):].split(";")[:-1],
                         offered + PLAYLIST_TYPES)


if __name__ == "__main__":
    unittest.main()
