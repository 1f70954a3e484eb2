"""The player on high-density screens (QT_SCALE_FACTOR): at 2x its window
measures twice its size in device pixels and its pictures hold real 2x detail,
not doubled pixels; at 1.5 the 2x pictures are scaled down; at both the zones,
menus and the instruction window keep their places, in window pixels."""

import os
import subprocess
import unittest

from harness import (ICON_SIZES, WINDOW, Pixels, PlayerTest, PrivateXServer, geometry, icon_sizes,
                     run, screenshot, visible_windows, wait_for)

# The main window's place at 1x; at a ratio it is that many device pixels further.
LEFT, TOP = WINDOW[:2]
# Painted art only, no labels over it (window pixels): the top bar with its words
# and marks, and the three transport buttons.
ART = [(0, 0, 340, 21), (266, 79, 72, 56)]
# Menu zone, left offset from the window, number of items shown.
MENUS = [("menu", 3, 7), ("optionsmnu", 114, 9), ("abomnu", 194, 2)]
INSTRUCTION_ITEM = 0  # in the about menu
# Neighbouring pixels this far apart (sum over the channels) are a drawn edge,
# not the grain of a gradient or of the JPEG coding.
EDGE = 48
RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")


def detailed_share(picture, regions):
    """The share of aligned 2x2 blocks of a 2x picture, over the given regions
    (window pixels), whose pixels are not all one colour."""
    blocks = detailed = 0
    for left, top, width, height in regions:
        for y in range(2 * top, 2 * (top + height), 2):
            for x in range(2 * left, 2 * (left + width), 2):
                colours = [picture(x + dx, y + dy) for dx in (0, 1) for dy in (0, 1)]
                blocks += 1
                detailed += any(sum(abs(a - b) for a, b in zip(colours[0], c)) > EDGE
                                for c in colours[1:])
    return detailed / blocks


def mean_difference(sharp, plain, regions):
    """How far the 2x picture, each 2x2 block averaged, is from the 1x one, per
    channel: small when the same art stands at the same places."""
    total = count = 0
    for left, top, width, height in regions:
        for y in range(top, top + height):
            for x in range(left, left + width):
                block = [sharp.at(2 * x + dx, 2 * y + dy) for dx in (0, 1) for dy in (0, 1)]
                for channel in range(3):
                    average = sum(c[channel] for c in block) / 4
                    total += abs(average - plain.at(x, y)[channel])
                    count += 1
    return total / count


def picture_file(name, *resize):
    """The colours of a committed picture, decoded by ImageMagick (over libjpeg,
    as the player's own decoder is), resized first by the ImageMagick options
    given."""
    path = os.path.join(RESOURCES, name)
    data = subprocess.run(["convert", path, *resize, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout
    width = int(subprocess.run(["convert", path, *resize, "-format", "%w", "info:"], check=True,
                               capture_output=True, text=True).stdout)
    return lambda x, y: tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3])


def gaps(shown, picture, regions, scale):
    """The channel differences between the screen and a picture at a scale,
    over regions given in window pixels."""
    for left, top, width, height in regions:
        for y in range(int(scale * top), int(scale * (top + height))):
            for x in range(int(scale * left), int(scale * (left + width))):
                yield from (abs(a - b) for a, b in zip(shown.at(x, y), picture(x, y)))


def largest_difference(shown, picture, regions, scale=2):
    return max(gaps(shown, picture, regions, scale))


def average_difference(shown, picture, regions, scale):
    differences = list(gaps(shown, picture, regions, scale))
    return sum(differences) / len(differences)




class HighDensityTest(PlayerTest):
    def setUp(self):
        super().setUp()
        self.server = None

    def serve(self, width=2560, height=1600, monitors=()):
        """A screen of its own: a 2x window at its place, expanded, reaches past
        the shared 1280x1024 one."""
        self.server = PrivateXServer(width, height, monitors)

    def tearDown(self):
        try:
            super().tearDown()
        finally:
            if self.server:
                self.server.stop()

    def start_player(self, scale=None, env=None):
        if not self.server:
            self.serve()
        player = self.start(cur_lst=b"", scale=scale, env=env)
        player.wait_main()
        return player

    def test_at_2x_the_window_is_twice_its_size_and_its_art_is_drawn_at_2x(self):
        plain_player = self.start_player()
        plain = Pixels((LEFT, TOP, 340, 142))
        screenshot("hidpi-1x", (LEFT, TOP, 340, 142))
        # The window icon carries every size the desktop icon is installed at.
        self.assertEqual(icon_sizes(plain_player.window), [(s, s) for s in ICON_SIZES])
        self.assertEqual(plain_player.close(), 0)

        player = self.start_player(scale=2)
        self.assertEqual(geometry(player.window), (2 * LEFT, 2 * TOP, 680, 284))
        sharp = Pixels((2 * LEFT, 2 * TOP, 680, 284))
        screenshot("hidpi-2x", (2 * LEFT, 2 * TOP, 680, 284))

        doubled = detailed_share(lambda x, y: plain.at(x // 2, y // 2), ART)
        drawn = detailed_share(sharp.at, ART)
        self.assertGreater(drawn, doubled + 0.05,
                           f"{drawn:.3f} of the 2x blocks hold detail, {doubled:.3f} of the "
                           "1x picture doubled")
        difference = mean_difference(sharp, plain, ART)
        self.assertLess(difference, 12, "the 2x art is not the 1x art at the same places")
        # Pixel for pixel the 2x picture, not the 1x one enlarged, however smoothly.
        self.assertLessEqual(largest_difference(sharp, picture_file("skin/header@2x.jpg"), ART),
                             2)

    def test_at_2x_the_zones_menus_and_instruction_window_keep_their_places(self):
        player = self.start_player(scale=2)
        player.click("plsh")
        wait_for(lambda: player.height() == 1134, timeout=5, what="the window expanded")
        screenshot("hidpi-2x-expanded", (2 * LEFT, 2 * TOP, 680, 1134))
        player.click("plsh")
        wait_for(lambda: player.height() == 284, timeout=5, what="the window collapsed")

        for zone, offset, count in MENUS:
            with self.subTest(menu=zone):
                popup, items = player.open_menu(zone)
                left, top, width, height = geometry(popup)
                if zone == "menu":
                    screenshot("hidpi-2x-menu", (left, top, width, height))
                player.dismiss(popup)
                self.assertEqual((left, top), (2 * (LEFT + offset), 2 * (TOP + 2)))
                self.assertEqual(len(items), count, f"items seen at rows {items}")

        popup, items = player.open_menu("abomnu")
        player.choose(popup, items[INSTRUCTION_ITEM])
        instruction = player.wait_window("instruction")
        self.assertEqual(geometry(instruction), (426, 194, 1142, 574))
        # Its picture, drawn at 2,2, is the 2x one.
        picture = picture_file("skin/instruction@2x.jpg")
        wait_for(lambda: largest_difference(Pixels((426, 194, 1142, 574)),
                                            lambda x, y: picture(x - 4, y - 4),
                                            [(2, 2, 300, 120)]) <= 2,
                 timeout=10, what="the 2x instruction picture drawn")
        screenshot("hidpi-2x-instruction", (426, 194, 1142, 574))
        player.click_at(426 + 2 * (452 + 27), 194 + 2 * (264 + 8))
        wait_for(lambda: instruction not in player.windows(), timeout=5,
                 what="the instruction window closed by its Close zone")
        self.assertEqual(player.close(), 0)

    def test_at_1_5_the_window_scales_and_its_zones_answer(self):
        player = self.start_player(scale=1.5)
        left, top, width, height = geometry(player.window)
        self.assertEqual((width, height), (510, 213))
        self.assertEqual(left, 666)
        screenshot("hidpi-1.5x", (left, top, width, height))
        # The art is the 2x picture scaled down smoothly, nearer to it than to the
        # 1x one enlarged, plainly or smoothly.
        shown = Pixels((left, top, width, height))
        size = ["-resize", "510x213!"]
        sharp = average_difference(shown, picture_file("skin/header@2x.jpg", *size), ART, 1.5)
        for enlarging in ("point", "triangle"):
            with self.subTest(enlarged_with=enlarging):
                enlarged = picture_file("skin/header.jpg", "-filter", enlarging, *size)
                self.assertLess(sharp, 0.7 * average_difference(shown, enlarged, ART, 1.5))
        player.click("plsh")
        wait_for(lambda: player.height() in (850, 851), timeout=5, what="the window expanded")
        before = visible_windows()
        player.click("optionsmnu")
        popup = player.new_popup(before)
        self.assertEqual(geometry(popup)[0], round(1.5 * (LEFT + 114)))
        player.dismiss(popup)
        self.assertEqual(player.close(), 0)

    def test_a_window_moved_to_a_screen_of_another_ratio_redraws_with_that_screens_pictures(self):
        self.serve(3200, 1200, monitors=[("plain", 0, 1600), ("dense", 1600, 1600)])
        player = self.start_player(env={"QT_SCREEN_SCALE_FACTORS": "plain=1;dense=2"})
        plain, sharp = picture_file("skin/header.jpg"), picture_file("skin/header@2x.jpg")

        def shows(picture, scale):
            """The window's top bar shows the picture, pixel for pixel, as far as
            the window reaches."""
            left, top, _, _ = geometry(player.window)
            shown = Pixels((left, top, 340, 21 * scale))
            return largest_difference(shown, picture, [(0, 0, 340 // scale, 21)], scale) <= 2

        self.assertTrue(shows(plain, 1))
        for left, picture, scale in ((2044, sharp, 2), (444, plain, 1)):
            run("xdotool", "windowmove", str(player.window), str(left), "5")
            wait_for(lambda: geometry(player.window)[0] == left and shows(picture, scale),
                     timeout=5, what=f"the {scale}x pictures at {left}")


if __name__ == "__main__":
    unittest.main()
