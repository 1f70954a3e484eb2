#!/usr/bin/env python3
"""Start-up on Wayland: the player beside a bare Qt 6 frameless window of the
same size, from starting the executable to its window mapped by the
compositor, under a weston of the benchmark's own (headless, pixman).

A Wayland window maps when its surface first commits a buffer after it has
acknowledged the compositor's first configure; the client's own protocol log
(WAYLAND_DEBUG=client, on its standard error) shows that commit, read as it
is written. Both pay the same for the log. The two start in turns, the order
swapped every round; the verdict is the median of the rounds' ratios.
"""

import os
import re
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
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 15
BOUND = 1.3
GIVE_UP = 20  # seconds
SOCKET = "orvane-bench"

ACK = re.compile(r"-> xdg_surface@\d+\.ack_configure\(")
ATTACH = re.compile(r"-> wl_surface@(\d+)\.attach\(wl_buffer@")
COMMIT = re.compile(r"-> wl_surface@(\d+)\.commit\(\)")


class Weston:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="orvane-bench-weston-")
        self.runtime = os.path.join(self.folder, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--width=1200",
             "--height=760", f"--socket={SOCKET}", "--idle-time=0"],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + GIVE_UP
        while not os.path.exists(os.path.join(self.runtime, SOCKET)):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise SystemExit("weston did not start")
            time.sleep(0.05)
        time.sleep(1)  # its shell client starts after the socket is there

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)


def mapped_after(binary, runtime, folder):
    """Milliseconds from starting `binary` to its first window mapped."""
    env = dict(os.environ, WAYLAND_DISPLAY=SOCKET, XDG_RUNTIME_DIR=runtime,
               QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client")
    env.pop("DISPLAY", None)
    started = time.monotonic()
    process = subprocess.Popen([binary], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, errors="replace")
    acknowledged, attached, result = False, set(), None
    try:
        for line in process.stderr:
            if ACK.search(line):
                acknowledged = True
            elif (match := ATTACH.search(line)) and acknowledged:
                attached.add(match.group(1))
            elif (match := COMMIT.search(line)) and match.group(1) in attached:
                result = (time.monotonic() - started) * 1000
                break
            if time.monotonic() - started > GIVE_UP:
                break
    finally:
        process.kill()
        process.wait()
        process.stderr.close()
    if result is None:
        raise SystemExit(f"{os.path.basename(binary)} mapped no window")
    return result


def main():
    weston = Weston()
    folder = tempfile.mkdtemp(prefix="orvane-bench-")
    try:
        player = copy_player(BINARY, folder)
        open(os.path.join(folder, "cur.lst"), "wb").close()
        times = {"player": [], "bare": []}
        ratios = []
        mapped_after(BARE, weston.runtime, folder)  # the libraries into the page cache
        mapped_after(player, weston.runtime, folder)
        for round_ in range(ROUNDS):
            order = [("player", player), ("bare", BARE)]
            if round_ % 2:
                order.reverse()
            got = {name: mapped_after(binary, weston.runtime, folder) for name, binary in order}
            for name, ms in got.items():
                times[name].append(ms)
            ratios.append(got["player"] / got["bare"])
        for name in ("player", "bare"):
            print(f"{name}: start to mapped on Wayland, median {statistics.median(times[name]):.1f} ms"
                  f" (min {min(times[name]):.1f}, max {max(times[name]):.1f}, {ROUNDS} rounds)")
        ratio = statistics.median(ratios)
        verdict = "within" if ratio <= BOUND else "OVER"
        print(f"ratio player/bare: median {ratio:.2f} ({verdict} the bound {BOUND})")
        return 0 if ratio <= BOUND else 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        weston.stop()


if __name__ == "__main__":
    sys.exit(main())
