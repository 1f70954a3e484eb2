"""The main window in the X server: its place and heights, the grip, the three
menus, the repeat indicator, the instruction window and the ways out; also
after the window system moved it, and with Qt's own options on the command
line. Run bare and under openbox (ORVANE_WM, see harness)."""

import os
import time
import unittest

from harness import (INSTRUCTION_WINDOW, INSTRUCTION_ZONES, MAIN_TITLE, PlayerTest, Pixels,
                     ZONES, geometry, home, middle, run, screenshot, visible_windows, wait_for)

NAVY = (0, 0, 128)
LIST_GREEN = (192, 220, 192)
BLACK, WHITE = bytes(3), b"\xff" * 3
REPEAT_INDICATOR = ZONES["repeatim"]

# Menu zone, left offset from the window, number of items shown.
MENUS = [("menu", 3, 7), ("optionsmnu", 114, 9), ("abomnu", 194, 2)]
REPEAT_ONE_ITEM = 5  # in the options menu
INSTRUCTION_ITEM = 0  # in the about menu
ABOUT_ITEM = 1  # in the about menu
EXIT_ITEM = 6  # in the head menu
INSTRUCTION = INSTRUCTION_WINDOW
INSTRUCTION_CLOSE = tuple(a + b for a, b in zip(INSTRUCTION[:2],
                                                middle(INSTRUCTION_ZONES["closebut"])))
INSTRUCTION_HELP = tuple(a + b for a, b in zip(INSTRUCTION[:2],
                                               middle(INSTRUCTION_ZONES["helpbut"])))


def still(condition, seconds=0.5):
    """True if the condition holds all along a short while (for things that must
    not happen)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not condition():
            return False
        time.sleep(0.05)
    return True


class WindowTest(PlayerTest):
    def start_player(self, cur_lst=b""):
        player = self.start(cur_lst=cur_lst)
        player.wait_main()
        return player

    def wait_origin(self, player, place, what="the window"):
        wait_for(lambda: player.origin() == place, timeout=5,
                 what=f"{what} at {place}; it is at {player.origin()}")

    def wait_height(self, player, height, what=None):
        wait_for(lambda: player.height() == height, timeout=5,
                 what=what or f"the height {height}")

    def test_opens_collapsed_and_the_play_list_zone_expands_and_collapses_it(self):
        player = self.start_player()
        self.assertEqual(geometry(player.window), (*home(), 340, 142))
        screenshot("window-collapsed", player.region(0, 0, 340, 142))

        player.click("plsh")
        self.wait_height(player, 567)
        self.assertEqual(geometry(player.window), (*home(), 340, 567))
        # The list box shows inside the panel, in its own green.
        list_left, list_top, list_width, list_height = ZONES["list"]
        inside = player.pixels(list_left + 10, list_top + 200, 1, 1)
        self.assertEqual(inside.at(0, 0), LIST_GREEN)
        screenshot("window-expanded", player.region(0, 0, 340, 567))

        player.click("plsh")
        self.wait_height(player, 142)
        self.assertEqual(geometry(player.window), (*home(), 340, 142))

    def test_a_press_one_pixel_inside_a_zones_edge_runs_it_and_one_outside_does_not(self):
        player = self.start_player()
        # Outside first, so that nothing has changed when the inside press shows.
        player.click("plsh", dx=-1, dy=0)
        self.assertTrue(still(lambda: player.height() == 142), "x 1 is outside Play List")
        player.click("plsh", dx=0, dy=12)
        self.wait_height(player, 567, "the window expanded by a press at Play List's corner")
        for zone, dx, opened in (("optionsmnu", -1, False), ("optionsmnu", 0, True),
                                 ("moove", 0, False), ("abomnu", 61, True)):
            with self.subTest(zone=zone, dx=dx):
                before = visible_windows()
                player.click(zone, dx=dx)
                if opened:
                    popup = player.new_popup(before)
                    player.dismiss(popup)
                else:
                    self.assertTrue(still(lambda: visible_windows() == before),
                                    "a menu opened outside its zone")

    def test_in_quick_presses_on_a_zone_the_second_press_of_each_double_click_clicks_nothing(self):
        player = self.start_player()
        # Presses 80 ms apart: a double-click is one click; five presses are
        # click, double, click, double, click: three clicks. Both expand the
        # collapsed window, and it stays expanded.
        for presses in (2, 5):
            with self.subTest(presses=presses):
                time.sleep(0.5)  # so that the first press pairs with no earlier one
                player.click("plsh", repeat=presses)
                self.wait_height(player, 567, f"the window expanded by {presses} quick presses "
                                 "(an odd number of clicks among them)")
                self.assertTrue(still(lambda: player.height() == 567),
                                "the window did not stay expanded")
                time.sleep(0.5)
                player.click("plsh")
                self.wait_height(player, 142)

    def test_the_grip_moves_the_window_by_the_pointer_travel_with_the_left_button_only(self):
        player = self.start_player()
        grip = player.point("moove")

        x, y = home()

        player.drag(grip, (grip[0] + 150, grip[1] + 200), button=3)
        self.assertTrue(still(lambda: player.origin() == (x, y)),
                        "a right-button drag moved the window")
        player.click("moove")
        self.assertTrue(still(lambda: player.origin() == (x, y)), "a plain click moved it")

        player.drag(grip, (grip[0] - 200, grip[1] + 300))
        self.wait_origin(player, (x - 200, y + 300))
        # The pointer still holds the grip's same point: a second drag from
        # where the first ended goes on from there.
        player.drag((grip[0] - 200, grip[1] + 300), (grip[0] + 30, grip[1] + 20), steps=4)
        self.wait_origin(player, (x + 30, y + 20))
        self.assertEqual(geometry(player.window)[2:], (340, 142))

        # The menus open where the window now stands.
        popup, _ = player.open_menu("optionsmnu")
        self.assertEqual(geometry(popup)[:2], (x + 30 + 114, y + 20 + 2))
        player.dismiss(popup)

    def test_after_the_window_system_moved_the_window_everything_works_where_it_is(self):
        player = self.start_player()
        # As a window manager's move (or a user's Alt-drag) does: not through the grip.
        run("xdotool", "windowmove", str(player.window), "300", "400")
        self.wait_origin(player, (300, 400))

        # The painted "Orvane" opens the head menu, at its place; Options its own.
        for zone, offset in (("menu", 3), ("optionsmnu", 114)):
            with self.subTest(menu=zone):
                popup, items = player.open_menu(zone)
                self.assertEqual(geometry(popup)[:2], (300 + offset, 402))
                self.assertEqual(len(items), dict((m, n) for m, _, n in MENUS)[zone])
                player.dismiss(popup)

        # Expand and collapse keep the window where it now is.
        player.click("plsh")
        self.wait_height(player, 567)
        self.assertEqual(player.origin(), (300, 400), "expanding moved the window back")
        time.sleep(0.5)  # so that the next press is no double-click
        player.click("plsh")
        self.wait_height(player, 142)
        self.assertEqual(player.origin(), (300, 400))

        # The grip moves it on from there.
        grip = player.point("moove")
        player.drag(grip, (grip[0] + 50, grip[1] + 30))
        self.wait_origin(player, (350, 430))

        # The instruction window opens at its own place whatever the main
        # window's, and its Close zone closes it.
        popup, items = player.open_menu("abomnu")
        player.choose(popup, items[INSTRUCTION_ITEM])
        instruction = player.wait_window("instruction")
        wait_for(lambda: geometry(instruction) == INSTRUCTION, timeout=5,
                 what=f"the instruction window at {INSTRUCTION}; it is at {geometry(instruction)}")
        player.click_at(*INSTRUCTION_CLOSE)
        wait_for(lambda: instruction not in player.windows(), timeout=5,
                 what="the instruction window to close")
        player.click("plsh")
        self.wait_height(player, 567)

    def test_qts_own_options_do_not_act_on_the_player_but_its_environment_does(self):
        options = ["-qwindowgeometry", "200x300+10+10", "-qwindowtitle", "Hacked",
                   "-geometry", "200x300+10+10", "-title", "Hacked", "-reverse"]
        player = self.start(cur_lst=b"", args=options)
        player.wait_main()  # found by its own title
        self.assertEqual(geometry(player.window), (*home(), 340, 142))
        self.assertNotIn("Hacked", [run("xdotool", "getwindowname", str(w)).strip()
                                    for w in player.windows()])
        popup, _ = player.open_menu("optionsmnu")
        self.assertEqual(geometry(popup)[:2], (home()[0] + 114, home()[1] + 2),
                         "the zones are where they belong")
        player.dismiss(popup)

        scaled = self.start(cur_lst=b"", args=options,
                            env=dict(os.environ, QT_SCALE_FACTOR="2"))
        window = scaled.wait_window(MAIN_TITLE)
        wait_for(lambda: geometry(window)[2:] == (680, 284), timeout=10,
                 what=f"the window at twice its size; it is {geometry(window)}")

    def test_a_middle_button_chooses_in_no_menu_and_the_right_one_only_outside_the_head_menu(self):
        player = self.start_player()
        navy_marks = lambda: player.pixels(*REPEAT_INDICATOR).count(NAVY)
        # Menu, item, button, what shows when it was chosen.
        cases = [("optionsmnu", REPEAT_ONE_ITEM, 2, None),
                 ("abomnu", INSTRUCTION_ITEM, 2, None),
                 ("menu", EXIT_ITEM, 2, None),
                 ("menu", EXIT_ITEM, 3, None),
                 ("optionsmnu", REPEAT_ONE_ITEM, 3, lambda: navy_marks() > 5),
                 ("abomnu", INSTRUCTION_ITEM, 3, lambda: player.wait_window("instruction"))]
        for zone, item, button, chosen in cases:
            with self.subTest(menu=zone, button=button):
                popup, items = player.open_menu(zone)
                player.choose(popup, items[item], button=button)
                if chosen is None:
                    self.assertTrue(still(lambda: popup in visible_windows()
                                          and player.process.poll() is None
                                          and navy_marks() == 0
                                          and "instruction" not in
                                          [run("xdotool", "getwindowname", str(w)).strip()
                                           for w in player.windows()]),
                                    "the item was chosen")
                    player.dismiss(popup)
                else:
                    wait_for(chosen, timeout=5, what="the item chosen")
        player.click_at(*INSTRUCTION_CLOSE)

    def test_each_menu_opens_at_its_place_with_its_items(self):
        player = self.start_player()
        for zone, offset, count in MENUS:
            with self.subTest(menu=zone):
                popup, items = player.open_menu(zone)
                left, top, width, height = geometry(popup)
                screenshot("menu-" + zone, (left, top, width, height))
                player.dismiss(popup)
                self.assertEqual((left, top), (home()[0] + offset, home()[1] + 2))
                self.assertEqual(len(items), count, f"items seen at rows {items}")

    def test_repeat_one_from_the_menu_shows_the_indicator_and_the_repeat_zone_hides_it(self):
        player = self.start_player()
        navy_marks = lambda: player.pixels(*REPEAT_INDICATOR).count(NAVY)
        self.assertEqual(navy_marks(), 0, "the indicator is hidden at start")

        def repeat_one_row(choose=False):
            popup, items = player.open_menu("optionsmnu")
            left, _, width, _ = geometry(popup)
            row = Pixels((left, items[REPEAT_ONE_ITEM] - 8, width, 17))
            if choose:
                player.choose(popup, items[REPEAT_ONE_ITEM])
                wait_for(lambda: popup not in visible_windows(), what="the menu to close")
            else:
                player.dismiss(popup)
            return row

        unchecked = repeat_one_row(choose=True)
        wait_for(lambda: navy_marks() > 5, timeout=5, what="the '*' indicator")
        self.assertNotEqual(repeat_one_row(), unchecked, "the item shows no check mark")

        player.click("repeatbut")
        wait_for(lambda: navy_marks() == 0, timeout=5, what="the indicator to go")
        self.assertEqual(repeat_one_row(), unchecked, "the item still shows its mark")

    def test_the_instruction_window_is_modal_and_closes_by_its_close_zone(self):
        player = self.start_player()
        pictures = []
        for showing in range(2):
            popup, items = player.open_menu("abomnu")
            player.choose(popup, items[INSTRUCTION_ITEM])
            instruction = player.wait_window("instruction")
            wait_for(lambda: geometry(instruction) == INSTRUCTION, timeout=5,
                     what=f"the instruction window at {INSTRUCTION}")
            # Drawn: the picture of the controls, framed by a black outline and a
            # white margin.
            left, top, width, height = INSTRUCTION
            wait_for(lambda: Pixels((left, top, 2, 2)).data == BLACK * 3 + WHITE
                     and Pixels((left + width - 2, top + height - 2, 2, 2)).data
                     == WHITE + BLACK * 3,
                     timeout=5, what="the instruction window's frame")
            pictures.append(Pixels(INSTRUCTION))
            if showing == 0:
                screenshot("instruction", INSTRUCTION)
                # The main window takes no clicks meanwhile: neither the options
                # menu nor the exit zone (both outside the instruction window).
                before = visible_windows()
                player.click("optionsmnu")
                player.click("exitbut")
                self.assertTrue(still(lambda: visible_windows() == before
                                      and player.process.poll() is None),
                                "the main window reacted while the instruction window was shown")
                # Help does nothing.
                player.click_at(*INSTRUCTION_HELP)
                self.assertTrue(still(lambda: instruction in player.windows()),
                                "the Help zone closed the window")
            player.click_at(*INSTRUCTION_CLOSE)
            wait_for(lambda: instruction not in player.windows(), timeout=5,
                     what="the instruction window to close")
        self.assertEqual(pictures[0], pictures[1], "the second showing looks different")

        # The main window reacts again, to one click.
        player.click("plsh")
        self.wait_height(player, 567)
        self.assertTrue(still(lambda: player.height() == 567))

    def test_the_exit_zone_and_the_exit_item_write_the_playlist_and_end_the_program(self):
        for route in ("exit zone", "Exit item"):
            with self.subTest(route=route):
                player = self.start_player(cur_lst=b"/music/a.wav\n/music/b.wav")
                if route == "exit zone":
                    player.click("exitbut")
                else:
                    popup, items = player.open_menu("menu")
                    # The head menu takes its choice from the left button only.
                    player.choose(popup, items[EXIT_ITEM], button=3)
                    self.assertTrue(still(lambda: player.process.poll() is None
                                          and popup in visible_windows()),
                                    "a right click chose Exit")
                    player.choose(popup, items[EXIT_ITEM])
                self.assertEqual(player.wait_exit(), 0)
                self.assertEqual(player.read_cur_lst(), b"/music/a.wav\r\n/music/b.wav\r\n")


if __name__ == "__main__":
    unittest.main()
