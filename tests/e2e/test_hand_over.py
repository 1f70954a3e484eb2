"""One player per session: a second start of the program on the same
private session bus hands its files to the running player and ends, telling
what the player refused and why, with status 1 when nothing it gave was
added; alone it raises the running one; --new-instance and a missing bus
give a player of its own."""

import os
import subprocess
import unittest
import urllib.parse

from harness import PLAY_PATIENCE, WindowManager, playing_media, run, wait_for
from test_mpris import BusPlayerTest, players, value
from test_mpris_rules import gdbus

NOT_MEDIA = "not a media file or a playlist"


class HandOverTest(BusPlayerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # These players play, then end.
        cls.wav, cls.odd = playing_media(cls, "orvane-hand-over-",
                                         [("a.wav", 3), ("odd ü #1.wav", 3)])
        cls.notes = os.path.join(cls.media, "bad.txt")
        with open(cls.notes, "w") as f:
            f.write("no sound\n")
        cls.mixed = os.path.join(cls.media, "mixed.m3u")
        with open(cls.mixed, "w") as f:
            f.write("C:\\x.mp3\na.wav\n")

    def first_player(self):
        player = self.start(cur_lst=b"")
        player.wait_main()
        wait_for(lambda: "orvane" in players(), timeout=10, what="the player on the bus")
        return player

    def second_start(self, player, *args):
        """The program started again as a shell starts it, in the media folder;
        returns its exit status and what it wrote on standard error."""
        result = subprocess.run([player.binary, *args], cwd=self.media, capture_output=True,
                                text=True, timeout=30)
        return result.returncode, result.stderr

    def test_a_second_start_hands_its_files_over_and_ends(self):
        player = self.first_player()
        code, err = self.second_start(player, "a.wav", "file://" + urllib.parse.quote(self.odd))
        self.assertEqual(code, 0, err)  # it ended by itself (its speed: hand_over_bench)
        wait_for(lambda: value("metadata", "xesam:title") == "a.wav", timeout=10,
                 what="the first item handed over playing")
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="a stream of the first player")
        self.assertEqual(player.windows(), [player.window], "no window of a second player")
        self.assertEqual(player.close(), 0)
        self.assertEqual(player.read_cur_lst(),
                         (self.wav + "\r\n" + self.odd + "\r\n").encode())

    def test_a_second_start_tells_what_was_refused_and_fails_when_nothing_was_added(self):
        player = self.first_player()
        rows = [
            (["bad.txt", "a.wav"], 0, [f"bad.txt: {NOT_MEDIA}"], [self.wav]),
            (["bad.txt"], 1, [f"bad.txt: {NOT_MEDIA}"], []),
            (["gone.wav", "http://example.org/x.mp3", "./bad.txt"], 1,
             ["gone.wav: no such file", "http://example.org/x.mp3: not a local file",
              f"./bad.txt: {NOT_MEDIA}"], []),
            (["mixed.m3u"], 0, [f"{self.mixed}: C:\\x.mp3: a Windows drive"], [self.wav]),
        ]
        listed = []
        for args, status, refused, added in rows:
            with self.subTest(args=args):
                code, err = self.second_start(player, *args)
                told = [line for line in err.splitlines() if line.startswith("orvane: ")]
                self.assertEqual(told, [f"orvane: skipped {line}" for line in refused], err)
                self.assertEqual(code, status, err)
                listed += added
        # A plain client sees the same answer: an item that is no URI is refused too.
        error, out = gdbus("org.orvane.Session1.Open",
                           f"['file://{self.notes}', 'a.wav']", "{}")
        self.assertEqual(error, "", out)
        self.assertEqual(out.strip(), f"('nothing-added', [(uint32 0, '', '{NOT_MEDIA}'), "
                                      "(1, '', 'not a file URI')])")
        self.assertEqual(player.close(), 0)
        self.assertEqual(player.read_cur_lst(), "".join(f + "\r\n" for f in listed).encode(),
                         "each file added once, in order; nothing of what was refused")

    def test_alone_it_raises_the_running_player(self):
        manager = WindowManager("openbox")  # one that minimises and restores
        self.addCleanup(manager.stop)
        player = self.first_player()
        run("xdotool", "windowminimize", str(player.window))
        wait_for(lambda: player.window not in player.windows(), timeout=5, what="minimised")
        code, err = self.second_start(player)
        self.assertEqual(code, 0, err)
        wait_for(lambda: player.window in player.windows(), timeout=5, what="the window raised")
        self.assertEqual(value("status"), "Stopped", "nothing given: nothing plays")

    def test_new_instance_and_no_bus_give_players_of_their_own(self):
        first = self.first_player()
        second = self.start(cur_lst=b"", args=("--new-instance",))
        second.wait_main()
        wait_for(lambda: f"orvane.instance{second.process.pid}" in players(), timeout=10,
                 what="the second player's own name")

        os.environ.pop("DBUS_SESSION_BUS_ADDRESS")
        alone = [self.start(cur_lst=b"") for _ in range(2)]
        for player in alone:
            player.wait_main()
        self.assertTrue(all(p.process.poll() is None for p in [first, second, *alone]))

    def test_files_handed_over_during_a_box_come_in_when_it_closes(self):
        player = self.first_player()
        player.click("playbut")  # the window's own box: nothing to play
        box = player.wait_window("Error")
        code, err = self.second_start(player, "a.wav", "bad.txt")
        self.assertEqual(code, 0, err)  # answered at once: the files wait for the box
        self.assertIn("orvane: the running player adds the files once it is free", err)
        self.assertNotIn("skipped", err, "nothing is read before the box closes")
        self.assertEqual(player.windows(), [player.window, box] if player.windows()[0] ==
                         player.window else [box, player.window], "no player of its own")
        self.assertEqual(value("status"), "Stopped", "nothing runs under the box")
        player.answer_box()
        wait_for(lambda: value("metadata", "xesam:title") == "a.wav", timeout=10,
                 what="the file handed over playing once the box closed")
        self.assertIn(f"skipped file://{self.notes}: {NOT_MEDIA}", player.output(),
                      "the player tells its own terminal of what it refused later")


if __name__ == "__main__":
    unittest.main()
