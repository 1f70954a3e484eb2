"""A private session bus for the benchmarks' players and clients."""

import subprocess


def private_bus():
    """Starts a session bus of its own; returns its address and the daemon's pid."""
    out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                          "--print-pid=1"], check=True, capture_output=True, text=True).stdout
    address, pid = out.split()[:2]
    return address, int(pid)
