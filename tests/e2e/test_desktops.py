"""The main window's rows on each window system it meets: X11 bare, under
openbox and xfwm4, and Wayland (weston, run on an X server of the test's own
through its X11 back end, so that xdotool drives its pointer, and sway,
which tiles what does not float, likewise). ORVANE_DESK names the desk ("",
"openbox", "xfwm4", "weston" or "sway"); each run starts its own
X server and desk. A Wayland window cannot be asked where it is, so every
window here is found the same way on every desk: by what changed on the
screen. A window's kin (which window a box belongs to, a window's title and
app id) is read from the X server on X11 and from the player's own protocol
log (WAYLAND_DEBUG) on Wayland."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import (PLAY_PATIENCE, ARTIFACTS, INSTRUCTION_WINDOW, INSTRUCTION_ZONES, MAIN_TITLE,
                     PlayerTest, Player, PrivateXServer, WindowManager, Xfwm4, ZONES,
                     ask_for_full_leak_stacks, geometry, is_main_title, make_wav, media_folder,
                     menu_rows, middle, run, screenshot, wait_for, window_name)

DESK = os.environ.get("ORVANE_DESK", "")
APP_ID = os.environ.get("ORVANE_APP_ID", "")  # the desktop entry's name, which Qt gives as app id
WAYLAND = DESK in ("weston", "sway")
SCREEN = (1200, 760)  # the part of the screen that is looked at (weston's output)
PARK = (SCREEN[0] - 1, SCREEN[1] - 1)  # where the pointer rests between pictures
PARK_BOX = 40  # the corner around it that no comparison looks at (a drawn pointer)
MAIN = (340, 142)
EXPANDED = (340, 567)
INSTRUCTION = INSTRUCTION_WINDOW[2:]
INSTRUCTION_CLOSE = middle(INSTRUCTION_ZONES["closebut"])
STATUS = ZONES["status"]
PICTURE = (176, 144)  # the test video's size
ADD_TITLE = "Добавить файлы в плейлист"
ADD_ITEM = 1  # in the head menu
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

    def without(self, region):
        """The same picture with a region (left, top, width, height) blacked out."""
        left, top, width, height = region
        copy = Screen.__new__(Screen)
        copy.rows = list(self.rows)
        for y in range(max(top, 0), min(top + height, SCREEN[1])):
            row = bytearray(copy.rows[y])
            start, end = max(left, 0) * 3, min(left + width, SCREEN[0]) * 3
            row[start:end] = bytes(end - start)
            copy.rows[y] = bytes(row)
        return copy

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


def inside(region, outer):
    """Whether a region (left, top, width, height) lies within another."""
    return (region[0] >= outer[0] and region[1] >= outer[1]
            and region[0] + region[2] <= outer[0] + outer[2]
            and region[1] + region[3] <= outer[1] + outer[3])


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


def protocol_toplevels(log):
    """The xdg toplevels a player's WAYLAND_DEBUG log shows it making, in
    order: each a dict of its title, app id, parent (another such dict) and
    whether it is gone. The log names an object interface@id (libwayland 1.21,
    Debian 12) or interface#id (1.23, Debian 13)."""
    made, by_id = [], {}
    for line in log.splitlines():
        if "->" not in line:
            continue
        new = re.search(r"get_toplevel\(new id xdg_toplevel[@#](\d+)\)", line)
        if new:
            by_id[new.group(1)] = {"title": None, "app_id": None, "parent": None, "gone": False}
            made.append(by_id[new.group(1)])
            continue
        call = re.search(r"xdg_toplevel[@#](\d+)\.(set_title|set_app_id|set_parent|destroy)\((.*)\)",
                         line)
        if not call or call.group(1) not in by_id:
            continue
        toplevel, what, argument = by_id[call.group(1)], call.group(2), call.group(3)
        if what == "destroy":
            toplevel["gone"] = True
        elif what == "set_parent":
            parent = re.search(r"xdg_toplevel[@#](\d+)", argument)
            toplevel["parent"] = by_id.get(parent.group(1)) if parent else None
        else:
            toplevel[what[4:]] = argument.strip('"')
    return made


def x_transient_for(window):
    """The window an X window is WM_TRANSIENT_FOR, or None."""
    out = run("xprop", "-id", str(window), "WM_TRANSIENT_FOR", check=False)
    found = re.search(r"window id # (0x[0-9a-f]+)", out)
    return int(found.group(1), 16) if found else None


def make_moving_avi(path, seconds):
    """A video of a moving ball of PICTURE's size, with a tone."""
    frames = seconds * 25
    run("gst-launch-1.0", "-q", "videotestsrc", f"num-buffers={frames}", "pattern=ball", "!",
        f"video/x-raw,width={PICTURE[0]},height={PICTURE[1]},framerate=25/1", "!", "jpegenc",
        "!", "avimux", "name=mux", "!", "filesink", f"location={path}", "audiotestsrc",
        f"num-buffers={round(seconds * 44100 / 1024)}", "!", "audioconvert", "!", "mux.")
    return path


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


class Sway:
    """sway on the current X server, as the unprivileged user nobody (it
    refuses to run as root), without XWayland; its clients reach it through
    `env`."""

    CONFIG = (f"xwayland disable\noutput * resolution {SCREEN[0]}x{SCREEN[1]} position 0 0\n"
              "focus_follows_mouse no\n")

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="orvane-sway-")
        os.chmod(self.folder, 0o755)
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        shutil.chown(runtime, "nobody")
        config = os.path.join(self.folder, "config")
        with open(config, "w") as f:
            f.write(self.CONFIG)
        os.chmod(config, 0o644)
        self.log = open(os.path.join(self.folder, "sway.log"), "wb")
        self.process = subprocess.Popen(
            ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "sway", "-c",
             config], env=dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=self.folder,
                               WLR_BACKENDS="x11", WLR_RENDERER="pixman"),
            stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)

        def socket():
            if self.process.poll() is not None:
                raise AssertionError("sway ended at start")
            return next((n for n in os.listdir(runtime)
                         if n.startswith("wayland-") and not n.endswith(".lock")), None)
        self.env = {"WAYLAND_DISPLAY": wait_for(socket, timeout=20, what="sway's socket"),
                    "XDG_RUNTIME_DIR": runtime, "DISPLAY": ""}
        time.sleep(1)  # its output's first picture

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def start_desk(kind):
    if kind == "sway":
        return Sway()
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
        cls.video = make_moving_avi(os.path.join(cls.media, "ball.avi"), 8)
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

    def tearDown(self):
        # What the players said, for a failure on a desk that shows no terminal.
        for i, player in enumerate(self.players):
            with open(os.path.join(ARTIFACTS, f"desk-{DESK or 'bare'}-{self._testMethodName[:40]}"
                                   f"-{i}.log"), "w") as f:
                f.write(player.output()[-200000:])
        super().tearDown()

    def start_logged(self, cur_lst):
        """A player whose window protocol is logged where this desk has one
        (Wayland); found on the screen, collapsed."""
        env = {"WAYLAND_DEBUG": "1"} if WAYLAND else {}
        player = self.start_seen(cur_lst=cur_lst, env=env)
        self.find_main(player)
        return player

    def assert_belongs_to_main(self, player, title):
        """The player's window of that title is a transient child of the main window."""
        if WAYLAND:
            # The title, the app id and the parent come in requests of their
            # own, one after the other: the checks wait for all three.
            def made():
                return [t for t in protocol_toplevels(player.output())
                        if t["title"] == title and t["app_id"] is not None and t["parent"]]
            toplevel = wait_for(made, timeout=10,
                                what=f"a toplevel titled {title!r} with its app id and parent")[-1]
            parent = toplevel["parent"]
            self.assertTrue(parent and is_main_title(parent["title"] or ""),
                            f"{title!r} has no set_parent to the main window: {toplevel}")
            self.assertEqual(toplevel["app_id"], APP_ID)
            return
        window = player.wait_window(title)
        main = player.wait_window(is_main_title)
        self.assertEqual(x_transient_for(window), main, f"{title!r} is WM_TRANSIENT_FOR")

    def box_shown(self, player):
        """Whether an error box of the player's is up."""
        if WAYLAND:
            return any(t["title"] == "Error" and not t["gone"]
                       for t in protocol_toplevels(player.output()))
        return any(window_name(w) == "Error" for w in player.windows())

    def answer_error_box(self, player, answered=0):
        """Presses Return, which the box takes as it has the focus."""
        run("xdotool", "key", "Return")
        run("xdotool", "keyup", "Return", check=False)
        self.wait_closed(player, "Error", answered + 1)

    def wait_closed(self, player, title, count=1):
        """Waits until `count` windows of the player's of that title have gone."""
        if WAYLAND:
            gone = lambda: sum(t["gone"] for t in protocol_toplevels(player.output())
                               if t["title"] == title) >= count
        else:
            gone = lambda: not [w for w in player.windows() if window_name(w) == title]
        wait_for(gone, timeout=10, what=f"{title!r} to close")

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
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="a running stream after Play")
        wait_for(lambda: status() != stopped, timeout=5, what="the status to read Playing")
        playing = status()
        player.click("pausebut")
        wait_for(lambda: not player.playing(), timeout=5, what="the stream held after Pause")
        wait_for(lambda: status() not in (stopped, playing), timeout=5,
                 what="the status to read Paused")
        time.sleep(0.5)  # so that the next press is no double-click
        player.click("pausebut")
        wait_for(player.playing, timeout=PLAY_PATIENCE, what="the stream running again after Pause")
        wait_for(lambda: status() == playing, timeout=5, what="the status to read Playing")
        player.click("stopbut")
        park()
        wait_for(lambda: status() == stopped, timeout=5, what="the status to read Stopped")
        self.assertFalse(player.playing(), "a stream runs after Stop")

    def drag_grip(self, player, to):
        """Drags the grip so that the window's corner goes to `to`; finds it there."""
        start = player.point("moove")
        end = (start[0] + to[0] - player.place[0], start[1] + to[1] - player.place[1])
        # On Wayland the press hands the move to the compositor, which follows
        # the pointer from when it takes it over.
        player.drag(start, end, settle=0.5 if WAYLAND else 0.0)
        region = self.find_main(player)
        self.assertEqual(region[:2], to, "the window follows the pointer")

    def test_the_window_maps_answers_moves_and_closes_on_this_desk(self):
        env = {"WAYLAND_DEBUG": "1"} if WAYLAND else {}
        player = self.start_seen(cur_lst=self.tone.encode(), env=env)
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
            if not WAYLAND:
                self.assertEqual(region[:2], INSTRUCTION_WINDOW[:2], "on X11 at its own place")
            screenshot(f"desk-{DESK or 'bare'}-instruction")
            self.assert_belongs_to_main(player, "instruction")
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

    def test_a_videos_picture_shows_moving_in_a_window_of_the_player_while_its_entry_is_open(self):
        player = self.start_logged((self.video + "\n" + self.tone).encode())
        main = player.place + MAIN
        park()
        before = Screen()

        def picture():
            # Beyond the main window, which the picture window may cover in part.
            region = Screen().changed(before)
            return region if region and not inside(region, main) else None
        # On a loaded machine the first open of a video, which loads its
        # decoders, may outlast the open's time-out: the open-error box then
        # shows, and a second Play finds the decoders loaded.
        for attempt in range(2):
            player.click("playbut")
            park()
            region = wait_for(lambda: self.box_shown(player) or picture(), timeout=15,
                              interval=0.2, what="the picture window")
            if region is not True:
                break
            self.answer_error_box(player, attempt)
            park()
        self.assertIsNot(region, True, "the video did not open, twice")
        screenshot(f"desk-{DESK or 'bare'}-picture")
        self.assertTrue(all(a >= b for a, b in zip(region[2:], PICTURE)), f"{region} is too small")
        with self.subTest(row="the picture moves"):
            first = Screen().without(main)
            wait_for(lambda: Screen().without(main).changed(first), timeout=5,
                     what="a later picture")
        with self.subTest(row="its title and app id"):
            title = "ball.avi - " + MAIN_TITLE
            if WAYLAND:
                own = [t for t in protocol_toplevels(player.output())
                       if t["title"] == title and t["parent"] is None]
                self.assertGreaterEqual(len(own), 2, "the main window and the picture's")
                self.assertEqual({t["app_id"] for t in own}, {APP_ID})
            else:
                named = [w for w in player.windows() if window_name(w) == title]
                self.assertEqual(len(named), 2, "the main window and the picture's")
                classes = {run("xprop", "-id", str(w), "WM_CLASS") for w in named}
                self.assertEqual(len(classes), 1, f"one class: {classes}")
        with self.subTest(row="it goes with its entry"):
            player.click("nextlab")
            park()
            wait_for(lambda: Screen().without(main).changed(before.without(main)) is None,
                     timeout=10, what="the picture window to go at the next entry")
        player.click("exitbut")
        self.assertEqual(player.wait_exit(), 0)

    def test_a_box_and_the_add_dialog_are_the_main_windows_children(self):
        player = self.start_logged(b"/nowhere/missing.wav")
        with self.subTest(row="the open-error box"):
            park()
            before = Screen()
            player.click("playbut")
            self.assert_belongs_to_main(player, "Error")
            park()
            settled_change(before, what="the box")
            self.answer_error_box(player)
        with self.subTest(row="the Add dialog"):
            # From the head menu: the panel's Add may lie below the screen's
            # edge where the compositor placed the window.
            before, menu = self.open_menu(player, "menu")
            player.click_at(menu[0] + menu[2] // 2, menu_rows(menu)[ADD_ITEM])
            self.assert_belongs_to_main(player, ADD_TITLE)
            park()
            settled_change(before, what="the Add dialog")
            run("xdotool", "key", "Escape")
            self.wait_closed(player, ADD_TITLE)
            # The pointer moves off where the dialog lay: sway 1.10 (Debian 13)
            # otherwise leaves it on the gone dialog's surface (its protocol log
            # shows an enter to nil) and the next click reaches no window.
            park()
        player.click("exitbut")
        self.assertEqual(player.wait_exit(), 0)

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
