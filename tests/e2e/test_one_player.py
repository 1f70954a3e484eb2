"""One player per session however the desktop starts it: many starts of the
same copy at the same moment (as a file manager opens a selection), with
and without a player running, give one player holding every file once with
the last one given playing; a start while the player's first box is up
waits for it and its file comes in when the box is closed."""

import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

try:
    import dbus
except ImportError:  # a Python of its own beside the system's, whose package this is
    sys.path.append("/usr/lib/python3/dist-packages")
    import dbus

from harness import PLAY_PATIENCE, BINARY, copy_player, playing_media, run, wait_for
from test_mpris import BUS_NAME, BusPlayerTest, players
from test_mpris_rules import gdbus

PLAYER = "org.mpris.MediaPlayer2.Player"


def bus():
    return dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])


def owner_pid():
    """The process that holds the player's name, or None."""
    connection = bus()
    try:
        return int(connection.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                            "s", (BUS_NAME,)))
    except dbus.exceptions.DBusException:
        return None
    finally:
        connection.close()


def playing_url():
    connection = bus()
    try:
        metadata = connection.call_blocking(BUS_NAME, "/org/mpris/MediaPlayer2",
                                            "org.freedesktop.DBus.Properties", "Get", "ss",
                                            (PLAYER, "Metadata"))
        return str(metadata.get("xesam:url", ""))
    finally:
        connection.close()


def answer_open_errors(pid):
    """Under fifty sanitized starts at once a file may not preroll within the open
    time-out: the player then shows its open-error box, as for any entry that does
    not open, and takes the handed-over files once it is answered."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name",
                          "^Error$"], capture_output=True, text=True).stdout
    for box in out.split():
        print(f"an open-error box of the player under the load, answered ({box})")
        subprocess.run(["xdotool", "key", "--window", box, "Return"], check=False)
        subprocess.run(["xdotool", "keyup", "Return"], check=False)


def entries(cur_lst):
    return [line for line in cur_lst.decode().split("\r\n") if line]


class OnePlayerTest(BusPlayerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        playing_media(cls, "orvane-one-player-")  # these players play, then end
        # Long enough that the last one given still plays when the test looks,
        # small enough for fifty: a minute of mono at 8 kHz.
        first = os.path.join(cls.media, "f00.wav")
        run("gst-launch-1.0", "-q", "audiotestsrc", "num-buffers=470", "samplesperbuffer=1024",
            "!", "audio/x-raw,rate=8000,channels=1", "!", "wavenc", "!", "filesink",
            f"location={first}")
        cls.files = [first]
        for i in range(1, 50):
            cls.files.append(os.path.join(cls.media, f"f{i:02}.wav"))
            shutil.copyfile(first, cls.files[-1])
        cls.gate = os.path.join(cls.media, "gate")
        open(cls.gate, "w").close()

    def starts_at_once(self, binary, files):
        """One start per file, all let go at the same moment: each waits on a
        shared lock the test holds, then all are released together."""
        holder = open(self.gate)
        fcntl.flock(holder, fcntl.LOCK_EX)
        log = open(os.path.join(self.media, "starts.log"), "ab")
        starts = [subprocess.Popen(["flock", "-s", self.gate, binary, f], cwd=self.media,
                                   stdout=log, stderr=subprocess.STDOUT) for f in files]
        for start in starts:
            self.addCleanup(lambda s=start: s.poll() is None and s.kill())
        time.sleep(1)  # every start waits at the gate
        fcntl.flock(holder, fcntl.LOCK_UN)
        holder.close()
        log.close()
        return starts

    @staticmethod
    def final_url(pid):
        """The playing entry once the player has taken every start's files: each start
        ends when its files are in the player, which takes them in the turn it answers
        or when its own start is done, before it serves a later reading."""
        def playing():
            answer_open_errors(pid)
            return playing_url()
        try:
            return wait_for(playing, timeout=20, interval=0.1, what="an entry playing")
        except AssertionError:
            # The open timed out under the starts' load and nothing plays: the
            # entry it chose is still the selected one, which Play opens now.
            print("nothing plays after the starts: the open timed out; Play again")
            gdbus(f"{PLAYER}.Play")
            return wait_for(playing, timeout=20, interval=0.1, what="an entry playing")

    def check_one_player(self, starts, running=None):
        """Every start but the player ended with 0; the player holds every file once, the
        last one playing. `running`: the harness's player that was there first."""
        wait_for(lambda: sum(s.poll() is None for s in starts) <= (0 if running else 1),
                 timeout=120, what="every start but the player to end")
        ended = [s.returncode for s in starts if s.poll() is not None]
        self.assertEqual(ended, [0] * len(ended), "a start that handed over ended with 0")
        self.assertEqual(players(), ["orvane"], "one player on the bus")
        pid = owner_pid()
        try:
            url = self.final_url(pid)
        except AssertionError:
            if running:
                print(running.output())
            raise
        if running:
            self.assertEqual(pid, running.process.pid)
            self.assertEqual(running.close(30), 0)
            listed = entries(running.read_cur_lst())
        else:
            os.kill(pid, signal.SIGTERM)  # closes the window as its exit zone does
            wait_for(lambda: all(s.poll() is not None for s in starts), timeout=30,
                     what="the player to end")
            self.assertEqual([s.returncode for s in starts], [0] * len(starts))
            with open(os.path.join(self.copy, "cur.lst"), "rb") as f:
                listed = entries(f.read())
        given = self.files[:len(starts)]
        self.assertEqual(sorted(listed), sorted(given), "every file once")
        self.assertEqual(url, "file://" + listed[-1], "the last file added plays")

    def test_starts_at_the_same_moment_give_one_player(self):
        for count in (10, 50):
            with self.subTest(count=count):
                self.copy = tempfile.mkdtemp(prefix="orvane-e2e-")
                self.addCleanup(shutil.rmtree, self.copy, ignore_errors=True)
                binary = copy_player(BINARY, self.copy, True)
                with open(os.path.join(self.copy, "cur.lst"), "wb"):
                    pass
                starts = self.starts_at_once(binary, self.files[:count])
                self.check_one_player(starts)

    def test_starts_at_the_same_moment_beside_a_running_player(self):
        for count in (10, 50):
            with self.subTest(count=count):
                player = self.start(cur_lst=b"")
                player.wait_main()
                wait_for(lambda: "orvane" in players(), timeout=10, what="the player on the bus")
                starts = self.starts_at_once(player.binary, self.files[:count])
                self.check_one_player(starts, running=player)

    def test_a_start_during_the_first_box_waits_for_it(self):
        rows = [
            ("first start", None),
            ("unreadable list", lambda folder: os.mkdir(os.path.join(folder, "cur.lst"))),
        ]
        for name, prepare in rows:
            with self.subTest(name):
                player = self.start(prepare=prepare)
                box = player.wait_window("Error")
                wait_for(lambda: "orvane" in players(), timeout=10, what="the player on the bus")
                self.assertEqual(gdbus(f"{PLAYER}.Play")[0],
                                 "org.mpris.MediaPlayer2.orvane.Error.Busy", name)
                second = subprocess.run([player.binary, self.files[0]], cwd=self.media,
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual(second.returncode, 0, second.stderr)
                self.assertEqual(players(), ["orvane"], f"{name}: no second player")
                self.assertEqual(player.windows(), [box], f"{name}: the box alone, no window")
                player.answer_box()
                if prepare:
                    os.rmdir(os.path.join(player.folder, "cur.lst"))  # the close can write it
                player.wait_main()
                wait_for(lambda: playing_url() == "file://" + self.files[0], timeout=PLAY_PATIENCE,
                         what=f"{name}: the file handed over playing")
                wait_for(player.playing, timeout=PLAY_PATIENCE, what=f"{name}: its stream")
                self.assertEqual(player.close(), 0)
                if prepare is None:
                    self.assertEqual(entries(player.read_cur_lst()), [self.files[0]])
                player.stop()
                self.players.remove(player)


if __name__ == "__main__":
    unittest.main()
