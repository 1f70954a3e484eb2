#!/usr/bin/env python3
"""What the desktop's media controls cost the player.

Start: startup_bench (start of the executable to the X server mapping the
window, resident memory, idle CPU) run in alternating rounds with no session
bus at all and with a private one, which the player joins and takes its name
on; then how long after the window mapped the name is there. CPU while
playing: two players playing the same MP3 at once, one on the bus with
`playerctl --follow` listening (as a desktop panel does) and one with no
bus, counted over the same stretch by perf, so the machine's load falls on
both alike; then playback_cpu_bench.py with the bus, under its 1.3x bound.
Needs DISPLAY and a sound server (tools/bench starts both).
"""

import os
import statistics
import subprocess
import sys
import tempfile
import shutil
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import playback_cpu_bench as cpu  # noqa: E402  (its counting and its MP3)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "lib"))
from player_files import copy_player  # noqa: E402
from session_bus import private_bus  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/orvane"
STARTUP_BENCH = os.path.join(os.path.dirname(BINARY), "startup_bench")
HERE = os.path.dirname(os.path.abspath(__file__))
ROUNDS = 2



def environment(address):
    env = dict(os.environ)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    if address:
        env["DBUS_SESSION_BUS_ADDRESS"] = address
    return env


def window_of(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def listed(env):
    out = subprocess.run(["playerctl", "-l"], env=env, capture_output=True, text=True).stdout
    return "orvane" in out.split()


def name_after_window(env, rounds=7):
    """Milliseconds from the window being found mapped to the name being on the bus."""
    folder = tempfile.mkdtemp(prefix="orvane-mpris-bench-")
    copy_player(BINARY, folder)
    open(os.path.join(folder, "cur.lst"), "wb").close()
    delays = []
    for _ in range(rounds):
        player = subprocess.Popen([os.path.join(folder, "orvane")], cwd=folder, env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while window_of(player.pid) is None:
            time.sleep(0.002)
        mapped = time.monotonic()
        while not listed(env) and time.monotonic() - mapped < 5:
            time.sleep(0.002)
        delays.append((time.monotonic() - mapped) * 1000)
        player.terminate()
        player.wait()
    shutil.rmtree(folder, ignore_errors=True)
    return statistics.median(delays)


def side_by_side(address, rounds=5):
    """Ratios of the player on the bus over the player without one, both playing."""
    folder, _ = cpu.player_folder("orvane-mpris-cpu-")
    bus_env = environment(address)
    ratios = []
    print(f"CPU over {cpu.SECONDS} s, both playing (no bus | on the bus, window threads):")
    for _ in range(rounds):
        saved = os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
        plain = cpu.start_player(folder)  # clicks Play; its window is then covered
        if saved:
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = saved
        on_bus = subprocess.Popen([os.path.join(folder, "orvane")], cwd=folder, env=bus_env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while not listed(bus_env):
            time.sleep(0.01)
        subprocess.run(["playerctl", "-p", "orvane", "play"], env=bus_env, check=True)
        time.sleep(2.0)
        perfs = cpu.start_counting(plain.pid), cpu.start_counting(on_bus.pid)
        (plain_ms, plain_main), (bus_ms, bus_main) = (cpu.counted(perfs[0], plain.pid),
                                                      cpu.counted(perfs[1], on_bus.pid))
        for process in (plain, on_bus):
            process.terminate()
            process.wait()
        ratios.append(bus_ms / plain_ms)
        print(f"  {plain_ms:7.1f} ms, {plain_main:6.1f} ms | {bus_ms:7.1f} ms, "
              f"{bus_main:6.1f} ms  ratio {ratios[-1]:.2f}")
    shutil.rmtree(folder, ignore_errors=True)
    print(f"the player on the bus over the player without: median {statistics.median(ratios):.2f}")


def main():
    address, bus = private_bus()
    try:
        if os.access(STARTUP_BENCH, os.X_OK):
            for round in range(ROUNDS):
                for case, env in (("no session bus", environment(None)),
                                  ("session bus", environment(address))):
                    print(f"-- round {round + 1}, {case}:")
                    sys.stdout.flush()
                    subprocess.run([STARTUP_BENCH, BINARY], env=env, check=False)
        else:
            print(f"no {STARTUP_BENCH}: start times not measured")
        env = environment(address)
        print(f"the name on the bus after the window is found mapped (polled with xdotool "
              f"and playerctl): median {name_after_window(env):.0f} ms")
        follower = subprocess.Popen(["playerctl", "--follow", "--all-players", "status"],
                                    env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        print("-- CPU while playing, with the session bus and playerctl following:")
        side_by_side(address)
        sys.stdout.flush()
        subprocess.run([sys.executable, os.path.join(HERE, "playback_cpu_bench.py"), BINARY],
                       env=env, check=False)
        follower.terminate()
        follower.wait()
    finally:
        os.kill(bus, 15)


if __name__ == "__main__":
    main()
