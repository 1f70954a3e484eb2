"""The player's data folder on a mount that stops answering, as a network
share does when its server goes away. The start waits for cur.lst there no
longer than for a cur.lst another program keeps locked: the box comes, then
the window, which answers clicks while the mount still does not. Once the
mount answers again, the close keeps the list that was there as cur.lst.bak
and writes the session's list.

Only the player's own folder (XDG_DATA_HOME/orvane, a link to the mount) is on
the mount: the font configuration and Qt's icon themes look into
XDG_DATA_HOME/fonts and XDG_DATA_HOME/icons on the window's thread too."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import (BINARY, Player, PlayerTest, ask_for_full_leak_stacks, copy_player, make_wav,
                     media_folder, wait_for)
from stalling_mount import StallingMount

ORIGINAL = b"/music/one.mp3\r\n/music/two.mp3\r\n/music/three.mp3\r\n"


class DataFolderPlayer(Player):
    """The player copy on the read-only medium, so that its list lives in the
    data folder, XDG_DATA_HOME."""

    def __init__(self, binary, data_home, args):
        self.folder = tempfile.mkdtemp(prefix="orvane-e2e-")  # the log's only
        self.binary = binary
        self.log = open(os.path.join(self.folder, "player.log"), "wb")
        env = dict(os.environ, XDG_DATA_HOME=data_home)
        self.process = subprocess.Popen([binary, *args], cwd="/", stdout=self.log,
                                        stderr=subprocess.STDOUT, env=env)
        self.window = None


class UnansweringDataFolderTest(PlayerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        ask_for_full_leak_stacks()  # these players play
        cls.mount = StallingMount()
        cls.addClassCleanup(cls.mount.close)
        # A file system of its own, remounted read-only: even root may not
        # write beside the player there, so its saves go to the data folder.
        cls.medium = tempfile.mkdtemp(prefix="orvane-medium-")
        cls.addClassCleanup(os.rmdir, cls.medium)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64m", "tmpfs", cls.medium], check=True)
        cls.addClassCleanup(subprocess.run, ["umount", "-l", cls.medium])
        cls.binary = copy_player(BINARY, cls.medium)
        subprocess.run(["mount", "-o", "remount,ro", cls.medium], check=True)
        cls.media = media_folder(cls)
        cls.tone = make_wav(os.path.join(cls.media, "new.wav"), 30)

    def tearDown(self):
        # A call that waits on the mount holds its player even against SIGKILL.
        self.mount.answer()
        super().tearDown()

    def test_a_start_on_a_mount_that_does_not_answer_goes_on_and_the_close_keeps_the_list(self):
        # The mount stops answering for every look, or only once cur.lst is open and locked.
        for number, rule in enumerate(("all", "read cur.lst")):
            with self.subTest(rule=rule):
                # A folder of its own for each case: nothing of it is in the kernel's caches.
                saves = os.path.join(self.mount.backing, f"orvane-{number}")
                os.mkdir(saves)
                with open(os.path.join(saves, "cur.lst"), "wb") as f:
                    f.write(ORIGINAL)
                data_home = tempfile.mkdtemp(prefix="orvane-data-")
                self.addCleanup(shutil.rmtree, data_home, ignore_errors=True)
                os.symlink(os.path.join(self.mount.path, f"orvane-{number}"),
                           os.path.join(data_home, "orvane"))
                self.mount.stall(rule)
                player = DataFolderPlayer(self.binary, data_home, ["--new-instance", self.tone])
                self.players.append(player)
                # All of this comes while the mount still does not answer.
                player.answer_box()  # "Error reading playlist", as over a locked cur.lst
                player.wait_main()
                player.click("plsh")
                wait_for(lambda: player.height() == 567, what="the playlist panel open")
                wait_for(player.playing, what="the file given playing")
                self.mount.answer()
                self.assertEqual(player.close(), 0)
                with open(os.path.join(saves, "cur.lst.bak"), "rb") as f:
                    self.assertEqual(f.read(), ORIGINAL, "the list the start could not read")
                with open(os.path.join(saves, "cur.lst"), "rb") as f:
                    self.assertEqual(f.read(), self.tone.encode() + b"\r\n",
                                     "the session's list, without the read that came too late")


if __name__ == "__main__":
    unittest.main()
