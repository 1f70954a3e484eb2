#!/usr/bin/env python3
"""CPU, wake-ups and memory of the whole player while it plays an MP3, beside GStreamer alone.

Makes a 3-minute MP3 and, in each round, plays it twice at once to the same
sound server: with gst-launch-1.0's playbin, and with the player (a cur.lst
naming it, Play clicked). perf counts both processes' CPU time over the same
stretch of playing, so whatever else the machine does falls on both alike.
Both take a fraction of a percent of a core, and GStreamer's own threads
vary from round to round, so the verdict is the median of the rounds'
ratios. The wake-ups of the player's window thread over the same stretch
are its voluntary context switches (each sleep ends in one wake-up; bound
5 a second). The player's resident memory is read at the end of each
stretch (bound 60 MB). Needs DISPLAY and a sound server (tools/bench starts both).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "lib"))
from player_files import copy_player  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/orvane"
SECONDS = 20
ROUNDS = 7
BOUND = 1.05
WAKEUP_BOUND = 5.0  # a second, the window's thread
RESIDENT_BOUND_MB = 60
PLAY_ZONE = (444 + 302, 5 + 87)  # the Play zone of the window at its first place


def start_counting(pid):
    """perf's task clock of every thread of a process, over SECONDS.

    The kernel's own per-process times are sampled at its tick, which a
    thread woken every 50 ms aliases with; perf's task clock is exact."""
    return subprocess.Popen(["perf", "stat", "--per-thread", "-x,", "-e", "task-clock",
                             "-p", str(pid), "--", "sleep", str(SECONDS)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def counted(perf, pid):
    """(milliseconds of all threads, of the main thread) from a finished perf."""
    total = main = 0.0
    for line in perf.communicate()[1].splitlines():
        fields = line.split(",")
        if len(fields) < 2:
            continue
        try:
            milliseconds = float(fields[1])
        except ValueError:
            continue  # a thread that did not run
        total += milliseconds
        if fields[0].endswith(f"-{pid}"):
            main = milliseconds
    return total, main


def sleeps_of_thread(pid, tid):
    """How often a thread has gone to sleep so far (each ends in a wake-up)."""
    with open(f"/proc/{pid}/task/{tid}/status") as status:
        for line in status:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def window_of(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def start_player(folder):
    player = subprocess.Popen([os.path.join(folder, "orvane")], cwd=folder,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while window_of(player.pid) is None:
        if player.poll() is not None:
            raise SystemExit(f"the player ended ({player.returncode}) before its window showed")
        time.sleep(0.01)
    time.sleep(0.3)
    subprocess.run(["xdotool", "mousemove", *map(str, PLAY_ZONE), "click", "1"], check=True)
    return player


def one_round(folder, mp3):
    player = start_player(folder)
    alone = subprocess.Popen(["gst-launch-1.0", "-q", "playbin", f"uri=file://{mp3}"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(2.0)  # past start-up and the first buffers
    sleeps = sleeps_of_thread(player.pid, player.pid)
    perfs = start_counting(player.pid), start_counting(alone.pid)
    (player_ms, main_ms), (alone_ms, _) = counted(perfs[0], player.pid), counted(perfs[1],
                                                                               alone.pid)
    wakeups = (sleeps_of_thread(player.pid, player.pid) - sleeps) / SECONDS
    resident = resident_mb(player.pid)
    for process in (player, alone):
        process.terminate()
        process.wait()
    return alone_ms, player_ms, main_ms, resident, wakeups


def player_folder(prefix):
    """A folder with a copy of the player whose cur.lst holds one 3-minute MP3."""
    folder = tempfile.mkdtemp(prefix=prefix)
    mp3 = os.path.join(folder, "long.mp3")
    subprocess.run(["gst-launch-1.0", "-q", "audiotestsrc", "num-buffers=7800", "!",
                    "audioconvert", "!", "lamemp3enc", "!", "filesink", f"location={mp3}"],
                   check=True)
    copy_player(BINARY, folder)
    with open(os.path.join(folder, "cur.lst"), "wb") as f:
        f.write(mp3.encode() + b"\r\n")
    return folder, mp3


def main():
    folder, mp3 = player_folder("orvane-cpu-")

    ratios, residents, wakeups = [], [], []
    print(f"CPU time over {SECONDS} s of playing, both at once "
          "(GStreamer alone | the whole player: its window's thread + its other threads):")
    for _ in range(ROUNDS):
        alone_ms, player_ms, main_ms, resident, woken = one_round(folder, mp3)
        residents.append(resident)
        wakeups.append(woken)
        ratio = player_ms / alone_ms if alone_ms > 0 else float("inf")
        ratios.append(ratio)
        print(f"  {alone_ms:7.1f} ms | {player_ms:7.1f} ms: {main_ms:5.1f} + {player_ms - main_ms:6.1f} ms"
              f"  ratio {ratio:.2f}, window thread woken {woken:.1f}/s, resident {resident:.1f} MB")
    shutil.rmtree(folder)
    median = statistics.median(ratios)
    print(f"median ratio {median:.2f} (bound {BOUND}): {'met' if median <= BOUND else 'NOT met'}")
    woken = statistics.median(wakeups)
    print(f"window thread woken {woken:.1f} times a second, median (bound {WAKEUP_BOUND}): "
          f"{'met' if woken <= WAKEUP_BOUND else 'NOT met'}")
    most = max(residents)
    print(f"resident memory while playing: at most {most:.1f} MB (bound {RESIDENT_BOUND_MB} MB): "
          f"{'met' if most < RESIDENT_BOUND_MB else 'NOT met'}")


if __name__ == "__main__":
    main()
