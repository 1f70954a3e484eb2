#!/usr/bin/env python3
"""What the desktop's media controls cost the player.

Start: startup_bench (start of the executable to the X server mapping the
window, resident memory, idle CPU) run in alternating rounds with no session
bus at all and with a private one, which the player joins and takes its name
on; then how long after the window mapped the name is there. CPU while
playing: playback_cpu_bench.py run with the bus and `playerctl --follow`
listening, as a desktop panel does, under the same 1.3x bound.
Needs DISPLAY and a sound server (tools/bench starts both).
"""

import os
import statistics
import subprocess
import sys
import tempfile
import shutil
import time

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/orvane"
STARTUP_BENCH = os.path.join(os.path.dirname(BINARY), "startup_bench")
HERE = os.path.dirname(os.path.abspath(__file__))
ROUNDS = 2


def private_bus():
    out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                          "--print-pid=1"], check=True, capture_output=True, text=True).stdout
    address, pid = out.split()[:2]
    return address, int(pid)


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
    shutil.copy2(BINARY, os.path.join(folder, "orvane"))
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
        sys.stdout.flush()
        subprocess.run([sys.executable, os.path.join(HERE, "playback_cpu_bench.py"), BINARY],
                       env=env, check=False)
        follower.terminate()
        follower.wait()
    finally:
        os.kill(bus, 15)


if __name__ == "__main__":
    main()
