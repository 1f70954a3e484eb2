"""Starts a FUSE file system of the tests' own (stalling_fs.py, cutting_fs.py)
with Debian's own Python, whose fusepy it needs, and waits for its mount."""

import os
import subprocess
import time


def start_fuse_server(script, args, mountpoint, log, name):
    """Runs `script` with `args` (the mount point among them), writing to the
    open file `log`, and returns it once `mountpoint` is mounted."""
    server = subprocess.Popen(["/usr/bin/python3", script, *args],
                              stdout=log, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 10
    while not os.path.ismount(mountpoint):
        if server.poll() is not None or time.monotonic() > deadline:
            log.flush()
            with open(log.name) as f:
                raise RuntimeError(f"the {name} file system did not mount: " + f.read())
        time.sleep(0.05)
    return server


def stop_fuse_server(server, mountpoint):
    """Unmounts lazily (a program may still hold a file there) and ends the server."""
    subprocess.run(["umount", "-l", mountpoint], check=False)
    server.terminate()
    try:
        server.wait(timeout=5)
    except subprocess.TimeoutExpired:
        server.kill()
