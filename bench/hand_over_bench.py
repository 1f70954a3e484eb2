#!/usr/bin/env python3
"""What a second start costs when a player already runs: `orvane FILE` on
the same session bus hands its file to the running player and ends. Timed
from the start of the process to its end (wall clock), and its own CPU time
(user and system, from wait4), over a number of rounds; the running player
gains one entry per round. Needs DISPLAY and a sound server (tools/bench
starts both)."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "lib"))
from player_files import copy_player  # noqa: E402
from session_bus import private_bus  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/orvane"
ROUNDS = 30



def listed(env):
    out = subprocess.run(["playerctl", "-l"], env=env, capture_output=True, text=True).stdout
    return "orvane" in out.split()


def timed_start(binary, folder, env):
    started = time.monotonic()
    child = subprocess.Popen([binary, "a.wav"], cwd=folder, env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = (time.monotonic() - started) * 1000
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise SystemExit(f"the second start ended with {child.returncode}")
    return wall, (usage.ru_utime + usage.ru_stime) * 1000


def main():
    address, bus = private_bus()
    folder = tempfile.mkdtemp(prefix="orvane-hand-over-bench-")
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
    player = None
    try:
        copy_player(BINARY, folder)
        open(os.path.join(folder, "cur.lst"), "wb").close()
        subprocess.run(["gst-launch-1.0", "-q", "audiotestsrc", "num-buffers=20", "!",
                        "audioconvert", "!", "wavenc", "!", "filesink",
                        f"location={os.path.join(folder, 'a.wav')}"], check=True)
        binary = os.path.join(folder, "orvane")
        player = subprocess.Popen([binary], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while not listed(env):
            if time.monotonic() > deadline:
                raise SystemExit("the first player never took its name")
            time.sleep(0.05)
        walls, cpus = zip(*(timed_start(binary, folder, env) for _ in range(ROUNDS)))
        # What any start costs on this machine now: the floor under the figures.
        floor = statistics.median(timed_start("/bin/true", folder, env)[0] for _ in range(ROUNDS))
        print(f"second start handing over one file, {ROUNDS} rounds: wall median "
              f"{statistics.median(walls):.1f} ms (max {max(walls):.1f}), own CPU median "
              f"{statistics.median(cpus):.1f} ms (max {max(cpus):.1f}); bound 100 ms; "
              f"/bin/true {floor:.1f} ms; load average {os.getloadavg()[0]:.1f}")
    finally:
        if player:
            player.terminate()
            player.wait()
        os.kill(bus, 15)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
