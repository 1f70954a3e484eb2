#!/usr/bin/env python3
"""CPU of the whole player while it plays an MP3, beside GStreamer alone.

Makes a 50 s MP3, plays it with gst-launch-1.0's playbin to the sound server,
then starts the player with a cur.lst naming it and clicks Play, and counts
each process's CPU time with perf over the same stretch of playing. Both
take a fraction of a percent of a core, so the two alternate over several
rounds and the medians are compared. Needs DISPLAY and a sound server
(tools/bench starts both).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/orvane"
SECONDS = 20.0
ROUNDS = 3


def measure(pid):
    """Percent of one core over SECONDS, all threads, counted by perf.

    The kernel's own per-process times are sampled at its tick, which a
    thread woken every 50 ms aliases with; perf's task clock is exact.
    """
    time.sleep(2.0)  # past start-up and the first buffers
    out = subprocess.run(["perf", "stat", "-x,", "-e", "task-clock", "-p", str(pid), "--",
                          "sleep", str(SECONDS)], capture_output=True, text=True).stderr
    milliseconds = float(out.strip().splitlines()[-1].split(",")[0])
    return milliseconds / 1000.0 / SECONDS * 100


def window_of(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def gstreamer_alone(mp3):
    alone = subprocess.Popen(["gst-launch-1.0", "-q", "playbin", f"uri=file://{mp3}"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    cpu = measure(alone.pid)
    alone.terminate()
    alone.wait()
    return cpu


def the_player(folder):
    player = subprocess.Popen([os.path.join(folder, "orvane")], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    while window_of(player.pid) is None:
        time.sleep(0.01)
    time.sleep(0.3)
    subprocess.run(["xdotool", "mousemove", str(444 + 302), str(5 + 87), "click", "1"], check=True)
    cpu = measure(player.pid)
    player.terminate()
    player.wait()
    return cpu


def main():
    folder = tempfile.mkdtemp(prefix="orvane-cpu-")
    mp3 = os.path.join(folder, "long.mp3")
    subprocess.run(["gst-launch-1.0", "-q", "audiotestsrc", "num-buffers=2200", "!",
                    "audioconvert", "!", "lamemp3enc", "!", "filesink", f"location={mp3}"],
                   check=True)
    shutil.copy2(BINARY, os.path.join(folder, "orvane"))
    with open(os.path.join(folder, "cur.lst"), "wb") as f:
        f.write(mp3.encode() + b"\r\n")
    alone, player = [], []
    for _ in range(ROUNDS):
        alone.append(gstreamer_alone(mp3))
        player.append(the_player(folder))
    shutil.rmtree(folder)

    gst_cpu, player_cpu = statistics.median(alone), statistics.median(player)
    print("GStreamer alone: " + ", ".join(f"{c:.2f}%" for c in alone) + " of one core")
    print("the whole player: " + ", ".join(f"{c:.2f}%" for c in player) + " of one core")
    print(f"ratio of the medians: {player_cpu / gst_cpu:.2f} (bound 1.3)" if gst_cpu > 0
          else "ratio: n/a")


if __name__ == "__main__":
    main()
