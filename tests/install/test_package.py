"""The Debian package, built by tools/package, installed with apt-get on this
machine, started the way the menu starts it by an unprivileged user, and
heard on the test sound server; removed again whatever happens.

Runs as root. Test runs of several checkouts on one machine would install and
remove the same package: a lock file takes them in turn."""

import fcntl
import os
import pwd
import shlex
import shutil
import subprocess
import tempfile
import unittest

from harness import PlayerTest, make_wav, wait_for, window_name
from user_session import SoundServerDoor, UserHome, UserPlayer, give_to_user

SOURCE = os.environ.get("ORVANE_SOURCE_DIR", "")
VERSION = os.environ.get("ORVANE_VERSION", "")
LOCK = "/tmp/orvane-package-test.lock"
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600"]

# What the player loads at run time, which no linker sees: the package's
# dependencies must bring in whichever Debian package holds each.
RUNTIME_FILES = [
    "/usr/lib/x86_64-linux-gnu/gstreamer-1.0/" + name + ".so" for name in (
        "libgstplayback", "libgsttypefindfunctions", "libgstaudioconvert",
        "libgstaudioresample", "libgstvolume", "libgstwavparse", "libgstmpg123",
        "libgstaudioparsers", "libgstavi", "libgstjpeg", "libgstlibav", "libgstpulseaudio",
        "libgstautodetect", "libgstximagesink", "libgstvideoconvertscale")
] + [
    "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
]


def output(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def owner(path):
    return output("dpkg-query", "-S", path).split(":")[0]


def dependency_closure(package):
    """Every package that the installed `package` needs, through all levels."""
    listing = output("apt-cache", "depends", "--recurse", "--installed", "--no-recommends",
                     "--no-suggests", "--no-conflicts", "--no-breaks", "--no-replaces",
                     "--no-enhances", package)
    return {line.split(":")[0] for line in listing.splitlines() if line and line[0] != " "}


class PackageTest(PlayerTest):
    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.fail("installing the package needs root (tools/test runs as root)")
        self.lock = open(LOCK, "w")
        fcntl.flock(self.lock, fcntl.LOCK_EX)
        self.addCleanup(self.lock.close)
        self.out = tempfile.mkdtemp(prefix="orvane-package-")
        self.addCleanup(shutil.rmtree, self.out, True)

    def build_package(self):
        # The build runs with the user's own home (tools/test moved HOME to the
        # sound server's folder), so it finds the user's compiler cache.
        home = pwd.getpwuid(os.geteuid()).pw_dir
        built = subprocess.run([os.path.join(SOURCE, "tools", "package"), self.out],
                               capture_output=True, text=True, env=dict(os.environ, HOME=home))
        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
        deb = built.stdout.strip().splitlines()[-1]
        arch = output("dpkg", "--print-architecture").strip()
        self.assertEqual(os.path.basename(deb), f"orvane_{VERSION}_{arch}.deb")
        fields = {key: output("dpkg-deb", "-f", deb, key).strip()
                  for key in ("Package", "Version", "Architecture")}
        self.assertEqual(fields, {"Package": "orvane", "Version": VERSION, "Architecture": arch})
        return deb

    def install(self, deb):
        # Removed afterwards even when a check below fails.
        self.addCleanup(subprocess.run, APT + ["purge", "orvane"], capture_output=True)
        installed = subprocess.run(APT + ["install", os.path.abspath(deb)], capture_output=True,
                                   text=True, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)

    def test_the_package_installs_a_player_that_a_user_starts_from_the_menu_and_hears(self):
        deb = self.build_package()
        self.install(deb)

        needed = dependency_closure("orvane")
        for path in RUNTIME_FILES:
            self.assertTrue(owner(path) in needed,
                            f"nothing in the dependencies brings {path} ({owner(path)})")
        with open("/usr/bin/orvane", "rb") as f:
            self.assertIn(f"Orvane {VERSION}\n".encode(), f.read(), "the About box's version")
        for icon in ("16x16", "48x48", "256x256"):
            self.assertTrue(os.path.exists(f"/usr/share/icons/hicolor/{icon}/apps/orvane.png"))

        # The menu runs the entry's Exec line, found on the user's PATH.
        entry = "/usr/share/applications/orvane.desktop"
        subprocess.run(["desktop-file-validate", entry], check=True)
        with open(entry) as f:
            keys = dict(line.strip().split("=", 1) for line in f if "=" in line)
        command = shlex.split(keys["Exec"])

        home = UserHome()
        self.addCleanup(home.remove)
        tone = make_wav(home.file("tone.wav"), 30)
        give_to_user(tone)
        with SoundServerDoor() as door:
            player = UserPlayer(command, home, door.server, path="/usr/bin:/bin")
            self.players.append(player)
            player.wait_window("Error", 120)  # the first start: no playlist yet
            player.answer_box()
            player.wait_main()
            self.assertEqual(os.readlink(f"/proc/{player.process.pid}/exe"), "/usr/bin/orvane")
            self.assertEqual([window_name(w) for w in player.windows()], ["Orvane"])
            # The menu and the task bar take the window for the entry's by its class.
            window_class = output("xprop", "-id", str(player.window), "WM_CLASS")
            self.assertEqual(window_class.split("=", 1)[1].split(",")[-1].strip(),
                             f'"{keys["StartupWMClass"]}"')
            self.assertEqual(player.close(), 0)
            self.assertTrue(os.path.exists(home.data_playlist))

            home.write(".local/share/orvane/cur.lst", tone.encode() + b"\r\n")
            player = UserPlayer(command, home, door.server, path="/usr/bin:/bin")
            self.players.append(player)
            player.wait_main()
            player.click("playbut")
            wait_for(player.playing, timeout=30, what="the tone on the sound server")
            self.assertEqual(player.close(), 0)


if __name__ == "__main__":
    unittest.main()
