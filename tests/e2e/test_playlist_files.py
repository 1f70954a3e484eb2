"""cur.lst on a real file system, as users and other programs treat it: locked
by another program, unreadable, cut at a 0 byte, huge and sparse, written by a
user who may not write its folder, and saves killed half-way. Nothing the
player could not read is ever written over: the close keeps it as cur.lst.bak."""

import fcntl
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from harness import BINARY, ZONES, Player, PlayerTest, copy_player, wait_for, window_name

NOBODY = 65534
LIST_GREEN = (192, 220, 192)
AS_NOBODY = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]


def million_entries():
    return b"".join(b"/home/listener/Music/Artist %d/Album/%d - Track number %d.mp3\r\n"
                    % (i % 997, i % 20, i) for i in range(1_000_000))


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


class FolderPlayer(Player):
    """A player started in a given folder, which outlives it (for a second
    start on the same cur.lst), optionally as the user nobody."""

    def __init__(self, folder, as_nobody=False):
        self.folder = folder
        self.binary = os.path.join(folder, "orvane")
        if not os.path.exists(self.binary):
            copy_player(BINARY, self.folder)
        env = dict(os.environ)
        if as_nobody:
            # nobody reaches the X server, but not root's sound server or home.
            home = tempfile.mkdtemp(prefix="orvane-nobody-")
            os.chown(home, NOBODY, NOBODY)
            env["HOME"] = home
            for name in ("XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH"):
                env.pop(name, None)
        self.log = open(os.path.join(folder, "player.log"), "ab")
        self.process = subprocess.Popen((AS_NOBODY if as_nobody else []) + [self.binary],
                                        cwd="/", stdout=self.log, stderr=subprocess.STDOUT,
                                        env=env)
        self.window = None

    def path(self, name):
        return os.path.join(self.folder, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def temporary_files(self):
        return [name for name in os.listdir(self.folder) if name.endswith(".tmp")]

    def has_opened(self, name):
        target = self.path(name)
        fds = f"/proc/{self.process.pid}/fd"
        try:
            return any(os.readlink(os.path.join(fds, fd)) == target for fd in os.listdir(fds))
        except FileNotFoundError:
            return False

    def line_drawn(self, index):
        """Whether the expanded window's list box shows text on line `index`."""
        left, top, width, _ = ZONES["list"]
        line = self.pixels(left + 4, top + 2 + 13 * index, width - 24, 13)
        return line.count(LIST_GREEN) < line.width * line.height


class PlaylistFilesTest(PlayerTest):
    def folder(self, cur_lst=None, owner=None, mode=None):
        folder = tempfile.mkdtemp(prefix="orvane-files-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        os.chmod(folder, 0o755)
        if cur_lst is not None:
            path = os.path.join(folder, "cur.lst")
            with open(path, "wb") as f:
                f.write(cur_lst)
            if owner is not None:
                os.chown(path, owner, owner)
            if mode is not None:
                os.chmod(path, mode)
        return folder

    def start_in(self, folder, as_nobody=False):
        player = FolderPlayer(folder, as_nobody)
        self.players.append(player)
        return player

    def close_and_check_kept(self, player, original, written):
        """Closes the player; cur.lst.bak must hold `original` exactly and cur.lst
        what the list held."""
        self.assertEqual(player.close(), 0)
        self.assertEqual(player.read("cur.lst.bak"), original)
        self.assertEqual(player.read("cur.lst"), written)
        self.assertEqual(player.temporary_files(), [])

    def test_a_lock_another_program_holds_for_a_moment_is_waited_for(self):
        entries = b"/music/one.mp3\r\n/music/two.mp3\r\n"
        kinds = {"flock": lambda f: fcntl.flock(f, fcntl.LOCK_EX),
                 "lockf": lambda f: fcntl.lockf(f, fcntl.LOCK_EX)}
        for kind, lock in kinds.items():
            for held_past_the_wait in (False, True):
                with self.subTest(lock=kind, held_past_the_wait=held_past_the_wait):
                    folder = self.folder(entries)
                    holder = open(os.path.join(folder, "cur.lst"), "r+b")
                    lock(holder)
                    player = self.start_in(folder)
                    wait_for(lambda: player.has_opened("cur.lst"), timeout=30,
                             what="the player opening cur.lst")
                    if held_past_the_wait:
                        # Held until the player gives up, then let go.
                        player.wait_window("Error", timeout=30)
                        holder.close()
                        player.answer_box()
                        player.wait_main()
                        self.close_and_check_kept(player, entries, b"")
                    else:
                        threading.Timer(1.0, holder.close).start()
                        player.wait_main()
                        self.assertNotIn("Error", [window_name(w) for w in player.windows()])
                        self.assertEqual(player.close(), 0)
                        self.assertEqual(player.read("cur.lst"), entries)
                        self.assertFalse(os.path.exists(player.path("cur.lst.bak")))

    def test_a_file_cut_at_a_zero_shows_the_entries_before_it_and_is_kept_whole(self):
        original = b"/music/one.mp3\r\n/music/tw\x00o.mp3\r\n/music/three.mp3\r\n"
        player = self.start_in(self.folder(original))
        player.wait_main()
        player.click("plsh")
        wait_for(lambda: player.height() == 567, what="the playlist panel open")
        wait_for(lambda: player.line_drawn(1), what="the second line drawn")
        self.assertTrue(player.line_drawn(0))
        self.assertFalse(player.line_drawn(2), "nothing after the 0 byte is an entry")
        self.close_and_check_kept(player, original, b"/music/one.mp3\r\n/music/tw\r\n")

    def test_a_write_only_cur_lst_is_kept_as_cur_lst_bak(self):
        original = b"/music/secret.mp3\r\n"
        folder = self.folder(original, owner=NOBODY, mode=0o200)
        os.chown(folder, NOBODY, NOBODY)
        player = self.start_in(folder, as_nobody=True)
        player.answer_box()
        player.wait_main()
        self.close_and_check_kept(player, original, b"")
        self.assertEqual(os.stat(player.path("cur.lst")).st_uid, NOBODY)

    def test_a_user_who_owns_cur_lst_but_not_its_folder_can_save(self):
        folder = self.folder(b"/music/a.mp3\n/music/b.mp3", owner=NOBODY, mode=0o644)
        inode = os.stat(os.path.join(folder, "cur.lst")).st_ino
        player = self.start_in(folder, as_nobody=True)
        player.wait_main()
        self.assertEqual(player.close(), 0)
        self.assertEqual(player.read("cur.lst"), b"/music/a.mp3\r\n/music/b.mp3\r\n")
        self.assertEqual(os.stat(player.path("cur.lst")).st_ino, inode)
        self.assertEqual(sorted(os.listdir(folder)), ["cur.lst", "orvane", "orvane-gstreamer.so",
                                                      "orvane-pulseaudio.so", "player.log"])

    def test_a_huge_sparse_cur_lst_starts_an_empty_list_at_no_cost_in_memory(self):
        empty = self.start_in(self.folder(b""))
        empty.wait_main()
        empty_kb = resident_kb(empty.process.pid)
        self.assertEqual(empty.close(), 0)

        folder = self.folder(b"")
        os.truncate(os.path.join(folder, "cur.lst"), 2 << 30)
        player = self.start_in(folder)
        player.wait_main()
        self.assertLess(resident_kb(player.process.pid), empty_kb + 30_000,
                        "the 2 GB of zeros stayed in memory")
        self.assertEqual(player.close(), 0)
        self.assertEqual(player.read("cur.lst"), b"")
        kept = os.stat(player.path("cur.lst.bak"))
        self.assertEqual(kept.st_size, 2 << 30)
        self.assertLess(kept.st_blocks, 1024, "the backup is the same sparse file")

    def test_kills_during_saves_leave_at_most_one_temporary_file_and_the_next_close_none(self):
        entries = million_entries()
        folder = self.folder(entries)
        temporary = os.path.join(folder, ".cur.lst.tmp")
        kills, tries = 0, 0
        while kills < 5:
            tries += 1
            self.assertLess(tries, 15, "no kill landed in the middle of a save")
            stale = os.stat(temporary).st_size if os.path.exists(temporary) else -1
            player = FolderPlayer(folder)
            player.wait_main()
            player.process.send_signal(signal.SIGTERM)  # closes the window: the save begins
            reached = (kills + 1) * len(entries) // 7  # each kill at another point of the save

            def saving():
                try:
                    size = os.stat(temporary).st_size
                except FileNotFoundError:
                    return False
                return size != stale and size >= reached and player.has_opened(".cur.lst.tmp")
            try:
                wait_for(lambda: saving() or player.process.poll() is not None, timeout=60,
                         interval=0.001, what="the save under way")
            finally:
                player.process.kill()
                player.process.wait()
                player.log.close()
            if os.path.exists(temporary) and os.stat(temporary).st_size < len(entries):
                kills += 1
            with open(os.path.join(folder, "cur.lst"), "rb") as f:
                self.assertEqual(f.read(), entries, "a kill cut cur.lst")
            self.assertLessEqual(len([n for n in os.listdir(folder) if n.endswith(".tmp")]), 1)

        player = self.start_in(folder)
        player.wait_main()
        self.assertEqual(player.close(), 0)
        self.assertEqual(player.temporary_files(), [])
        self.assertEqual(player.read("cur.lst"), entries)


if __name__ == "__main__":
    unittest.main()
