"""Playback through the real sound server: entries follow each other, Repeat
All wraps, the player stops after the last entry without it, and a file that
cannot be opened is reported without stopping the player, as is a player
whose media module is missing."""

import os
import time
import unittest

from harness import (MAIN_TITLE, PLAY_PATIENCE, ZONES, PlayerTest, make_wav, media_folder,
                     screenshot, visible_windows, wait_for, window_name)

TITLE = ZONES["namefile"]
STATUS = ZONES["status"]
REPEAT_ALL_ITEM = 6  # in the options menu


class TransportTest(PlayerTest):
    @classmethod
    def setUpClass(cls):
        cls.media = media_folder(cls)
        # Names of different lengths, so that their titles look different.
        cls.first = make_wav(os.path.join(cls.media, "first.wav"), 1)
        cls.second = make_wav(os.path.join(cls.media, "the-second-entry.wav"), 1)

    def start_expanded(self, paths):
        player = self.start(cur_lst="\n".join(paths).encode())
        player.wait_main()
        idle = player.pixels(*TITLE), player.pixels(*STATUS)
        player.click("plsh")
        wait_for(lambda: player.height() == 567, timeout=5, what="the expanded window")
        return player, idle

    def double_click_line(self, player, index):
        x, y = player.list_line(index)
        player.click_at(x, y, repeat=2)

    def test_entries_follow_each_other_wrap_with_repeat_all_and_stop_after_the_last_without(self):
        player, (idle_title, idle_status) = self.start_expanded([self.first, self.second])
        title = lambda: player.pixels(*TITLE)
        status = lambda: player.pixels(*STATUS)

        self.double_click_line(player, 0)
        first_title = wait_for(lambda: (lambda t: t != idle_title and t)(title()), timeout=5,
                               what="the first entry's title")
        self.assertNotEqual(status(), idle_status, "the status still reads Stopped")
        wait_for(player.playing, timeout=PLAY_PATIENCE,
                 what="the player's stream on the sound server")
        screenshot("transport-playing", player.region(0, 0, 340, 567))

        # The second entry follows by itself, then Repeat All brings back the first.
        second_title = wait_for(
            lambda: (lambda t: t not in (idle_title, first_title) and t)(title()),
            timeout=15, what="the second entry's title")
        # Its title shows as its open starts; its stream comes once it plays.
        wait_for(player.playing, timeout=PLAY_PATIENCE,
                 what="the second entry's stream on the sound server")
        wait_for(lambda: title() == first_title, timeout=15,
                 what="the first entry again (Repeat All is on)")

        popup, items = player.open_menu("optionsmnu")
        player.choose(popup, items[REPEAT_ALL_ITEM])
        wait_for(lambda: popup not in visible_windows(), what="the menu to close")

        # Without Repeat All the player stops after the last entry and the
        # labels read as at start.
        wait_for(lambda: title() == second_title, timeout=15, what="the second entry again")
        wait_for(lambda: title() == idle_title and status() == idle_status, timeout=15,
                 what="'Select file to play' and 'Stopped' after the last entry")
        wait_for(lambda: not player.playing(), timeout=5, what="the stream to stop")
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            self.assertFalse(player.playing(), "playback started again after the last entry")
            time.sleep(0.1)
        self.assertEqual(status(), idle_status)

    def test_a_player_without_its_modules_reports_play_as_a_failed_open_and_says_why(self):
        player = self.start(cur_lst=self.first.encode(), modules=False)
        player.wait_main()
        player.click("playbut")
        player.answer_box()  # the modules are missing, said once in words
        player.answer_box()  # then the failed open, as for any file
        self.assertFalse(player.playing())
        player.click("vollab")  # no volume control: the press writes nothing, says nothing more
        time.sleep(0.5)
        self.assertEqual([window_name(w) for w in player.windows()], [MAIN_TITLE])
        player.click("playbut")
        player.answer_box()
        self.assertEqual(player.close(), 0)
        log = player.output()
        self.assertIn("Cannot load orvane-gstreamer.so: not in ", log)
        self.assertIn("no volume control: Cannot load orvane-pulseaudio.so: not in ", log)
        self.assertEqual(log.count("orvane-gstreamer.so"), 1, "said once, not at every try")

    def test_a_file_that_cannot_be_opened_is_reported_and_the_player_goes_on(self):
        missing = os.path.join(self.media, "missing.wav")
        player, (idle_title, idle_status) = self.start_expanded(
            [self.first, missing, self.second])
        title = lambda: player.pixels(*TITLE)
        status = lambda: player.pixels(*STATUS)

        def answer_the_one_error_box():
            player.wait_window("Error", timeout=15)
            names = [window_name(w) for w in player.windows()]
            self.assertEqual(names.count("Error"), 1, f"windows: {names}")
            self.assertFalse(player.playing(), "something plays behind the box")
            seen = title(), status()
            player.answer_box()
            return seen

        # Chosen directly: the box, then nothing plays; the labels keep the
        # entry's title and "Playing".
        self.double_click_line(player, 1)
        failed_title, failed_status = answer_the_one_error_box()
        self.assertNotEqual(failed_title, idle_title)
        self.assertNotEqual(failed_status, idle_status)

        # Reached at the end of the entry before it: the box again, and the run
        # through the playlist ends there.
        self.double_click_line(player, 0)
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="the first entry to play")
        playing_status = status()
        self.assertEqual(failed_status, playing_status, "the status after a failed open")
        self.assertEqual(answer_the_one_error_box(), (failed_title, failed_status))
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            self.assertFalse(player.playing(), "an entry after the failed one started by itself")
            time.sleep(0.1)
        self.assertEqual((title(), status()), (failed_title, failed_status))

        # The window still takes clicks: the last entry plays when chosen.
        self.double_click_line(player, 2)
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="the last entry to play")
        wait_for(lambda: title() not in (idle_title, failed_title), timeout=5,
                 what="the last entry's title")


if __name__ == "__main__":
    unittest.main()
