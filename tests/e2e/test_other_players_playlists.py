"""Playlists in the forms other players write them, loaded through the Load
Playlist dialog and given on the command line (`orvane FILE`): each gives
exactly the files it names, in its order, and leaves out what names no file
of this machine. The fixtures are written here from the formats' public
descriptions: an M3U, a PLS and an XSPF as a Linux player exports names with
blanks, '#' and Cyrillic (file URIs, percent-encoded), an XSPF with a media
framework's extension elements and namespace, and an M3U and a PLS of a
Windows player (CR LF, relative paths with backslashes, drives and shares)."""

import os
import shutil
import tempfile
import unittest
import urllib.parse

import signal
import time

from harness import PlayerTest, ask_for_full_leak_stacks, make_wav, run, screenshot, wait_for
from stalling_mount import StallingMount

NAMES = ["a song.wav", "#1 hit.wav", "Песня номер два.wav", "odd/with space.wav"]


def uri(path):
    return "file://" + urllib.parse.quote(path)


def linux_m3u(paths):
    lines = ["#EXTM3U"]
    for i, path in enumerate(paths):
        lines += [f"#EXTINF:{i + 1},Artist - {os.path.basename(path)}", uri(path)]
    return ("\n".join(lines) + "\n").encode()


def linux_pls(paths):
    lines = ["[playlist]", f"NumberOfEntries={len(paths)}"]
    for i, path in enumerate(paths, 1):
        lines += [f"File{i}={uri(path)}", f"Title{i}={os.path.basename(path)}", f"Length{i}=-1"]
    return ("\n".join(lines) + "\nVersion=2\n").encode()


def xml_escaped(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def linux_xspf(paths):
    tracks = "".join(f"    <track>\n      <location>{xml_escaped(uri(p))}</location>\n"
                     f"      <title>{xml_escaped(os.path.basename(p))}</title>\n    </track>\n"
                     for p in paths)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<playlist version="1" '
            'xmlns="http://xspf.org/ns/0/">\n  <title>Mix</title>\n  <trackList>\n'
            f"{tracks}  </trackList>\n</playlist>\n").encode()


def framework_xspf(paths):
    ns = "http://www.example.org/framework/playlist/ns/0/"
    tracks = "".join(
        f"\t\t<track>\n\t\t\t<location>{xml_escaped(uri(p))}</location>\n"
        f"\t\t\t<duration>1000</duration>\n"
        f'\t\t\t<extension application="{ns}">\n\t\t\t\t<fw:id>{i}</fw:id>\n'
        f"\t\t\t\t<fw:option>start-time=0</fw:option>\n\t\t\t</extension>\n\t\t</track>\n"
        for i, p in enumerate(paths))
    items = "".join(f'\t\t<fw:item tid="{i}"/>\n' for i in range(len(paths)))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<playlist xmlns="http://xspf.org/ns/0/" '
            f'xmlns:fw="{ns}" version="1">\n\t<title>Playlist</title>\n\t<trackList>\n{tracks}'
            f'\t</trackList>\n\t<extension application="{ns}">\n{items}\t</extension>\n'
            "</playlist>\n").encode()


def windows_m3u(relative):
    lines = ["#EXTM3U"]
    for name in relative:
        lines += ["#EXTINF:1," + name.replace("\\", " "), name]
    lines += ["C:\\Users\\listener\\Music\\gone.wav", "\\\\server\\share\\music\\gone.wav"]
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def windows_pls(relative):
    lines = ["[playlist]"]
    for i, name in enumerate(relative, 1):
        lines += [f"File{i} = {name}", f"Title{i} = {name}"]
    lines += [f"File{len(relative) + 1}=D:\\gone.wav", f"NumberOfEntries={len(relative) + 1}"]
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


class OtherPlayersPlaylistsTest(PlayerTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        ask_for_full_leak_stacks()  # these players play
        cls.folder = tempfile.mkdtemp(prefix="orvane-other-players-")
        os.makedirs(os.path.join(cls.folder, "music/odd"))
        os.makedirs(os.path.join(cls.folder, "lists"))
        tone = make_wav(os.path.join(cls.folder, "tone.wav"), 30)
        cls.paths = [os.path.join(cls.folder, "music", name) for name in NAMES]
        for path in cls.paths:
            shutil.copy(tone, path)
        relative = ["..\\music\\" + name.replace("/", "\\") for name in NAMES]
        cls.playlists = {
            "linux.m3u": linux_m3u(cls.paths),
            "linux.pls": linux_pls(cls.paths),
            "linux.xspf": linux_xspf(cls.paths),
            "framework.xspf": framework_xspf(cls.paths),
            "windows.m3u": windows_m3u(relative),
            "windows.pls": windows_pls(relative),
        }
        for name, data in cls.playlists.items():
            with open(cls.list_path(name), "wb") as f:
                f.write(data)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)
        super().tearDownClass()

    @classmethod
    def list_path(cls, name):
        return os.path.join(cls.folder, "lists", name)

    def entries_at_close(self, player):
        self.assertEqual(player.close(), 0, player.output())
        return player.read_cur_lst().decode().split("\r\n")[:-1]

    def test_each_given_on_the_command_line_adds_exactly_its_files(self):
        for name in self.playlists:
            with self.subTest(name):
                player = self.start(cur_lst=b"", args=["--new-instance", self.list_path(name)])
                player.wait_main()
                wait_for(player.playing, timeout=30, what="the first entry playing")
                self.assertEqual(self.entries_at_close(player), self.paths)
                if name.startswith("windows"):
                    self.assertIn("a Windows drive", player.output())

    def test_each_loaded_through_the_dialog_replaces_the_list_with_exactly_its_files(self):
        for name in self.playlists:
            with self.subTest(name):
                player = self.start(cur_lst=b"/old/entry.wav\r\n")
                player.wait_main()
                player.click("plsh")
                player.click("loadbut")
                dialog = player.wait_window("Открытие файла плейлиста")
                self.type_file_name(player, dialog, self.list_path(name))
                wait_for(lambda: dialog not in player.windows(), what="the dialog closed")
                screenshot("other_players_after_load_" + name)
                self.assertEqual(self.entries_at_close(player), self.paths)

    def type_file_name(self, player, dialog, path):
        """Types the name into the dialog's file name field, which has the focus."""
        run("xdotool", "windowfocus", "--sync", str(dialog), check=False)
        wait_for(lambda: run("xdotool", "getwindowfocus", check=False).strip() == str(dialog),
                 what="the dialog focused")
        run("xdotool", "type", "--delay", "5", path)
        time.sleep(0.5)  # the name field's completion settles
        run("xdotool", "key", "Return")
        run("xdotool", "keyup", "Return", check=False)


class HeldReadTest(PlayerTest):
    """A playlist given on the command line whose reads do not come back (its
    mount has stopped answering): the window goes on answering, and SIGTERM
    closes the window within a lock's wait, keeping the list it had."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.mount = StallingMount()

    @classmethod
    def tearDownClass(cls):
        cls.mount.close()
        super().tearDownClass()

    def tearDown(self):
        self.mount.answer()  # a stalled call holds its thread until then
        super().tearDown()

    def test_the_window_answers_and_sigterm_closes_during_the_read(self):
        held = os.path.join(self.mount.path, "held.m3u")
        with open(os.path.join(self.mount.backing, "held.m3u"), "wb") as f:
            f.write(b"#EXTM3U\n/m/never.wav\n")
        self.mount.stall("read held.m3u")
        player = self.start(cur_lst=b"/old/kept.wav\r\n", args=["--new-instance", held])
        player.wait_main()
        player.click("plsh")
        wait_for(lambda: player.height() == 567, what="the panel open during the read")
        # The close replaces cur.lst (a new file) and takes the window down while
        # the read still hangs; the process itself ends once the mount answers.
        before = os.stat(player.cur_lst_path).st_ino
        player.process.send_signal(signal.SIGTERM)
        wait_for(lambda: os.stat(player.cur_lst_path).st_ino != before and not player.windows(),
                 timeout=10, what="the close served during the read")
        self.mount.answer()
        self.assertEqual(player.wait_exit(timeout=20), 0, player.output())
        self.assertEqual(player.read_cur_lst(), b"/old/kept.wav\r\n")

if __name__ == "__main__":
    unittest.main()
