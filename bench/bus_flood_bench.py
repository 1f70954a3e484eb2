#!/usr/bin/env python3
"""A flood on the bus against the window: 10,000 asynchronous Next calls
from one client (orvane_bus_flood) while the player plays, and meanwhile the
time a Get from another client takes and the time a click on the Play List
zone takes to change the window; then the resident memory before and after
ten OpenUri calls with 10 MB URIs. Needs DISPLAY and a sound server
(tools/bench starts both); its own private session bus."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "lib"))
from bus_flood import Flood, resident_kb, timed_click, timed_get  # noqa: E402
from player_files import copy_player  # noqa: E402
from session_bus import private_bus  # noqa: E402

sys.path.append("/usr/lib/python3/dist-packages")
import dbus  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/orvane"
FLOODER = os.path.join(os.path.dirname(BINARY), "orvane_bus_flood")
PLAY_LIST = (2 + 42, 125 + 6)  # the Play List zone's centre (head_geometry.h)


def main():
    address, bus_pid = private_bus()
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    folder = tempfile.mkdtemp(prefix="orvane-flood-bench-")
    try:
        copy_player(BINARY, folder)
        tone = os.path.join(folder, "tone.wav")
        subprocess.run(["gst-launch-1.0", "-q", "audiotestsrc", "num-buffers=2000", "!",
                        "audioconvert", "!", "wavenc", "!", "filesink", f"location={tone}"],
                       check=True)
        with open(os.path.join(folder, "cur.lst"), "w") as f:
            f.write((tone + "\n") * 3)
        player = subprocess.Popen([os.path.join(folder, "orvane")], cwd=folder,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(3)
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(player.pid)],
                                capture_output=True, text=True).stdout.split()[0]
        out = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        left = int(next(l for l in out.splitlines() if "Absolute upper-left X" in l).split()[-1])
        top = int(next(l for l in out.splitlines() if "Absolute upper-left Y" in l).split()[-1])
        bus = dbus.bus.BusConnection(address)
        bus.call_blocking("org.mpris.MediaPlayer2.orvane", "/org/mpris/MediaPlayer2",
                          "org.mpris.MediaPlayer2.Player", "Play", "", ())
        quiet = [timed_get(bus) for _ in range(20)]
        flood = Flood(FLOODER, "Next", 10000)
        started = time.monotonic()
        gets, clicks, height = [], [], 142
        while flood.running():
            gets.append(timed_get(bus))
            height = 567 if height == 142 else 142
            clicks.append(timed_click(window, left + PLAY_LIST[0], top + PLAY_LIST[1], height))
            time.sleep(0.4)
        answered, refused, other = flood.result()
        lasted = time.monotonic() - started
        print(f"Get without a flood: median {statistics.median(quiet) * 1000:.1f} ms")
        print(f"flood of 10,000 Next: {lasted:.1f} s, answered {answered}, refused {refused}, "
              f"other {other}")
        print(f"Get during it ({len(gets)}): median {statistics.median(gets) * 1000:.1f} ms, "
              f"worst {max(gets) * 1000:.1f} ms")
        print(f"click during it ({len(clicks)}): median {statistics.median(clicks) * 1000:.1f} ms,"
              f" worst {max(clicks) * 1000:.1f} ms")
        Flood(FLOODER, "OpenUri", 200).result()
        time.sleep(1)
        before = resident_kb(player.pid)
        Flood(FLOODER, "OpenUri", 10, 10_000_000).result()
        right_after = resident_kb(player.pid)
        time.sleep(2)
        after = resident_kb(player.pid)
        print(f"resident before / right after / 2 s after ten 10 MB OpenUri: {before // 1024}, "
              f"{right_after // 1024}, {after // 1024} MB")
        bus.close()
        player.terminate()
        player.wait()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        os.kill(bus_pid, 15)


if __name__ == "__main__":
    main()
