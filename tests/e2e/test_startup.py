"""Start-up and shutdown of the real program: the autosaved playlist."""

import signal
import unittest

from harness import MAIN_TITLE, PlayerTest, geometry, screenshot, window_name


class StartupTest(PlayerTest):
    def test_first_start_reports_the_missing_playlist_then_opens_collapsed_and_writes_it(self):
        player = self.start()
        player.wait_window("Error")
        self.assertNotIn(MAIN_TITLE, [window_name(w) for w in player.windows()],
                         "the box comes before the main window")
        player.answer_box()
        window = player.wait_main()
        self.assertEqual(geometry(window), (444, 5, 340, 142))
        screenshot("startup-collapsed", (444, 5, 340, 142))
        self.assertEqual(player.close(), 0)
        self.assertEqual(player.read_cur_lst(), b"", "an empty playlist is zero bytes")

    def test_entries_are_kept_byte_for_byte_and_written_back_with_crlf(self):
        entries = [b"/music/one.mp3", b"/music/\xd0\xb4\xd0\xb2\xd0\xb0.wav", b"",
                   b"/odd/\xff\xfe name.mp2"]
        player = self.start(cur_lst=entries[0] + b"\n" + entries[1] + b"\r" + entries[2] +
                            b"\r\n" + entries[3])
        player.wait_main()
        self.assertEqual(player.close(), 0)
        self.assertEqual(player.read_cur_lst(), b"".join(e + b"\r\n" for e in entries))

    def test_a_termination_signal_closes_the_window_and_writes_the_playlist(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                player = self.start(cur_lst=b"/a.mp3")
                player.wait_main()
                player.process.send_signal(sig)
                self.assertEqual(player.wait_exit(), 0)
                self.assertEqual(player.read_cur_lst(), b"/a.mp3\r\n")

    def test_a_signal_while_a_box_is_open_still_writes_the_playlist(self):
        player = self.start()
        player.wait_window("Error")
        player.process.send_signal(signal.SIGTERM)
        self.assertEqual(player.wait_exit(), 0)
        self.assertEqual(player.read_cur_lst(), b"")


if __name__ == "__main__":
    unittest.main()
