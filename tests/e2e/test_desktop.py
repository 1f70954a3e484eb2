"""The player as the desktop reaches it: files given on the command line,
files dragged onto it from another program, its title and icon as task lists
see them, and the open playlist panel kept on screen under xfwm4."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
import urllib.parse

from harness import (ICON_SIZES, MAIN_TITLE, PlayerTest, PrivateXServer, ask_for_full_leak_stacks,
                     Xfwm4, geometry, icon_sizes, make_wav, run, wait_for, window_name)

DRAG_SOURCE = os.environ.get("ORVANE_DRAG_SOURCE", "")


def title(window):
    out = run("xprop", "-id", str(window), "_NET_WM_NAME", check=False)
    found = re.search(r'= "(.*)"$', out.strip())
    return found.group(1) if found else None


def uri(path):
    return "file://" + urllib.parse.quote(path)


class Media:
    """A folder of small files to hand the player:
    tone one.wav (long), album/{2.wav, 1.wav, sub/0.wav, cover.jpg}, listed.lst, notes.txt."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="orvane-desktop-")
        self.tone = make_wav(self.path("tone one.wav"), 30)
        os.makedirs(self.path("album/sub"))
        for name in ("album/2.wav", "album/1.wav", "album/sub/0.wav"):
            shutil.copy(self.tone, self.path(name))
        for name, text in (("album/cover.jpg", b"jpeg"), ("notes.txt", b"text"),
                           ("listed.lst", b"/elsewhere/listed.mp3\r\n")):
            with open(self.path(name), "wb") as f:
                f.write(text)

    def path(self, name):
        return os.path.join(self.folder, name)

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class DesktopTest(PlayerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        ask_for_full_leak_stacks()  # these players play

    def setUp(self):
        super().setUp()
        self.media = Media()
        self.addCleanup(self.media.remove)

    def entries(self, player):
        self.assertEqual(player.close(), 0)
        return player.read_cur_lst().decode().split("\r\n")[:-1]

    def test_files_given_at_start_follow_the_restored_list_and_the_first_plays(self):
        m = self.media
        player = self.start(cur_lst=b"/old/kept.wav\n", args=[
            uri(m.path("tone one.wav")), m.path("album"), "--new-instance", m.path("notes.txt"),
            m.path("gone.wav"), "http://example.org/stream.mp3", m.path("listed.lst")])
        window = player.wait_main()
        wait_for(player.playing, timeout=30, what="the first file given playing")
        wait_for(lambda: title(window) == "tone one.wav - Orvane",
                 what=f"the playing title; it is {title(window)!r}")
        self.assertEqual(title(window), window_name(window))
        self.assertEqual([window_name(w) for w in player.windows()], ["tone one.wav - Orvane"],
                         "no box for the files skipped")
        player.click("stopbut")
        wait_for(lambda: title(window) == MAIN_TITLE, what="the title once stopped")

        self.assertEqual(self.entries(player), [
            "/old/kept.wav", m.path("tone one.wav"), m.path("album/1.wav"),
            m.path("album/2.wav"), m.path("album/sub/0.wav"), "/elsewhere/listed.mp3"])
        skipped = [line for line in player_log(player) if "skipped" in line]
        self.assertEqual(len(skipped), 3, skipped)
        for given in ("notes.txt", "gone.wav", "http://example.org/stream.mp3"):
            self.assertEqual(sum(given in line for line in skipped), 1, given)

    def test_the_icon_of_every_size_is_on_the_first_box_and_on_the_window(self):
        player = self.start()
        box = player.wait_window("Error")
        self.assertEqual(icon_sizes(box), [(s, s) for s in ICON_SIZES])
        player.answer_box()
        window = player.wait_main()
        self.assertEqual(title(window), MAIN_TITLE)
        wait_for(lambda: icon_sizes(window) == [(s, s) for s in ICON_SIZES],
                 what="the main window's icon")

    def drag(self, player, uris, to, refused):
        """Drags the URI list from a program of the test's own to a screen point,
        and waits for the player to tell that it refused the item `refused`."""
        source = subprocess.Popen([DRAG_SOURCE, *uris], stdout=subprocess.PIPE, text=True)
        self.addCleanup(source.wait)
        self.addCleanup(source.kill)
        self.assertEqual(source.stdout.readline().strip(), "ready")
        wait_for(lambda: run("xdotool", "search", "--onlyvisible", "--name", "drag source",
                             check=False).strip(), what="the drag source shown")
        player.drag((40, 40), to, steps=20)
        self.assertEqual(source.stdout.readline().strip(), "copy", "the drop taken as a copy")
        wait_for(lambda: f"skipped {refused}:" in player.output(), what=f"{refused} refused")
        source.kill()

    @unittest.skipUnless(DRAG_SOURCE, "ORVANE_DRAG_SOURCE names the drag source")
    def test_dropped_files_join_the_list_at_the_end_or_before_the_line_and_nothing_plays(self):
        m = self.media
        player = self.start(cur_lst=b"/old/one.wav\n/old/two.wav\n")
        player.wait_main()
        ox, oy = player.origin()
        self.drag(player, [uri(m.path("album")), "http://example.org/x.mp3"], (ox + 150, oy + 60),
                  "http://example.org/x.mp3")
        player.click("plsh")
        wait_for(lambda: player.height() == 567, what="the panel open")
        self.drag(player, [uri(m.path("tone one.wav")), uri(m.path("listed.lst")),
                           uri(m.path("notes.txt"))], player.list_line(1),
                  uri(m.path("notes.txt")))
        self.assertFalse(player.playing(), "a drop starts nothing")
        self.assertEqual([window_name(w) for w in player.windows()], [MAIN_TITLE], "no box")
        self.assertEqual(self.entries(player), [
            "/old/one.wav", m.path("tone one.wav"), "/elsewhere/listed.mp3", "/old/two.wav",
            m.path("album/1.wav"), m.path("album/2.wav"), m.path("album/sub/0.wav")])


def player_log(player):
    return player.output().splitlines()


class OnScreenTest(PlayerTest):
    def setUp(self):
        super().setUp()
        self.screen = PrivateXServer(1920, 1080)
        self.addCleanup(self.screen.stop)
        self.manager = Xfwm4()
        self.addCleanup(self.manager.stop)

    def toggle_panel(self, player, height):
        player.click("plsh")
        wait_for(lambda: player.height() == height, timeout=5, what=f"the height {height}")

    def test_the_open_panel_stays_on_screen_and_the_window_comes_back_unless_moved(self):
        player = self.start(cur_lst=b"")
        window = player.wait_main()
        run("xdotool", "windowmove", str(window), "444", "600")
        wait_for(lambda: player.origin() == (444, 600), what="the window at y 600")
        self.toggle_panel(player, 567)
        wait_for(lambda: geometry(window)[1] + 567 <= 1080,
                 what=f"the open window on screen; it is {geometry(window)}")
        self.assertEqual(geometry(window)[1], 1080 - 567, "moved up no further than needed")
        self.toggle_panel(player, 142)
        wait_for(lambda: player.origin() == (444, 600), what="the window back at y 600")

        self.toggle_panel(player, 567)
        run("xdotool", "windowmove", str(window), "300", "200")
        wait_for(lambda: player.origin() == (300, 200), what="the window moved by the user")
        self.toggle_panel(player, 142)
        self.assertEqual(player.origin(), (300, 200), "a window the user moved stays")


if __name__ == "__main__":
    unittest.main()
