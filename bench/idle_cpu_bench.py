#!/usr/bin/env python3
"""The idle player beside a bare Qt window: CPU and wake-ups with nothing playing.

In each round the player (an empty cur.lst, nothing played) and a bare Qt 6
frameless window run at once; over the same 30 s the kernel's scheduler
statistics of every thread of each say how long it ran and how many times it
was put on a processor (each wake-up is one). Reading them before and after
costs neither process anything. Rounds alternate which one starts first.
Needs DISPLAY and a sound server (tools/bench starts both).
"""

import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build-bench/orvane"
BARE = os.path.join(os.path.dirname(BINARY), "bare_window")
SECONDS = 30
ROUNDS = 3
CPU_BOUND = 0.05  # % of one core
WAKEUP_BOUND = 5  # per second: a handful


def scheduled(pid):
    """(nanoseconds on a processor, times put on one) of all threads of a process."""
    ran = runs = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                fields = f.read().split()
        except OSError:
            continue  # a thread that ended meanwhile
        ran += int(fields[0])
        runs += int(fields[2])
    return ran, runs


def mapped(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout
    return bool(out.split())


def start(command, folder):
    process = subprocess.Popen(command, cwd=folder, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while not mapped(process.pid):
        if process.poll() is not None or time.monotonic() > deadline:
            raise SystemExit(f"{command[0]} showed no window")
        time.sleep(0.05)
    return process


def one_round(folder, player_first):
    commands = [[os.path.join(folder, "orvane")], [BARE]]
    if not player_first:
        commands.reverse()
    processes = [start(command, folder) for command in commands]
    if not player_first:
        processes.reverse()
    time.sleep(3.0)  # past start-up: the sound server's answer, GStreamer's threads
    before = [scheduled(p.pid) for p in processes]
    time.sleep(SECONDS)
    after = [scheduled(p.pid) for p in processes]
    for process in processes:
        process.terminate()
        process.wait()
    return [((a[0] - b[0]) / 1e9 / SECONDS * 100, (a[1] - b[1]) / SECONDS)
            for a, b in zip(after, before)]


def main():
    folder = tempfile.mkdtemp(prefix="orvane-idle-")
    shutil.copy2(BINARY, os.path.join(folder, "orvane"))
    open(os.path.join(folder, "cur.lst"), "wb").close()
    print(f"idle over {SECONDS} s, both at once "
          "(the player | a bare Qt window): % of one core, wake-ups per second")
    player_cpu, player_wakeups = [], []
    for round_number in range(ROUNDS):
        (cpu, wakeups), (bare_cpu, bare_wakeups) = one_round(folder, round_number % 2 == 0)
        player_cpu.append(cpu)
        player_wakeups.append(wakeups)
        print(f"  {cpu:6.3f} %  {wakeups:5.1f}/s | {bare_cpu:6.3f} %  {bare_wakeups:5.1f}/s")
    shutil.rmtree(folder)
    cpu, wakeups = statistics.median(player_cpu), statistics.median(player_wakeups)
    met = cpu <= CPU_BOUND and wakeups <= WAKEUP_BOUND
    print(f"median {cpu:.3f} % and {wakeups:.1f} wake-ups/s "
          f"(bounds {CPU_BOUND} % and {WAKEUP_BOUND}/s): {'met' if met else 'NOT met'}")


if __name__ == "__main__":
    main()
