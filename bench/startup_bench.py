#!/usr/bin/env python3
"""Time from starting the player's executable to its first painted window.

Runs the release build in a folder of its own (with a cur.lst, so no box
comes first), polls the X server for the window every millisecond, and
reports the median of several starts. Also reports the player's resident
memory and its idle CPU over a few seconds with nothing playing.
Needs DISPLAY (tools/bench starts a private Xvfb and sound server).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/orvane"


def window_of(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def one_start(folder):
    start = time.monotonic()
    player = subprocess.Popen([os.path.join(folder, "orvane")], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    while window_of(player.pid) is None:
        time.sleep(0.001)
    elapsed = time.monotonic() - start
    return player, elapsed


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    folder = tempfile.mkdtemp(prefix="orvane-bench-")
    shutil.copy2(BINARY, os.path.join(folder, "orvane"))
    open(os.path.join(folder, "cur.lst"), "wb").close()
    times = []
    for i in range(7):
        player, elapsed = one_start(folder)
        times.append(elapsed)
        if i == 0:
            time.sleep(1.0)
            rss = resident_mb(player.pid)
            before = cpu_seconds(player.pid)
            time.sleep(5.0)
            idle = (cpu_seconds(player.pid) - before) / 5.0 * 100
        player.terminate()
        player.wait()
    shutil.rmtree(folder)
    print(f"start to mapped window: median {statistics.median(times) * 1000:.0f} ms "
          f"(min {min(times) * 1000:.0f}, max {max(times) * 1000:.0f}, 7 starts)")
    print(f"resident memory after start: {rss:.1f} MB")
    print(f"idle CPU with nothing playing: {idle:.2f}% of one core")


if __name__ == "__main__":
    main()
