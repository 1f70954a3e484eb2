"""Entries that never answer. A FIFO named like a song, double-clicked, is
refused at once with the open-error box; a song on a mount that stops
answering once its file is opened gives the box at the open's time-out. Either
way the player stays usable: it answers clicks, plays the next entry, and its
exit writes cur.lst."""

import os
import time
import unittest

from harness import (PLAY_PATIENCE, PlayerTest, ask_for_full_leak_stacks, make_wav, media_folder,
                     wait_for)
from stalling_mount import StallingMount

OPEN_TIMEOUT = 5.0  # the player's wait for a file to be ready to play


class UnplayableEntriesTest(PlayerTest):
    def double_click_line(self, player, index):
        x, y = player.list_line(index)
        player.click_at(x, y, repeat=2)

    def show_list(self, player):
        player.click("plsh")
        wait_for(lambda: player.height() == 567, timeout=5, what="the expanded window")

    def assert_answers_clicks(self, player):
        """The window's thread is free: a click folds the window, well before
        a thread that waited out an open's time-out or a call of the entry that
        does not answer would get to it."""
        player.click("plsh")
        wait_for(lambda: player.height() != 567, timeout=OPEN_TIMEOUT / 2,
                 what="the window to fold")
        time.sleep(0.6)  # not a double click
        self.show_list(player)


class FifoEntryTest(UnplayableEntriesTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        ask_for_full_leak_stacks()  # the player plays
        cls.media = media_folder(cls)
        cls.fifo = os.path.join(cls.media, "pipe.mp3")
        os.mkfifo(cls.fifo)
        cls.song = make_wav(os.path.join(cls.media, "song.wav"), 1)

    def test_a_fifo_is_refused_with_the_box_and_the_player_goes_on(self):
        lines = f"{self.fifo}\n{self.song}".encode()
        player = self.start(cur_lst=lines)
        player.wait_main()
        self.show_list(player)
        os.remove(player.cur_lst_path)  # read at start; the exit writes it anew

        self.double_click_line(player, 0)
        player.wait_window("Error", timeout=5)
        self.assertFalse(player.playing(), "something plays behind the box")
        player.answer_box()
        self.assert_answers_clicks(player)

        self.double_click_line(player, 1)
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="the next entry to play")

        self.assertEqual(player.close(), 0)
        self.assertEqual(player.read_cur_lst().splitlines(), lines.splitlines())


class StalledMountEntryTest(UnplayableEntriesTest):
    """A song whose mount answers the player's first look at it and then stops:
    its reads never come back, or its second open (GStreamer's own) never does."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        ask_for_full_leak_stacks()
        cls.mount = StallingMount()
        cls.local = media_folder(cls)
        cls.song = make_wav(os.path.join(cls.local, "song.wav"), 10)

    @classmethod
    def tearDownClass(cls):
        cls.mount.close()
        super().tearDownClass()

    def tearDown(self):
        self.mount.answer()  # a stalled call holds its player beyond any signal
        super().tearDown()

    def test_the_open_gives_up_at_its_time_out_and_the_player_goes_on(self):
        # The player's own look at the file opens it once; GStreamer's open is the next.
        for name, rule in (("reads.wav", "read reads.wav"), ("opens.wav", "open opens.wav 1")):
            with self.subTest(rule=rule):
                make_wav(os.path.join(self.mount.backing, name), 1)
                far = os.path.join(self.mount.path, name)
                lines = f"{far}\n{self.song}".encode()
                player = self.start(cur_lst=lines)
                player.wait_main()
                self.show_list(player)
                os.remove(player.cur_lst_path)  # read at start; the exit writes it anew
                self.mount.stall(rule)

                # The box comes once the open has waited its time-out: never
                # sooner, and well before a wait with no end would give one.
                clicked = time.monotonic()
                self.double_click_line(player, 0)
                player.wait_window("Error", timeout=3 * OPEN_TIMEOUT)
                self.assertGreaterEqual(time.monotonic() - clicked, OPEN_TIMEOUT)
                self.assertFalse(player.playing(), "something plays behind the box")
                player.answer_box()
                self.assert_answers_clicks(player)

                # A new playbin takes the next entry while the old one waits.
                self.double_click_line(player, 1)
                wait_for(player.playing, timeout=PLAY_PATIENCE, what="the next entry to play")
                # Once its calls return, the given-up playbin lets go, and what
                # it says on the way never reaches the entry that plays.
                self.mount.answer()
                time.sleep(0.5)
                self.assertTrue(player.playing(), "the old playbin stopped the new entry")
                self.assertEqual(player.close(), 0)
                self.assertEqual(player.read_cur_lst().splitlines(), lines.splitlines())


if __name__ == "__main__":
    unittest.main()
