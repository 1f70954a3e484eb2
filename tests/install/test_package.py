"""The Debian package, built by tools/package, checked by lintian, installed
with apt-get on this machine, started the way the menu starts it by an
unprivileged user, and heard on the test sound server; laid out as Debian's
own (modules in the multiarch library folder, which a copy of the executable
elsewhere falls back on; a manual page man reads without a warning); run by
root, it writes nothing beside itself in /usr/bin. Removed again whatever
happens.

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
APP_ID = os.environ.get("ORVANE_APP_ID", "")
LOCK = "/tmp/orvane-package-test.lock"
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600"]

# What the player loads at run time, which no linker sees: the package's
# dependencies must bring in whichever Debian package holds each.
RUNTIME_FILES = [
    "/usr/lib/x86_64-linux-gnu/gstreamer-1.0/" + name + ".so" for name in (
        "libgstplayback", "libgsttypefindfunctions", "libgstaudioconvert",
        "libgstaudioresample", "libgstvolume", "libgstwavparse", "libgstmpg123",
        "libgstaudioparsers", "libgstavi", "libgstjpeg", "libgstlibav", "libgstpulseaudio",
        "libgstautodetect", "libgstalsa", "libgstvideoconvertscale", "libgstflac",
        "libgstogg", "libgstvorbis", "libgstopus", "libgstisomp4", "libgstmatroska",
        "libgstwavpack", "libgstasf")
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
        checked = subprocess.run(["lintian", "--fail-on", "error,warning", deb],
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertIn("qt6-wayland", output("dpkg-deb", "-f", deb, "Recommends"))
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
        entry = f"/usr/share/applications/{APP_ID}.desktop"
        subprocess.run(["desktop-file-validate", entry], check=True)
        with open(entry) as f:
            keys = dict(line.strip().split("=", 1) for line in f if "=" in line)
        # Opened with no file, a launcher drops the field codes (%U and the like).
        command = [word for word in shlex.split(keys["Exec"])
                   if not (len(word) == 2 and word[0] == "%")]
        self.assertEqual(command, ["orvane"])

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

            self.check_debian_layout()
            self.check_a_lone_copy_finds_the_installed_modules(home, door, tone)
            self.check_root_keeps_its_list_in_its_data_folder(door)

    def check_debian_layout(self):
        multiarch = output("dpkg-architecture", "-qDEB_HOST_MULTIARCH").strip()
        files = output("dpkg", "-L", "orvane").split()
        for module in ("orvane-gstreamer.so", "orvane-pulseaudio.so"):
            self.assertIn(f"/usr/lib/{multiarch}/orvane/{module}", files)
        self.assertFalse([f for f in files if f.startswith(("/usr/local", "/usr/lib/orvane"))])
        for doc in ("copyright", "changelog.gz"):
            self.assertIn(f"/usr/share/doc/orvane/{doc}", files)
        man = subprocess.run(["man", "--warnings", "-l", "/usr/share/man/man1/orvane.1.gz"],
                             capture_output=True, text=True,
                             env=dict(os.environ, LC_ALL="C", MANWIDTH="80"))
        self.assertEqual((man.returncode, man.stderr), (0, ""))
        self.assertIn("--new-instance", man.stdout)

    def check_a_lone_copy_finds_the_installed_modules(self, home, door, tone):
        folder = home.file("apps")
        os.mkdir(folder)
        give_to_user(folder)
        copy = os.path.join(folder, "orvane")
        shutil.copy2("/usr/bin/orvane", copy)
        give_to_user(copy)
        home.write("apps/cur.lst", tone.encode() + b"\r\n")
        player = UserPlayer([copy], home, door.server)
        self.players.append(player)
        player.wait_main()
        player.click("playbut")
        wait_for(player.playing, timeout=30, what="the copy playing the tone")
        self.assertEqual(player.close(), 0)

    def check_root_keeps_its_list_in_its_data_folder(self, door):
        home = UserHome()
        self.addCleanup(home.remove)
        player = UserPlayer(["/usr/bin/orvane"], home, door.server, as_root=True)
        self.players.append(player)
        player.wait_window("Error", 120)  # root's first start: no playlist yet
        player.answer_box()
        player.wait_main()
        self.assertEqual(player.close(), 0)
        self.assertEqual(os.stat(home.data_playlist).st_uid, 0)
        self.assertFalse(os.path.exists("/usr/bin/cur.lst"))


if __name__ == "__main__":
    unittest.main()
