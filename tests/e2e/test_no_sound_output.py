"""A player that has no sound output at all: no sound server answers (its
address names no socket) and the machine has no sound card. Play is then an
entry that cannot be opened, as for any unplayable file: the open-error box,
nothing runs on in silence, and the media controls say Stopped."""

import time
import unittest

from harness import ZONES, playing_media, wait_for
from test_mpris import BusPlayerTest, players, value

NO_SERVER = {"PULSE_SERVER": "unix:/nonexistent/orvane-no-sound"}


def sound_card_present():
    try:
        with open("/proc/asound/cards") as cards:
            return "no soundcards" not in cards.readline()
    except OSError:
        return False


@unittest.skipIf(sound_card_present(), "needs a machine without a sound card")
class NoSoundOutputTest(BusPlayerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.songs = playing_media(cls, "orvane-no-output-", [(f"song{i}.wav", 2) for i in (1, 2)])

    def test_play_shows_the_open_error_and_nothing_plays_on_in_silence(self):
        player = self.start(cur_lst="".join(p + "\n" for p in self.songs).encode(),
                            env=NO_SERVER)
        player.wait_main()
        wait_for(lambda: "orvane" in players(), timeout=10, what="the player on the bus")
        knob = lambda: player.pixels(*ZONES["pos"])
        at_rest = knob()
        player.click("playbut")
        player.wait_window("Error", timeout=15)
        player.answer_box()
        self.assertEqual(value("status"), "Stopped")
        # Long enough for both entries to have run out, had they played.
        time.sleep(4.5)
        self.assertEqual(knob(), at_rest, "the seek knob moved")
        self.assertEqual(value("status"), "Stopped")
        self.assertEqual([w for w in player.windows() if w != player.window], [],
                         "another box or window came up")
        self.assertEqual(player.close(), 0)


if __name__ == "__main__":
    unittest.main()
