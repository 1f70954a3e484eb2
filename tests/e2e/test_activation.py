"""The launcher's activation data travels with a hand-over, so the running
player may take the focus: on Wayland the second start's
XDG_ACTIVATION_TOKEN reaches xdg_activation_v1.activate for the player's
surface (sway, nested in an X server of the test's own, offers the
protocol; weston 10 does not), and on X11 the raised window names the
launch of DESKTOP_STARTUP_ID (_NET_STARTUP_ID) and has the focus."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from harness import PrivateXServer, WindowManager, wait_for
from test_mpris import BusPlayerTest, players


def x_property(window, name):
    out = subprocess.run(["xprop", "-id", str(window), name], capture_output=True,
                         text=True).stdout
    found = re.search(r"= (\S+)", out)
    return found.group(1) if found else None


class Sway:
    """sway on the current X server (it refuses root: run as nobody), its
    socket in a runtime folder of its own."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="orvane-sway-")
        os.chmod(self.folder, 0o755)
        self.runtime = os.path.join(self.folder, "run")
        os.mkdir(self.runtime, 0o700)
        shutil.chown(self.runtime, "nobody")
        config = os.path.join(self.folder, "config")
        with open(config, "w") as f:
            f.write("output * bg #303030 solid_color\n")
        self.log = open(os.path.join(self.folder, "sway.log"), "wb")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, HOME=self.folder,
                   WLR_BACKENDS="x11", WLR_RENDERER="pixman")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.process = subprocess.Popen(
            ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "sway", "-c",
             config], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.socket = os.path.join(self.runtime, "wayland-1")
        wait_for(lambda: os.path.exists(self.socket), timeout=20, what="sway's socket")

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class ActivationTest(BusPlayerTest):
    def first_player(self, env=None):
        player = self.start(cur_lst=b"", env=env)
        wait_for(lambda: "orvane" in players(), timeout=20, what="the player on the bus")
        return player

    def second_start(self, player, env):
        result = subprocess.run([player.binary], env=dict(os.environ, **env), capture_output=True,
                                text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_wayland_token_reaches_the_activation(self):
        x = PrivateXServer(1280, 800)
        self.addCleanup(x.stop)
        sway = Sway()
        self.addCleanup(sway.stop)
        runtime = tempfile.mkdtemp(prefix="orvane-runtime-")
        os.chmod(runtime, 0o700)
        self.addCleanup(shutil.rmtree, runtime, ignore_errors=True)
        wayland = {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": sway.socket,
                   "XDG_RUNTIME_DIR": runtime}
        player = self.first_player(dict(wayland, WAYLAND_DEBUG="1"))
        wait_for(lambda: "xdg_toplevel" in player.output() and "commit" in player.output(),
                 timeout=20, what="the player's window on sway")
        self.assertIn('"xdg_activation_v1"', player.output(), "sway offers the protocol")
        self.second_start(player, dict(wayland, XDG_ACTIVATION_TOKEN="orvane-test-token-1"))
        # The log names an object interface@id (libwayland 1.21) or interface#id (1.23).
        wait_for(lambda: re.search(r'xdg_activation_v1[@#]\d+\.activate\("orvane-test-token-1", '
                                   r'wl_surface[@#]\d+\)', player.output()),
                 timeout=10, what="the token handed to xdg_activation_v1.activate")

    def test_the_startup_id_marks_the_raised_window(self):
        manager = WindowManager("openbox")
        self.addCleanup(manager.stop)
        player = self.first_player()
        player.wait_main()
        subprocess.run(["xdotool", "windowminimize", str(player.window)], check=True)
        wait_for(lambda: player.window not in player.windows(), timeout=5, what="minimised")
        self.second_start(player, {"DESKTOP_STARTUP_ID": "orvane-test-launch_TIME4000000000"})
        wait_for(lambda: player.window in player.windows(), timeout=10, what="the window raised")
        wait_for(lambda: x_property(player.window, "_NET_STARTUP_ID") ==
                 '"orvane-test-launch_TIME4000000000"', timeout=5,
                 what="the window to name the launch it answers")
        wait_for(lambda: subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                                        text=True).stdout.strip() == str(player.window),
                 timeout=5, what="the window to have the focus")


if __name__ == "__main__":
    unittest.main()
