"""An installed copy run by an unprivileged user: where its playlist lives,
and that it plays; a copy on a read-only medium, with its list beside it.

`cmake --install` puts the executable in a folder the user may not write
(as /usr/bin is), so the playlist goes to the user's data folder; a copy the
user made in a folder of their own keeps it beside itself. The installed
executable finds its GStreamer and PulseAudio modules in the tree it was
installed in, a temporary prefix here."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import (BINARY, MAIN_TITLE, PlayerTest, ask_for_full_leak_stacks, make_wav, wait_for,
                     window_name)
from player_files import copy_player, player_files
from user_session import SoundServerDoor, UserHome, UserPlayer, give_to_user, reachable_folder

BUILD = os.environ.get("ORVANE_BUILD_DIR", "")
FIRST_START = 120  # a new home builds GStreamer's plugin registry first


class InstalledTest(PlayerTest):
    @classmethod
    def setUpClass(cls):
        ask_for_full_leak_stacks()
        cls.prefix = reachable_folder("orvane-prefix-")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True,
                       capture_output=True)
        cls.binary = os.path.join(cls.prefix, "bin", "orvane")
        cls.door = SoundServerDoor().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.door.__exit__(None, None, None)
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def setUp(self):
        super().setUp()
        self.home = UserHome()
        self.addCleanup(self.home.remove)

    def start_as_user(self, binary):
        player = UserPlayer([binary], self.home, self.door.server)
        self.players.append(player)
        return player

    def assert_no_box(self, player):
        names = [window_name(w) for w in player.windows()]
        self.assertEqual(names, ["Orvane"], "the main window and nothing else")

    def test_an_installed_copy_keeps_the_playlist_in_the_users_data_folder(self):
        player = self.start_as_user(self.binary)
        box = player.wait_window("Error", FIRST_START)
        player.answer_box()
        self.assertNotIn(box, player.windows())
        player.wait_main()
        self.assert_no_box(player)
        self.assertEqual(player.close(), 0)
        playlist = self.home.data_playlist
        self.assertTrue(os.path.exists(playlist), "the close made the folder and wrote there")
        self.assertEqual(os.stat(os.path.dirname(playlist)).st_mode & 0o777, 0o700)
        self.assertEqual(os.stat(playlist).st_uid, os.stat(self.home.path).st_uid)
        self.assertFalse(os.path.exists(os.path.join(self.prefix, "bin", "cur.lst")))

        # The next start reads what the close wrote, and no box comes; its
        # first entry plays.
        tone = make_wav(self.home.file("tone.wav"), 30)
        give_to_user(tone)
        self.home.write(".local/share/orvane/cur.lst", tone.encode() + b"\n/music/two.wav")
        player = self.start_as_user(self.binary)
        player.wait_main()
        self.assert_no_box(player)
        player.click("playbut")
        wait_for(player.playing, timeout=30, what="the tone on the sound server")
        self.assertEqual(player.close(), 0)
        with open(playlist, "rb") as f:
            self.assertEqual(f.read(), tone.encode() + b"\r\n/music/two.wav\r\n")

    def test_a_copy_in_a_folder_of_the_users_own_keeps_the_playlist_beside_itself(self):
        folder = os.path.join(self.home.path, "apps")
        os.mkdir(folder)
        give_to_user(folder)
        copy = os.path.join(folder, "orvane")
        shutil.copy2(self.binary, copy)
        give_to_user(copy)
        self.home.write("apps/cur.lst", b"/music/three.mp3")
        player = self.start_as_user(copy)
        player.wait_window("Orvane", FIRST_START)
        player.wait_main()
        self.assert_no_box(player)
        self.assertEqual(player.close(), 0)
        self.assertEqual(player.read_cur_lst(), b"/music/three.mp3\r\n")
        self.assertFalse(os.path.exists(os.path.dirname(self.home.data_playlist)))

    def test_a_copy_on_a_read_only_medium_shows_its_list_and_saves_it_to_the_data_folder(self):
        # A file system of its own, remounted read-only: even root may not
        # write there, as on a stick mounted read-only.
        medium = tempfile.mkdtemp(prefix="orvane-medium-")
        self.addCleanup(os.rmdir, medium)
        # Room for the player and its modules (a sanitized build is tens of
        # megabytes, and grows), and a little for its list.
        room = sum(os.path.getsize(f) for f in player_files(BINARY)) + (16 << 20)
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={room}", "tmpfs", medium], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", medium])
        copy = copy_player(BINARY, medium)
        with open(os.path.join(medium, "cur.lst"), "wb") as f:
            f.write(b"/music/one.mp3\r\n/music/two.wav")
        subprocess.run(["mount", "-o", "remount,ro", medium], check=True)

        def run_once():
            player = UserPlayer([copy], self.home, self.door.server, as_root=True)
            self.players.append(player)
            player.wait_window(MAIN_TITLE, FIRST_START)
            player.wait_main()
            self.assert_no_box(player)
            self.assertEqual(player.close(), 0)
            with open(self.home.data_playlist, "rb") as f:
                return f.read()

        self.assertEqual(run_once(), b"/music/one.mp3\r\n/music/two.wav\r\n",
                         "the list beside the copy was read and saved to the data folder")
        # From then on the data folder's list is the one read.
        with open(self.home.data_playlist, "wb") as f:
            f.write(b"/music/three.mp3\r\n")
        self.assertEqual(run_once(), b"/music/three.mp3\r\n")
        with open(os.path.join(medium, "cur.lst"), "rb") as f:
            self.assertEqual(f.read(), b"/music/one.mp3\r\n/music/two.wav")


if __name__ == "__main__":
    unittest.main()
