#!/usr/bin/env python3
"""CPU of the whole player while it plays an MP3, beside GStreamer alone.

Makes a 30 s MP3, plays it with gst-launch-1.0's playbin to the sound server,
then starts the player with a cur.lst naming it, clicks Play, and reads both
processes' CPU time from /proc over the same 10 s stretch of playing. Needs
DISPLAY and a sound server (tools/bench starts both).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/orvane"
SECONDS = 10.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(pid):
    time.sleep(2.0)  # past start-up and the first buffers
    before = cpu_seconds(pid)
    time.sleep(SECONDS)
    return (cpu_seconds(pid) - before) / SECONDS * 100


def window_of(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def main():
    folder = tempfile.mkdtemp(prefix="orvane-cpu-")
    mp3 = os.path.join(folder, "long.mp3")
    subprocess.run(["gst-launch-1.0", "-q", "audiotestsrc", "num-buffers=1300", "!",
                    "audioconvert", "!", "lamemp3enc", "!", "filesink", f"location={mp3}"],
                   check=True)

    alone = subprocess.Popen(["gst-launch-1.0", "-q", "playbin", f"uri=file://{mp3}"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    gst_cpu = measure(alone.pid)
    alone.terminate()
    alone.wait()

    shutil.copy2(BINARY, os.path.join(folder, "orvane"))
    with open(os.path.join(folder, "cur.lst"), "wb") as f:
        f.write(mp3.encode() + b"\r\n")
    player = subprocess.Popen([os.path.join(folder, "orvane")], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    while window_of(player.pid) is None:
        time.sleep(0.01)
    time.sleep(0.3)
    subprocess.run(["xdotool", "mousemove", str(444 + 302), str(5 + 87), "click", "1"], check=True)
    player_cpu = measure(player.pid)
    player.terminate()
    player.wait()
    shutil.rmtree(folder)

    print(f"GStreamer alone: {gst_cpu:.2f}% of one core")
    print(f"the whole player: {player_cpu:.2f}% of one core")
    print(f"ratio: {player_cpu / gst_cpu:.2f} (bound 1.3)" if gst_cpu > 0 else "ratio: n/a")


if __name__ == "__main__":
    main()
