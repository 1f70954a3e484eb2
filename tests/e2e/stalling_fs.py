"""A file system that stops answering when told: what a network mount does
when its server goes away.

Run with Debian's own Python (its fusepy):
    /usr/bin/python3 stalling_fs.py BACKING MOUNTPOINT RULES

It mounts BACKING at MOUNTPOINT, passing every call through. RULES is a
file outside the mount, read at every call; while one of its lines matches
a call, the call waits (its caller hangs in the kernel) until the line is
gone. A line is

    read NAME     reads of files named NAME wait
    open NAME N   opens of NAME after the first N wait (0: every open)
    all           every call waits, as on a mount whose server is gone

The tests use it through StallingMount (stalling_mount.py).
"""

import errno
import os
import sys
import threading
import time

sys.path.append("/usr/lib/python3/dist-packages")
from fusepy import FUSE, FuseOSError, Operations  # noqa: E402


class Stalling(Operations):
    def __init__(self, backing, rules):
        self.backing = backing
        self.rules = rules
        self.opens = {}
        self.counting = threading.Lock()

    def _rules(self):
        try:
            with open(self.rules) as f:
                return [line.split() for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def _matches(self, call, name, opens):
        for rule in self._rules():
            if rule[0] == "all":
                return True
            if rule[0] == call == "read" and rule[1:2] == [name]:
                return True
            if rule[0] == call == "open" and rule[1:2] == [name] and opens > int(rule[2]):
                return True
        return False

    def _wait(self, call, path, opens=0):
        name = os.path.basename(path)
        while self._matches(call, name, opens):
            time.sleep(0.05)

    def _real(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def __call__(self, op, path, *args):
        if op not in ("read", "open", "init", "destroy"):
            self._wait(op, path)
        try:
            return super().__call__(op, path, *args)
        except OSError as error:
            raise FuseOSError(error.errno or errno.EIO)

    def getattr(self, path, fh=None):
        st = os.lstat(self._real(path))
        keys = ("st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime", "st_mtime",
                "st_ctime", "st_ino")
        attrs = {key: getattr(st, key) for key in keys}
        attrs.update(st_atime=st.st_atime_ns / 1e9, st_mtime=st.st_mtime_ns / 1e9,
                     st_ctime=st.st_ctime_ns / 1e9)
        return attrs

    def access(self, path, mode):
        if not os.access(self._real(path), mode):
            raise FuseOSError(errno.EACCES)

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._real(path))

    def open(self, path, flags):
        with self.counting:
            self.opens[path] = self.opens.get(path, 0) + 1
            opens = self.opens[path]
        self._wait("all", path)
        self._wait("open", path, opens)
        return os.open(self._real(path), flags & ~os.O_NONBLOCK)

    def create(self, path, mode, fi=None):
        return os.open(self._real(path), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)

    def read(self, path, size, offset, fh):
        self._wait("all", path)
        self._wait("read", path)
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        os.truncate(self._real(path), length)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        os.fsync(fh)

    def release(self, path, fh):
        os.close(fh)

    def unlink(self, path):
        os.unlink(self._real(path))

    def rename(self, old, new):
        os.rename(self._real(old), self._real(new))

    def link(self, target, source):
        os.link(self._real(source), self._real(target))

    def mkdir(self, path, mode):
        os.mkdir(self._real(path), mode)

    def rmdir(self, path):
        os.rmdir(self._real(path))

    def chmod(self, path, mode):
        os.chmod(self._real(path), mode)

    def utimens(self, path, times=None):
        os.utime(self._real(path), times)

    def statfs(self, path):
        st = os.statvfs(self._real(path))
        keys = ("f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files",
                "f_flag", "f_frsize", "f_namemax")
        return {key: getattr(st, key) for key in keys}


if __name__ == "__main__":
    backing, mountpoint, rules = sys.argv[1:4]
    FUSE(Stalling(os.path.abspath(backing), os.path.abspath(rules)), mountpoint,
         foreground=True, nothreads=False, allow_other=True, default_permissions=True)
