"""cur.lst on a real file system, as users and other programs treat it: locked
by another program, unreadable, cut at a 0 byte, huge and sparse, written by a
user who may not write its folder, rewritten by a second player, and saves
killed half-way. Nothing the player could not read, and nothing another player
wrote since the start, is ever written over: the close keeps it as
cur.lst.bak. A close killed at any moment leaves every entry for the next
start, however cur.lst has to be written."""

import fcntl
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from harness import (BINARY, ZONES, Player, PlayerTest, ask_for_full_leak_stacks, copy_player,
                     make_wav, wait_for, window_name)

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

    def __init__(self, folder, as_nobody=False, home=None, args=()):
        self.folder = folder
        self.binary = os.path.join(folder, "orvane")
        if not os.path.exists(self.binary):
            copy_player(BINARY, self.folder)
        env = dict(os.environ)
        if as_nobody:
            # nobody reaches the X server, but not root's sound server or home.
            if home is None:
                home = tempfile.mkdtemp(prefix="orvane-nobody-")
                os.chown(home, NOBODY, NOBODY)
            env["HOME"] = home
            for name in ("XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH"):
                env.pop(name, None)
        self.log = open(os.path.join(folder, "player.log"), "ab")
        self.process = subprocess.Popen((AS_NOBODY if as_nobody else []) + [self.binary, *args],
                                        cwd="/", stdout=self.log, stderr=subprocess.STDOUT,
                                        env=env)
        self.window = None

    def wait_main(self, timeout=60.0):
        # A sanitized start of a million entries takes seconds on a quiet
        # machine and several times that on a loaded one.
        return super().wait_main(timeout)

    def path(self, name):
        return os.path.join(self.folder, name)

    def stop(self):
        """Ends the player, leaving its folder to the test: other players use it too."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        self.log.close()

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
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Under load a player's exit now and then meets QtDBus's connection
        # manager still holding its block, which the leak check's suppressions
        # name only in a full stack.
        ask_for_full_leak_stacks()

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

    def start_in(self, folder, as_nobody=False, home=None, args=()):
        player = FolderPlayer(folder, as_nobody, home, args)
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

    def test_two_players_from_one_folder_each_keep_what_the_other_wrote(self):
        entries = b"/music/one.mp3\r\n/music/two.mp3\r\n/music/three.mp3\r\n"
        folder = self.folder(entries)
        first = self.start_in(folder, args=["--new-instance"])
        first.wait_main()
        first.click("plsh")
        wait_for(lambda: first.height() == 567, what="the playlist panel open")
        first.click_at(*first.list_line(0))
        first.click("delbut")
        wait_for(lambda: not first.line_drawn(2), what="the first entry deleted")
        # The second reads cur.lst before the first has saved its change.
        second = self.start_in(folder, args=["--new-instance"])
        second.wait_main()
        first.process.send_signal(signal.SIGTERM)  # the second's window lies over the first's
        self.assertEqual(first.wait_exit(), 0)
        theirs = b"/music/two.mp3\r\n/music/three.mp3\r\n"
        self.assertEqual(first.read("cur.lst"), theirs)
        self.assertFalse(os.path.exists(first.path("cur.lst.bak")))
        self.assertEqual(second.close(), 0)
        self.assertEqual(second.read("cur.lst"), entries)
        self.assertEqual(second.read("cur.lst.bak"), theirs, "the first player's list was lost")

    @staticmethod
    def added(player):
        """Whether the file given has joined the list: it plays then, or under
        load its open runs out of time and shows the box, which is answered."""
        if "Error" in [window_name(w) for w in player.windows()]:
            player.answer_box()
            return True
        return player.playing()

    def test_two_players_closing_at_once_keep_both_lists(self):
        media = tempfile.mkdtemp(prefix="orvane-media-")
        self.addCleanup(shutil.rmtree, media, ignore_errors=True)
        os.chmod(media, 0o755)
        songs = [os.path.join(media, name) for name in ("first.wav", "second.wav")]
        for song in songs:
            make_wav(song, 30)
        entries = b"/music/one.mp3\r\n/music/two.mp3\r\n"
        lists = {entries + song.encode() + b"\r\n" for song in songs}
        for round_ in range(10):
            with self.subTest(round=round_):
                folder = self.folder(entries)
                players = [self.start_in(folder, args=["--new-instance", song]) for song in songs]
                for player in players:
                    wait_for(lambda: self.added(player), timeout=60, what="the file given added")
                for player in players:
                    player.process.send_signal(signal.SIGTERM)
                for player in players:
                    self.assertEqual(player.wait_exit(), 0)
                kept = {players[0].read("cur.lst"), players[0].read("cur.lst.bak")}
                self.assertEqual(kept, lists, "a list was lost")
                self.assertEqual(players[0].temporary_files(), [])

    def test_a_close_killed_at_any_moment_leaves_every_entry_for_the_next_start(self):
        entries = million_entries()
        shorter = entries[entries.index(b"\n") + 1:]  # the list once its first entry is deleted
        nobody_home = tempfile.mkdtemp(prefix="orvane-nobody-")
        self.addCleanup(shutil.rmtree, nobody_home, ignore_errors=True)
        os.chown(nobody_home, NOBODY, NOBODY)
        expected_names = {"cur.lst", "cur.lst.bak", "other-name.lst", "orvane", "player.log",
                          "orvane-gstreamer.so", "orvane-pulseaudio.so"}

        def hard_linked():
            folder = self.folder(entries)
            os.link(os.path.join(folder, "cur.lst"), os.path.join(folder, "other-name.lst"))
            return folder, entries
        def unwritable_folder():
            return self.folder(entries, owner=NOBODY, mode=0o644), entries
        def kept_as_backup():
            return self.folder(entries + b"\x00unread"), entries + b"\x00unread"
        setups = {"rewritten in place: another hard link": (hard_linked, False),
                  "rewritten in place: a folder nobody may not write": (unwritable_folder, True),
                  "the unread file kept as cur.lst.bak": (kept_as_backup, False)}
        for name, (prepare, as_nobody) in setups.items():
            cut_short = 0
            for delay in (0.0, 0.2, 0.5, 1.0, 2.0):
                with self.subTest(name, killed_after=delay):
                    folder, original = prepare()
                    player = FolderPlayer(folder, as_nobody, nobody_home)
                    player.wait_main()
                    player.click("plsh")
                    wait_for(lambda: player.height() == 567, what="the playlist panel open")
                    player.click_at(*player.list_line(0))
                    player.click("delbut")
                    time.sleep(0.5)
                    player.process.send_signal(signal.SIGTERM)  # closes the window: the save begins
                    time.sleep(delay)
                    player.process.kill()
                    player.process.wait()
                    player.log.close()
                    journals = os.path.join(nobody_home, ".local/share/orvane")
                    left = set(os.listdir(folder)) - expected_names
                    left |= set(os.listdir(journals)) if os.path.isdir(journals) else set()
                    if player.process.returncode == -signal.SIGKILL and (left or (
                            os.path.exists(player.path("cur.lst.bak")) and
                            player.read("cur.lst") == original)):
                        cut_short += 1
                    # The next start shows all of the old list or the new one: its close
                    # writes what it shows.
                    after = self.start_in(folder, as_nobody, nobody_home)
                    after.wait_main()
                    self.assertEqual(after.close(), 0)
                    self.assertIn(after.read("cur.lst"), (entries, shorter))
                    if os.path.exists(player.path("cur.lst.bak")):
                        self.assertEqual(player.read("cur.lst.bak"), original)
                    if os.path.exists(player.path("other-name.lst")):
                        self.assertEqual(os.stat(player.path("other-name.lst")).st_ino,
                                         os.stat(player.path("cur.lst")).st_ino)
            self.assertGreater(cut_short, 0, f"{name}: no kill landed before the save ended")

if __name__ == "__main__":
    unittest.main()
