"""The player run as an unprivileged user, as on a desktop.

The user is "nobody", with a home of its own in a temporary folder. The X
server lets every local client in. The test sound server runs as root with a
private runtime folder the user cannot enter, so SoundServerDoor opens a
second socket for it on a folder everyone can reach, with anonymous access,
and the user's clients are pointed at it with PULSE_SERVER.
"""

import os
import shutil
import subprocess
import tempfile

from harness import Player, run

USER_ID = 65534  # nobody


def give_to_user(path):
    os.chown(path, USER_ID, USER_ID)


def reachable_folder(prefix):
    """A temporary folder the user may enter and read, but not write."""
    folder = tempfile.mkdtemp(prefix=prefix)
    os.chmod(folder, 0o755)
    return folder


class SoundServerDoor:
    """A socket of the test sound server that the user may connect to."""

    def __enter__(self):
        self.folder = reachable_folder("orvane-pulse-door-")
        socket = os.path.join(self.folder, "native")
        self.module = run("pactl", "load-module", "module-native-protocol-unix",
                          f"socket={socket}", "auth-anonymous=1").strip()
        self.server = "unix:" + socket
        return self

    def __exit__(self, *exc):
        run("pactl", "unload-module", self.module, check=False)
        shutil.rmtree(self.folder, ignore_errors=True)


class UserHome:
    """A home folder of the user's own, with its runtime folder inside."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="orvane-home-")
        self.runtime = os.path.join(self.path, ".runtime")
        os.mkdir(self.runtime, 0o700)
        for folder in (self.path, self.runtime):
            give_to_user(folder)
            os.chmod(folder, 0o700)

    def file(self, *parts):
        return os.path.join(self.path, *parts)

    @property
    def data_playlist(self):
        return self.file(".local", "share", "orvane", "cur.lst")

    def write(self, relative, data):
        """Writes a file in the home as the user would own it, folders too."""
        path = self.file(relative)
        folder = os.path.dirname(path)
        os.makedirs(folder, exist_ok=True)
        current = folder
        while current != self.path:
            give_to_user(current)
            current = os.path.dirname(current)
        with open(path, "wb") as f:
            f.write(data)
        give_to_user(path)
        return path

    def environment(self, pulse_server, path=None):
        env = {"HOME": self.path, "XDG_RUNTIME_DIR": self.runtime,
               "PATH": path or "/usr/local/bin:/usr/bin:/bin",
               "DISPLAY": os.environ["DISPLAY"], "PULSE_SERVER": pulse_server,
               "LANG": "C.UTF-8"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        return env

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class UserPlayer(Player):
    """A player started by `command` as the user, in `home` (as root, with
    that home, when told). Whatever it writes beside itself or in the home is
    looked at by the test."""

    def __init__(self, command, home, pulse_server, path=None, as_root=False):
        self.home = home
        self.folder = tempfile.mkdtemp(prefix="orvane-user-log-")
        self.binary = command[0]
        self.log = open(os.path.join(self.folder, "player.log"), "wb")
        env = home.environment(pulse_server, path)
        user = [] if as_root else ["setpriv", f"--reuid={USER_ID}", f"--regid={USER_ID}",
                                   "--clear-groups", "--"]
        self.process = subprocess.Popen(user + command, cwd=home.path, env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.window = None

    @property
    def cur_lst_path(self):
        return os.path.join(os.path.dirname(self.binary), "cur.lst")
