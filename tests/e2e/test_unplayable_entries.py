"""Entries that are no regular file: a FIFO named like a song, double-clicked,
is refused at once with the open-error box, and the player stays usable:
it answers clicks, plays the next entry, and its exit writes cur.lst."""

import os
import shutil
import tempfile
import time
import unittest

from harness import PlayerTest, ask_for_full_leak_stacks, make_wav, wait_for


class UnplayableEntriesTest(PlayerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        ask_for_full_leak_stacks()  # the player plays
        cls.media = tempfile.mkdtemp(prefix="orvane-media-")
        cls.fifo = os.path.join(cls.media, "pipe.mp3")
        os.mkfifo(cls.fifo)
        cls.song = make_wav(os.path.join(cls.media, "song.wav"), 1)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.media, ignore_errors=True)
        super().tearDownClass()

    def double_click_line(self, player, index):
        x, y = player.list_line(index)
        player.click_at(x, y, repeat=2)

    def test_a_fifo_is_refused_with_the_box_and_the_player_goes_on(self):
        lines = f"{self.fifo}\n{self.song}".encode()
        player = self.start(cur_lst=lines)
        player.wait_main()
        player.click("plsh")
        wait_for(lambda: player.height() == 567, timeout=5, what="the expanded window")
        os.remove(player.cur_lst_path)  # read at start; the exit writes it anew

        self.double_click_line(player, 0)
        player.wait_window("Error", timeout=5)
        self.assertFalse(player.playing(), "something plays behind the box")
        player.answer_box()

        # The window's thread is free: a click folds the window at once.
        pressed = time.monotonic()
        player.click("plsh")
        wait_for(lambda: player.height() != 567, timeout=1, what="the window to fold")
        self.assertLess(time.monotonic() - pressed, 1.5)
        time.sleep(0.6)  # not a double click
        player.click("plsh")
        wait_for(lambda: player.height() == 567, timeout=5, what="the expanded window")

        self.double_click_line(player, 1)
        wait_for(player.playing, timeout=10, what="the next entry to play")

        self.assertEqual(player.close(), 0)
        self.assertEqual(player.read_cur_lst().splitlines(), lines.splitlines())


if __name__ == "__main__":
    unittest.main()
