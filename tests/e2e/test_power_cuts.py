"""Power cuts during every kind of save, and two closes at once.

Each save runs once on the cutting file system (cutting_fs.py), which notes
after every call what a cut would keep in two models of a disk: the strict
one (unsynced data and names lost) and the written-back one (file data kept,
unsynced names and new folders lost). Each state is then laid out on a plain
folder at the same path, and the next start's read runs on it: it must find
the old list or the new one, whole, and the new one once the save has
returned. The saves run through save_driver.cpp, which calls the player's own
code; a few rounds go through the real player too."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from cutting_mount import CuttingMount
from harness import (BINARY, ZONES, Pixels, Player, PlayerTest, copy_player, geometry, run,
                     screenshot, wait_for, window_name)

DRIVER = os.environ.get("ORVANE_SAVE_DRIVER", "")
NOBODY = 65534
AS_NOBODY = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]


def listed(kind, count):
    return [f"/music/{kind} album/{i:03} - a track of the {kind} list.mp3" for i in range(count)]


OLD = listed("old", 250)  # about 15 kB: several writes reach the file system
NEW = listed("new", 320)


def lst(entries):
    return b"".join(entry.encode() + b"\r\n" for entry in entries)


def named(found, old, new):
    """What a read found, in a few words: "old", "new", or what else."""
    if found == old:
        return "old"
    if found == new:
        return "new"
    return f"{found[0]}: {len(found[1])} entries, of neither list"


def private_copy(path, folder):
    """A copy of a program in a folder everyone may read, for nobody to run."""
    copy = os.path.join(folder, os.path.basename(path))
    shutil.copy(path, copy)
    os.chmod(copy, 0o755)
    return copy


def write_seed_file(path, data, owner=0, mode=0o644):
    with open(path, "wb") as f:
        f.write(data)
    os.chown(path, owner, owner)
    os.chmod(path, mode)


def seed_folder(path, owner=0, mode=0o755):
    os.mkdir(path)
    os.chown(path, owner, owner)
    os.chmod(path, mode)


# Each save: how its folder starts (in the seed), the save (a driver command
# under the mount), who runs it, the file the next start reads, and what that
# read may find besides the new list.
def replaced(seed):
    seed_folder(seed + "/f")
    write_seed_file(seed + "/f/cur.lst", lst(OLD))


def hard_linked(seed):
    replaced(seed)
    os.link(seed + "/f/cur.lst", seed + "/f/other.lst")


def owned_in_a_folder_nobody_may_not_write(seed):
    seed_folder(seed + "/f")
    write_seed_file(seed + "/f/cur.lst", lst(OLD), owner=NOBODY)
    seed_folder(seed + "/n", owner=NOBODY)  # nobody's home, with no .local yet


def holding_a_zero(seed):
    seed_folder(seed + "/f")
    write_seed_file(seed + "/f/cur.lst", lst(OLD) + b"\x00unread")


def empty_home(seed):
    seed_folder(seed + "/home")


SAVES = {
    "replaced through a temporary file": dict(
        prepare=replaced, save=["save", "f/cur.lst"], target="f/cur.lst",
        old=("whole", OLD)),
    "rewritten in place: another hard link": dict(
        prepare=hard_linked, save=["save", "f/cur.lst"], target="f/cur.lst",
        old=("whole", OLD), linked="f/other.lst"),
    "rewritten in place, journal in nobody's new data folder": dict(
        prepare=owned_in_a_folder_nobody_may_not_write, save=["save", "f/cur.lst"],
        target="f/cur.lst", old=("whole", OLD), as_nobody=True,
        data_home="n/.local/share"),
    "the close keeping the unread file as cur.lst.bak": dict(
        prepare=holding_a_zero, save=["close", "f"], target="f/cur.lst",
        old=("cut", OLD), unread=lst(OLD) + b"\x00unread"),
    "the first close into a new data folder": dict(
        prepare=empty_home, save=["close", "home/.local/share/orvane"],
        target="home/.local/share/orvane/cur.lst", old=("missing", [])),
    "Save Playlist to a new file": dict(
        prepare=replaced, save=["save", "f/mine.lst"], target="f/mine.lst",
        old=("missing", [])),
}


class PowerCutTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not DRIVER:
            raise unittest.SkipTest("ORVANE_SAVE_DRIVER is not set (the build sets it)")
        cls.tools = tempfile.mkdtemp(prefix="orvane-driver-")
        os.chmod(cls.tools, 0o755)
        cls.driver = private_copy(DRIVER, cls.tools)
        cls.new_list = os.path.join(cls.tools, "new.txt")
        with open(cls.new_list, "w") as f:
            f.write("".join(entry + "\n" for entry in NEW))
        os.chmod(cls.new_list, 0o644)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tools, ignore_errors=True)

    def mount(self):
        mount = CuttingMount()
        self.addCleanup(mount.close)
        return mount

    def run_driver(self, args, setup, mount, **kwargs):
        env = dict(os.environ)
        if setup.get("data_home"):
            env["XDG_DATA_HOME"] = os.path.join(mount.path, setup["data_home"])
        prefix = AS_NOBODY if setup.get("as_nobody") else []
        return subprocess.run(prefix + [self.driver, *args], env=env, cwd="/",
                              capture_output=True, **kwargs)

    def next_start_reads(self, setup, mount):
        done = self.run_driver(["read", os.path.join(mount.path, setup["target"])], setup, mount,
                               timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        outcome, *entries = done.stdout.decode().splitlines()
        return outcome, entries

    def test_a_cut_after_any_call_of_a_save_leaves_the_old_or_the_new_list_whole(self):
        counts = []
        for name, setup in SAVES.items():
            with self.subTest(name):
                mount = self.mount()
                setup["prepare"](mount.seed)
                mount.start()
                command, where = setup["save"]
                args = [command, os.path.join(mount.path, where), self.new_list]
                done = self.run_driver(args, setup, mount, input=b"\n", timeout=60)
                self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
                cuts = mount.cuts()
                # The state the save left once it had returned, in each model.
                saved = {"strict": repr(cuts[-1][2]), "written-back": repr(cuts[-1][3])}
                states = {}
                for index, (call, path, strict, written_back) in enumerate(cuts):
                    for model, view in (("strict", strict), ("written-back", written_back)):
                        states.setdefault((model, repr(view)), (index, f"{call} {path}", view))
                for (model, shown), (index, call, view) in states.items():
                    with self.subTest(name, model=model, cut_after=f"{index}: {call}"):
                        mount.lay_out(view)
                        found = named(self.next_start_reads(setup, mount), setup["old"], ("whole", NEW))
                        if shown == saved[model]:
                            self.assertEqual(found, "new", "the save had returned")
                        else:
                            self.assertIn(found, ("old", "new"))
                        self.check_kept(setup, mount)
                counts.append(f"{name}: {len(cuts) - 1} calls, {len(states)} states")
        print("\n".join(counts), file=sys.stderr)

    def test_two_closes_at_once_keep_both_lists(self):
        """Two players whose starts read the same cur.lst close at the same moment:
        the second to save keeps the first's list as cur.lst.bak."""
        lists = {}
        for side in ("a", "b"):
            lists[side] = os.path.join(self.tools, side + ".txt")
            with open(lists[side], "w") as f:
                f.write("".join(entry + "\n" for entry in listed(side, 40)))
        expected = {lst(listed("a", 40)), lst(listed("b", 40))}
        starts = {"replaced": lambda folder: write_seed_file(folder + "/cur.lst", lst(OLD)),
                  "rewritten in place": lambda folder: (
                      write_seed_file(folder + "/cur.lst", lst(OLD)),
                      os.link(folder + "/cur.lst", folder + "/other.lst")),
                  "no cur.lst yet": lambda folder: None}
        for name, prepare in starts.items():
            for round_ in range(30):
                with self.subTest(name, round=round_):
                    folder = tempfile.mkdtemp(prefix="orvane-closes-")
                    self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
                    prepare(folder)
                    closes = [subprocess.Popen([self.driver, "close", folder, lists[side]],
                                               stdin=subprocess.PIPE, stdout=subprocess.PIPE)
                              for side in lists]
                    for close in closes:
                        self.assertEqual(close.stdout.readline(), b"read\n")
                    for close in closes:  # both go on at once
                        close.stdin.write(b"\n")
                        close.stdin.flush()
                    for close in closes:
                        close.stdin.close()
                        self.assertEqual(close.wait(timeout=60), 0, "a close failed")
                        close.stdout.close()
                    kept = set()
                    for kept_as in ("cur.lst", "cur.lst.bak"):
                        if os.path.exists(os.path.join(folder, kept_as)):
                            with open(os.path.join(folder, kept_as), "rb") as f:
                                kept.add(f.read())
                    self.assertTrue(kept == expected, "a list was lost")
                    if os.path.exists(folder + "/other.lst"):
                        self.assertEqual(os.stat(folder + "/other.lst").st_ino,
                                         os.stat(folder + "/cur.lst").st_ino)

    def check_kept(self, setup, mount):
        target = os.path.join(mount.path, setup["target"])
        if setup.get("linked"):
            linked = os.path.join(mount.path, setup["linked"])
            self.assertEqual(os.stat(linked).st_ino, os.stat(target).st_ino)
        if setup.get("unread"):
            kept = []
            for name in (target, target + ".bak"):
                if os.path.exists(name):
                    with open(name, "rb") as f:
                        kept.append(f.read())
            self.assertIn(setup["unread"], kept, "the unread file was lost")


class CutPlayer(Player):
    """The real player, run as nobody from a folder of root's, with its data
    folder under the cutting mount."""

    def __init__(self, folder, home, data_home):
        self.folder = folder
        self.binary = os.path.join(folder, "orvane")
        if not os.path.exists(self.binary):
            copy_player(BINARY, folder)
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=data_home)
        for name in ("XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH"):
            env.pop(name, None)  # root's sound server is not nobody's
        self.log = open(os.path.join(folder, "player.log"), "ab")
        self.process = subprocess.Popen(AS_NOBODY + [self.binary], cwd="/", stdout=self.log,
                                        stderr=subprocess.STDOUT, env=env)
        self.window = None

    def wait_window(self, name, timeout=15.0):
        try:
            return super().wait_window(name, timeout)
        except AssertionError as error:
            raise AssertionError(f"{error}; the player's threads: {self.threads()}") from None

    def threads(self):
        """What each thread of the player waits in, as the kernel says."""
        tasks = f"/proc/{self.process.pid}/task"
        described = []
        for task in os.listdir(tasks):
            with open(f"{tasks}/{task}/comm") as comm, open(f"{tasks}/{task}/wchan") as wchan:
                described.append(f"{comm.read().strip()} in {wchan.read() or 'running'}")
        return ", ".join(described)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        self.log.close()


class PowerCutPlayerTest(PlayerTest):
    """The real player's close on the cutting file system, where the saves make
    the data folder's parents anew; the next start after a cut is the driver's
    read for every state, and the real player for the states that matter."""

    def setUp(self):
        super().setUp()
        self.mount = CuttingMount()
        self.addCleanup(self.mount.close)
        self.folder = tempfile.mkdtemp(prefix="orvane-cut-player-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        os.chmod(self.folder, 0o755)
        self.home = tempfile.mkdtemp(prefix="orvane-nobody-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        os.chown(self.home, NOBODY, NOBODY)
        self.driver = private_copy(DRIVER, self.folder)
        self.data_home = os.path.join(self.mount.path, "n/.local/share")

    def start_player(self):
        player = CutPlayer(self.folder, self.home, self.data_home)
        self.players.append(player)
        return player

    def read_as_next_start(self, path):
        env = dict(os.environ, XDG_DATA_HOME=self.data_home)
        done = subprocess.run(AS_NOBODY + [self.driver, "read", path], env=env,
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        outcome, *entries = done.stdout.decode().splitlines()
        return outcome, entries

    @staticmethod
    def wait_settled(window):
        seen = []
        wait_for(lambda: seen.append(Pixels(geometry(window)).data) or
                 (len(seen) > 1 and seen[-1] == seen[-2]), timeout=30, interval=0.2,
                 what="the window's picture settled")

    @staticmethod
    def first_line(player):
        left, top, width, _ = ZONES["list"]
        return player.pixels(left + 4, top + 2, width - 24, 13)

    def distinct_states(self, cuts):
        """Each state a cut leaves, once: {(model, state): (call index, view)},
        and the states the save left once it had returned."""
        states = {}
        for index, (_, _, strict, written_back) in enumerate(cuts):
            for model, view in (("strict", strict), ("written-back", written_back)):
                states.setdefault((model, repr(view)), (index, view))
        print(f"{self.id()}: {len(cuts) - 1} calls, {len(states)} states", file=sys.stderr)
        return states, {("strict", repr(cuts[-1][2])), ("written-back", repr(cuts[-1][3]))}

    def test_a_cut_during_a_rewrite_in_place_into_a_new_data_folder(self):
        """cur.lst is nobody's in a folder of root's, so the close rewrites it in
        place, with its journal in nobody's data folder, which it makes first."""
        seed_folder(self.mount.seed + "/f")
        write_seed_file(self.mount.seed + "/f/cur.lst", lst(OLD), owner=NOBODY)
        seed_folder(self.mount.seed + "/n", owner=NOBODY)
        self.mount.start()
        target = os.path.join(self.mount.path, "f/cur.lst")
        os.symlink(target, os.path.join(self.folder, "cur.lst"))  # nobody may write it, not here

        player = self.start_player()
        player.wait_main()
        player.click("plsh")
        wait_for(lambda: player.height() == 567, timeout=30, what="the playlist panel open")
        player.click_at(*player.list_line(0))
        selected = self.first_line(player)
        player.click("delbut")
        wait_for(lambda: self.first_line(player) != selected, what="the first entry deleted")
        player.process.send_signal(signal.SIGTERM)
        self.assertEqual(player.wait_exit(), 0)
        new = ("whole", OLD[1:])
        cuts = self.mount.cuts()
        states, saved = self.distinct_states(cuts)

        torn = []
        for key, (index, view) in states.items():
            with self.subTest(model=key[0], cut_after=f"{index}: {cuts[index][0]} {cuts[index][1]}"):
                self.mount.lay_out(view)
                found = named(self.read_as_next_start(target), ("whole", OLD), new)
                self.assertIn(found, ["new"] if key in saved else ["old", "new"])
                content = view["/f/cur.lst"][4]
                if content not in (lst(OLD), lst(OLD[1:])):
                    torn.append(key)
        self.assertTrue(torn, "no cut fell inside the rewrite")
        # The real player's next start, where the rewrite was torn and where it had returned.
        for key in torn[:2] + sorted(saved):
            with self.subTest("the player's next start", model=key[0]):
                self.mount.lay_out(states[key][1])
                player = self.start_player()
                player.wait_main()
                self.assertEqual(player.close(), 0)
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), lst(OLD[1:]))
                self.assertEqual(os.listdir(os.path.join(self.data_home, "orvane")), [])

    def test_a_cut_during_the_first_close_into_a_new_data_folder(self):
        """No cur.lst anywhere yet: the close makes the data folder and its
        parents, and saves the (empty) list there."""
        seed_folder(self.mount.seed + "/n", owner=NOBODY)
        self.mount.start()
        player = self.start_player()
        player.wait_window("Error", timeout=60)
        player.answer_box()  # "Error reading playlist": there is none yet
        player.wait_main()
        self.assertEqual(player.close(), 0)
        cuts = self.mount.cuts()
        states, saved = self.distinct_states(cuts)
        target = os.path.join(self.data_home, "orvane/cur.lst")
        for key, (index, view) in states.items():
            with self.subTest(model=key[0], cut_after=f"{index}: {cuts[index][0]} {cuts[index][1]}"):
                self.mount.lay_out(view)
                found = named(self.read_as_next_start(target), ("missing", []), ("whole", []))
                self.assertIn(found, ["new"] if key in saved else ["old", "new"])
        for key in sorted(saved):
            with self.subTest("the player's next start", model=key[0]):
                self.mount.lay_out(states[key][1])
                player = self.start_player()
                player.wait_main()
                self.assertNotIn("Error", [window_name(w) for w in player.windows()])
                self.assertEqual(player.close(), 0)

    def test_a_cut_during_save_playlist_through_the_dialog(self):
        seed_folder(self.mount.seed + "/f")
        self.mount.start()
        target = os.path.join(self.mount.path, "f/mine.lst")
        player = self.start(cur_lst=lst(OLD))
        player.wait_main()
        player.click("plsh")
        wait_for(lambda: player.height() == 567, timeout=30, what="the playlist panel open")
        player.click("savebut")
        dialog = player.wait_window("Сохранение файла программы")
        # A dialog just mapped may not take keys yet: wait for its focus and its
        # settled picture. The keys go to whatever has the focus, as a person's
        # do: the line's completion list takes it now and then while typing.
        wait_for(lambda: run("xdotool", "getwindowfocus", check=False).strip() == str(dialog),
                 timeout=30, what="the dialog focused")
        self.wait_settled(dialog)
        run("xdotool", "type", "--delay", "20", target)
        self.wait_settled(dialog)
        # A Return that the completion list took closes that list alone; the
        # dialog, still open once its picture settles, takes the next one.
        for _ in range(3):
            run("xdotool", "key", "Return")
            run("xdotool", "keyup", "Return", check=False)
            try:
                wait_for(lambda: dialog not in player.windows(), timeout=10,
                         what="the dialog closed")
                break
            except AssertionError:
                if dialog in player.windows():
                    self.wait_settled(dialog)
        try:
            wait_for(lambda: dialog not in player.windows(), timeout=30, what="the dialog closed")
        except AssertionError:
            screenshot("power-cut-save-dialog")  # what the dialog made of the keys
            raise
        wait_for(lambda: os.path.exists(target), what="the list saved")
        self.assertEqual(player.close(), 0)
        cuts = self.mount.cuts()
        states, saved = self.distinct_states(cuts)
        for key, (index, view) in states.items():
            with self.subTest(model=key[0], cut_after=f"{index}: {cuts[index][0]} {cuts[index][1]}"):
                self.mount.lay_out(view)
                found = named(self.read_as_next_start(target), ("missing", []), ("whole", OLD))
                self.assertIn(found, ["new"] if key in saved else ["old", "new"])


if __name__ == "__main__":
    unittest.main()
