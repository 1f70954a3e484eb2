"""The main window's rows on each window system it meets: X11 bare, under
openbox and xfwm4, and Wayland (weston, run on an X server of the test's own
through its X11 back end, so that xdotool drives its pointer). ORVANE_DESK
names the desk ("", "openbox", "xfwm4" or "weston"); each run starts its own
X server and desk. A Wayland window cannot be asked where it is, so every
window here is found the same way on every desk: by what changed on the
screen."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import (INSTRUCTION_WINDOW, INSTRUCTION_ZONES, PlayerTest, Player, PrivateXServer,
                     WindowManager, Xfwm4, ZONES, ask_for_full_leak_stacks, middle, geometry, is_main_title, make_wav, media_folder,
                     menu_rows, run, screenshot, wait_for)

DESK = os.environ.get("ORVANE_DESK", "")
SCREEN = (1200, 760)  # the part of the screen that is looked at (weston's output)
PARK = (SCREEN[0] - 1, SCREEN[1] - 1)  # where the pointer rests between pictures
PARK_BOX = 40  # the corner around it that no comparison looks at (a drawn pointer)
MAIN = (340, 142)
EXPANDED = (340, 567)
INSTRUCTION = INSTRUCTION_WINDOW[2:]
INSTRUCTION_CLOSE = middle(INSTRUCTION_ZONES["closebut"])
STATUS = ZONES["status"]
INSTRUCTION_ITEM = 0  # in the about menu
WESTON_INI = """[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff204060
locking=false
animation=none
startup-animation=none
"""


class Screen:
    """The looked-at part of the screen, as RGB bytes, row by row."""

    def __init__(self):
        width, height = SCREEN
        data = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+0+0",
                               "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
        if len(data) != width * height * 3:
            raise AssertionError("the screen gave no picture of the expected size")
        self.rows = [data[y * width * 3:(y + 1) * width * 3] for y in range(height)]

    def changed(self, other):
        """(left, top, width, height) of what differs from another picture, or
        None; the corner where the pointer rests is left out."""
        width, height = SCREEN
        box = None
        for y in range(height):
            mine, theirs = self.rows[y], other.rows[y]
            if y >= height - PARK_BOX:
                mine, theirs = mine[:(width - PARK_BOX) * 3], theirs[:(width - PARK_BOX) * 3]
            if mine == theirs:
                continue
            first = next(i for i in range(len(mine)) if mine[i] != theirs[i]) // 3
            last = next(i for i in range(len(mine) - 1, -1, -1) if mine[i] != theirs[i]) // 3
            if box is None:
                box = [first, y, last, y]
            else:
                box = [min(box[0], first), box[1], max(box[2], last), y]
        return None if box is None else (box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1)


def park():
    run("xdotool", "mousemove", *map(str, PARK))
    time.sleep(0.1)


def fits(seen, size):
    """Whether a changed region is a window of this size: an edge drawn in the
    colour beneath it (a black border on the bare X screen) shows no change."""
    return all(expected - 2 <= got <= expected for got, expected in zip(seen, size))


def settled_change(since, size=None, what="the window"):
    """The region that differs from `since` once two pictures in a row agree
    (a window maps before it paints), of the given size if one is given."""
    seen = []

    def settled():
        seen.append(Screen())
        if len(seen) < 2 or seen[-1].rows != seen[-2].rows:
            return None
        region = seen[-1].changed(since)
        return region if region and (size is None or fits(region[2:], size)) else None
    try:
        return wait_for(settled, timeout=15, interval=0.15, what=what)
    except AssertionError:
        region = seen[-1].changed(since) if seen else None
        raise AssertionError(f"{what}: the screen changed at {region}, not {size}") from None


class Weston:
    """weston on the current X server, in a runtime folder of its own; its
    clients reach it through `env`."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="orvane-weston-")
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        config = os.path.join(self.folder, "weston.ini")
        with open(config, "w") as f:
            f.write(WESTON_INI)
        socket = "orvane-test"
        self.log = open(os.path.join(self.folder, "weston.log"), "wb")
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", f"--width={SCREEN[0]}",
             f"--height={SCREEN[1]}", f"--socket={socket}", f"--config={config}"],
            env=dict(os.environ, XDG_RUNTIME_DIR=runtime), stdout=self.log,
            stderr=subprocess.STDOUT, start_new_session=True)
        wait_for(lambda: os.path.exists(os.path.join(runtime, socket)) or self.ended(),
                 what="weston's socket")
        if self.ended():
            raise AssertionError("weston ended at start")
        # A Wayland session without XWayland: the player sees no X display.
        self.env = {"WAYLAND_DISPLAY": socket, "XDG_RUNTIME_DIR": runtime, "DISPLAY": ""}
        time.sleep(1)  # its shell paints the background after the socket is there

    def ended(self):
        return self.process.poll() is not None

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def start_desk(kind):
    if kind == "weston":
        return Weston()
    if kind == "xfwm4":
        return Xfwm4()
    if kind == "openbox":
        return WindowManager("openbox")
    return None


class SeenPlayer(Player):
    """A player whose main window is found on the screen, not asked for."""

    place = (0, 0)

    def origin(self):
        return self.place


class DesktopTest(PlayerTest):
    @classmethod
    def setUpClass(cls):
        cls.media = media_folder(cls)
        cls.tone = make_wav(os.path.join(cls.media, "tone.wav"), 30)
        ask_for_full_leak_stacks()  # the suppressions name frames deep in Qt's Wayland client
        cls.x_server = PrivateXServer(1280, 1024)
        cls.desk = start_desk(DESK)
        park()
        cls.desktop = Screen()

    @classmethod
    def tearDownClass(cls):
        if cls.desk:
            cls.desk.stop()
        cls.x_server.stop()

    def start_seen(self, **kwargs):
        env = dict(getattr(self.desk, "env", {}), **kwargs.pop("env", {}))
        player = SeenPlayer(env=env, **kwargs)
        self.players.append(player)
        return player

    def find_main(self, player, size=MAIN):
        park()
        region = settled_change(self.desktop, size, f"the main window of {size}")
        player.place = region[:2]
        return region

    def open_menu(self, player, zone):
        """Clicks a menu zone; returns the menu's region once it is drawn."""
        park()
        before = Screen()
        player.click(zone)
        park()
        return before, settled_change(before, what=f"the {zone} menu")

    def close_menu(self, before):
        run("xdotool", "key", "Escape")
        park()
        wait_for(lambda: Screen().changed(before) is None, timeout=5, what="the menu to close")

    def check_menus(self, player):
        """Options and About open beside their words, two pixels below the top."""
        for zone in ("optionsmnu", "abomnu"):
            before, region = self.open_menu(player, zone)
            self.close_menu(before)
            x, y = player.place
            self.assertEqual(region[:2], (x + ZONES[zone][0], y + 2), f"the {zone} menu's place")

    def check_transport(self, player):
        """Play, Pause and Stop answer: the status reads otherwise each time and
        the sound server's stream runs, holds, runs again and goes. (Stop does
        nothing while paused: Pause resumes first.)"""
        status = lambda: player.pixels(*STATUS)
        park()
        stopped = status()
        player.click("playbut")
        wait_for(player.playing, timeout=10, what="a running stream after Play")
        wait_for(lambda: status() != stopped, timeout=5, what="the status to read Playing")
        playing = status()
        player.click("pausebut")
        wait_for(lambda: not player.playing(), timeout=5, what="the stream held after Pause")
        wait_for(lambda: status() not in (stopped, playing), timeout=5,
                 what="the status to read Paused")
        time.sleep(0.5)  # so that the next press is no double-click
        player.click("pausebut")
        wait_for(player.playing, timeout=5, what="the stream running again after Pause")
        wait_for(lambda: status() == playing, timeout=5, what="the status to read Playing")
        player.click("stopbut")
        park()
        wait_for(lambda: status() == stopped, timeout=5, what="the status to read Stopped")
        self.assertFalse(player.playing(), "a stream runs after Stop")

    def drag_grip(self, player, to):
        """Drags the grip so that the window's corner goes to `to`; finds it there."""
        start = player.point("moove")
        end = (start[0] + to[0] - player.place[0], start[1] + to[1] - player.place[1])
        player.drag(start, end)
        region = self.find_main(player)
        self.assertEqual(region[:2], to, "the window follows the pointer")

    def test_the_window_maps_answers_moves_and_closes_on_this_desk(self):
        player = self.start_seen(cur_lst=self.tone.encode())
        with self.subTest(row="start and map"):
            region = self.find_main(player)
            if not DESK:
                self.assertEqual(region[:2], (444, 5), "with no manager, at its own place")
        screenshot(f"desk-{DESK or 'bare'}-mapped")
        with self.subTest(row="Play, Pause, Stop"):
            self.check_transport(player)
        with self.subTest(row="Options and About menus"):
            self.check_menus(player)
        with self.subTest(row="a drag on the grip, then every zone"):
            self.drag_grip(player, (60, 40))
            self.drag_grip(player, (160, 70))
            self.check_menus(player)
            self.check_transport(player)
        with self.subTest(row="Play List expands"):
            park()
            player.click("plsh")
            self.find_main(player, EXPANDED)
            self.assertEqual(player.place, (160, 70), "expanding moved the window")
        with self.subTest(row="the instruction window"):
            before, menu = self.open_menu(player, "abomnu")
            rows = menu_rows(menu)
            player.click_at(menu[0] + menu[2] // 2, rows[INSTRUCTION_ITEM])
            park()
            region = settled_change(before, INSTRUCTION, "the instruction window")
            if DESK != "weston":
                self.assertEqual(region[:2], INSTRUCTION_WINDOW[:2], "on X11 at its own place")
            screenshot(f"desk-{DESK or 'bare'}-instruction")
            player.click_at(region[0] + INSTRUCTION_CLOSE[0], region[1] + INSTRUCTION_CLOSE[1])
            park()
            # Gone once what differs lies inside the main window (whose list
            # shows its selection in another colour once it is active again).
            closed = lambda: Screen().changed(before)
            inside = lambda r: r is None or (
                r[0] >= player.place[0] and r[1] >= player.place[1]
                and r[0] + r[2] <= player.place[0] + EXPANDED[0]
                and r[1] + r[3] <= player.place[1] + EXPANDED[1])
            try:
                wait_for(lambda: inside(closed()), timeout=5, what="the instruction window")
            except AssertionError:
                screenshot(f"desk-{DESK or 'bare'}-instruction-close")
                self.fail(f"the instruction window did not close: the screen differs at "
                          f"{closed()}")
        with self.subTest(row="Close writes cur.lst"):
            player.click("exitbut")
            self.assertEqual(player.wait_exit(), 0)
            self.assertEqual(player.read_cur_lst(), self.tone.encode() + b"\r\n")

    @unittest.skipUnless(DESK == "weston", "a Wayland session")
    def test_with_an_x_server_beside_wayland_it_runs_on_x_unless_the_user_asks_for_wayland(self):
        """The test's X server stands for XWayland here: weston's clients see
        both WAYLAND_DISPLAY and DISPLAY."""
        x_display = {"DISPLAY": os.environ["DISPLAY"]}
        for asked, on_wayland in (("", False), ("wayland", True)):
            with self.subTest(QT_QPA_PLATFORM=asked):
                env = dict(x_display, QT_QPA_PLATFORM=asked) if asked else x_display
                player = self.start_seen(cur_lst=b"", env=env)
                if on_wayland:
                    self.find_main(player)
                    self.assertEqual(player.windows(), [], "a window of it on the X server")
                else:
                    window = player.wait_window(is_main_title)
                    wait_for(lambda: window in player.windows(), what="its X window mapped")
                    player.place = geometry(window)[:2]
                    self.assertEqual(player.place, (444, 5), "at its own place on X")
                player.click("exitbut")
                self.assertEqual(player.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
