#!/usr/bin/env python3
"""The idle player beside a bare Qt window: CPU and wake-ups with nothing playing.

In each round the player (an empty cur.lst, nothing played) and a bare Qt 6
frameless window run at once; over the same 30 s perf counts, for every
thread of each (those that end or start meanwhile included), the time it ran
and its context switches: a thread that wakes and sleeps again switches once,
so that is the count of wake-ups. Rounds alternate which one starts first.
Needs DISPLAY and a sound server (tools/bench starts both).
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

BINARY = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-bench/orvane")
BARE = os.path.join(os.path.dirname(BINARY), "bare_window")
SECONDS = 30
ROUNDS = 3
CPU_BOUND = 0.05  # % of one core
WAKEUP_BOUND = 5  # per second: a handful


def start_counting(pid):
    return subprocess.Popen(["perf", "stat", "-x,", "-e", "task-clock,context-switches",
                             "-p", str(pid), "--", "sleep", str(SECONDS)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def counted(perf):
    """(% of one core, wake-ups per second) from a finished perf."""
    values = {}
    for line in perf.communicate()[1].splitlines():
        fields = line.split(",")
        if len(fields) > 2:
            try:
                values[fields[2]] = float(fields[0])
            except ValueError:
                values[fields[2]] = 0.0  # "<not counted>": it never ran
    if "task-clock" not in values:
        raise SystemExit("perf counted nothing (is linux-perf installed?)")
    return (values["task-clock"] / 1000 / SECONDS * 100,
            values.get("context-switches", 0.0) / SECONDS)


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
    perfs = [start_counting(p.pid) for p in processes]
    results = [counted(perf) for perf in perfs]
    for process in processes:
        process.terminate()
        process.wait()
    return results


def main():
    folder = tempfile.mkdtemp(prefix="orvane-idle-")
    copy_player(BINARY, folder)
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
