"""A folder on the cutting file system (cutting_fs.py) for one save, and the
states a power cut during it would leave, laid out again where it was.

    mount = CuttingMount()        # fill mount.seed, then
    mount.start()                 # mount.path holds a copy of it
    ...                           # a save writes under mount.path
    cuts = mount.cuts()           # unmounted: [(call, path, strict, written-back)]
    mount.lay_out(cuts[3][2])     # mount.path, a plain folder now, as that cut left it
    mount.close()

Laid out at the mount's own path, a state keeps the full paths that the save
wrote into its journal and that the next start looks for.
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "cutting_fs.py")
sys.path.append(HERE)
from cutting_fs import load_record  # noqa: E402
from fuse_server import start_fuse_server, stop_fuse_server  # noqa: E402


class CuttingMount:
    def __init__(self):
        self.base = tempfile.mkdtemp(prefix="orvane-cutting-")
        os.chmod(self.base, 0o755)
        self.seed = os.path.join(self.base, "seed")
        self.path = os.path.join(self.base, "mount")
        self.record = os.path.join(self.base, "record")
        os.mkdir(self.seed)
        os.mkdir(self.path)
        self.server = None

    def start(self):
        self.log = open(os.path.join(self.base, "server.log"), "w")
        self.server = start_fuse_server(SERVER, [self.seed, self.path, self.record], self.path,
                                        self.log, "cutting")

    def server_log(self):
        self.log.flush()
        with open(self.log.name) as f:
            return f.read()

    def cuts(self):
        """Unmounts (every program using the mount has ended) and gives what a
        cut would have left after each call, the first entry before any."""
        for _ in range(100):
            if subprocess.run(["umount", self.path], stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.1)  # a program that just ended may still hold a file there
        else:
            raise RuntimeError("the cutting file system stayed busy")
        self.server.wait(timeout=30)
        self.log.close()
        if not os.path.exists(self.record):
            raise RuntimeError("the cutting file system left no record: " + self.server_log())
        return load_record(self.record)

    def clear(self):
        for name in os.listdir(self.path):
            full = os.path.join(self.path, name)
            if os.path.isdir(full) and not os.path.islink(full):
                shutil.rmtree(full)
            else:
                os.unlink(full)

    def lay_out(self, view):
        """Makes the unmounted mount point hold that state, and nothing else."""
        self.clear()
        made = {}
        for relative, (kind, mode, uid, gid, content, ino) in view.items():
            full = self.path + relative
            if kind == stat.S_IFREG and ino in made:
                os.link(made[ino], full)
                continue
            if kind == stat.S_IFLNK:
                os.symlink(content, full)
                os.lchown(full, uid, gid)
                continue
            if kind == stat.S_IFDIR and relative:
                os.mkdir(full)
            elif kind == stat.S_IFREG:
                with open(full, "wb") as f:
                    f.write(content)
            os.chown(full, uid, gid)
            os.chmod(full, mode)
            made[ino] = full

    def close(self):
        if self.server is not None and self.server.poll() is None:
            stop_fuse_server(self.server, self.path)
        shutil.rmtree(self.base, ignore_errors=True)
