"""A file system that knows what a power cut would leave of it, at every call.

Run with Debian's own Python (its fusepy):
    /usr/bin/python3 cutting_fs.py SEED MOUNTPOINT RECORD

It mounts at MOUNTPOINT a file system held in memory, which starts as a copy
of the folder SEED (owners, modes and hard links kept) and, as a disk that has
flushed everything, holds all of it durably. From then on it tracks two views
of what a cut would keep:

    strict        a file's bytes as its last fsync left them, a folder's
                  names as its last fsync left them: unsynced data and names
                  are lost
    written-back  a file's bytes as they are (the disk wrote them back on its
                  own), a folder's names as its last fsync left them:
                  unsynced names, new folders among them, are lost

A new folder holds no names durably until it is flushed itself, and is
reached only through names its parent holds durably. After every call that
changes anything, both views are noted; when the file system is unmounted,
RECORD receives them all (a pickle, see load_record), the first one being the
state before any call. Owners, modes and times are taken as they stand.

The tests use it through CuttingMount (cutting_mount.py).
"""

import errno
import os
import pickle
import stat
import sys
import time

sys.path.append("/usr/lib/python3/dist-packages")
from fusepy import FUSE, FuseOSError, Operations, fuse_get_context  # noqa: E402


class Node:
    def __init__(self, ino, mode, uid, gid):
        self.ino = ino
        self.mode = mode
        self.uid, self.gid = uid, gid
        self.data = bytearray()   # a file's bytes
        self.synced = b""         # a file's bytes at its last fsync
        self.names = {}           # a folder's names: name -> Node
        self.synced_names = {}    # a folder's names at its last fsync
        self.target = ""          # a symbolic link's
        self.links = 0
        self.times = [time.time_ns()] * 3  # access, modification, change

    def kind(self):
        return stat.S_IFMT(self.mode)

    def touch(self):
        self.times[1] = self.times[2] = time.time_ns()


def durable_view(root, strict):
    """What a cut leaves: {path: (kind, mode, uid, gid, content, ino)}, folders
    before what they hold; content is a file's bytes or a link's target."""
    view = {}

    def walk(node, path):
        content = ((node.synced if strict else bytes(node.data)) if node.kind() == stat.S_IFREG
                   else node.target)
        view[path] = (node.kind(), stat.S_IMODE(node.mode), node.uid, node.gid, content, node.ino)
        for name, child in sorted(node.synced_names.items()):
            walk(child, path + "/" + name)
    walk(root, "")
    return view


class Cutting(Operations):
    use_ns = True

    def __init__(self, seed, record):
        self.record = record
        self.next_ino = 1
        self.handles = {}
        self.next_handle = 1
        self.root = self._seed(seed, {})
        self.cuts = [("start", "", durable_view(self.root, True),
                      durable_view(self.root, False))]

    # The copy of SEED, all of it durable.
    def _seed(self, path, seen):
        st = os.lstat(path)
        if st.st_ino in seen:
            node = seen[st.st_ino]
            node.links += 1
            return node
        node = self._node(st.st_mode, st.st_uid, st.st_gid)
        seen[st.st_ino] = node
        node.links = 1
        if stat.S_ISDIR(st.st_mode):
            for name in os.listdir(path):
                node.names[name] = self._seed(os.path.join(path, name), seen)
            node.synced_names = dict(node.names)
        elif stat.S_ISLNK(st.st_mode):
            node.target = os.readlink(path)
        else:
            with open(path, "rb") as f:
                node.data = bytearray(f.read())
            node.synced = bytes(node.data)
        return node

    def _node(self, mode, uid=None, gid=None):
        if uid is None:
            uid, gid, _ = fuse_get_context()
        node = Node(self.next_ino, mode, uid, gid)
        self.next_ino += 1
        return node

    def _find(self, path):
        node = self.root
        for part in filter(None, path.split("/")):
            if node.kind() != stat.S_IFDIR or part not in node.names:
                raise FuseOSError(errno.ENOENT)
            node = node.names[part]
        return node

    def _parent(self, path):
        folder, name = path.rsplit("/", 1)
        parent = self._find(folder)
        if parent.kind() != stat.S_IFDIR:
            raise FuseOSError(errno.ENOTDIR)
        return parent, name

    def _file(self, path, fh):
        return self.handles[fh] if fh in self.handles else self._find(path)

    def _open(self, node):
        self.handles[self.next_handle] = node
        self.next_handle += 1
        return self.next_handle - 1

    def _add(self, path, node):
        parent, name = self._parent(path)
        if name in parent.names:
            raise FuseOSError(errno.EEXIST)
        parent.names[name] = node
        node.links += 1
        parent.touch()
        return node

    def _drop(self, parent, name):
        node = parent.names.pop(name)
        node.links -= 1
        node.times[2] = time.time_ns()
        parent.touch()

    # Every call that may change the state is noted, whatever its outcome.
    def __call__(self, op, *args):
        try:
            return super().__call__(op, *args)
        finally:
            if op in ("mkdir", "create", "write", "truncate", "fsync", "fsyncdir", "rename",
                      "link", "unlink", "rmdir", "symlink", "chmod", "chown", "utimens"):
                path = args[0] if args and isinstance(args[0], str) else ""
                self.cuts.append((op, path, durable_view(self.root, True),
                                  durable_view(self.root, False)))

    def destroy(self, path):
        with open(self.record + ".new", "wb") as f:
            pickle.dump(self.cuts, f)
        os.replace(self.record + ".new", self.record)

    def getattr(self, path, fh=None):
        node = self._file(path, fh)
        size = len(node.data) if node.kind() == stat.S_IFREG else len(node.target)
        links = node.links + (sum(1 for child in node.names.values()
                                  if child.kind() == stat.S_IFDIR) + 1
                              if node.kind() == stat.S_IFDIR else 0)
        return {"st_mode": node.mode, "st_ino": node.ino, "st_nlink": links,
                "st_uid": node.uid, "st_gid": node.gid, "st_size": size,
                "st_atime": node.times[0], "st_mtime": node.times[1], "st_ctime": node.times[2],
                "st_blocks": (size + 511) // 512}

    def readdir(self, path, fh):
        return [".", ".."] + list(self._find(path).names)

    def readlink(self, path):
        return self._find(path).target

    def mkdir(self, path, mode):
        self._add(path, self._node(stat.S_IFDIR | (mode & 0o7777)))

    def rmdir(self, path):
        parent, name = self._parent(path)
        node = parent.names.get(name)
        if node is None:
            raise FuseOSError(errno.ENOENT)
        if node.names:
            raise FuseOSError(errno.ENOTEMPTY)
        self._drop(parent, name)

    def create(self, path, mode, fi=None):
        return self._open(self._add(path, self._node(stat.S_IFREG | (mode & 0o7777))))

    def open(self, path, flags):
        return self._open(self._find(path))

    def release(self, path, fh):
        self.handles.pop(fh, None)

    def read(self, path, size, offset, fh):
        return bytes(self._file(path, fh).data[offset:offset + size])

    def write(self, path, data, offset, fh):
        node = self._file(path, fh)
        if offset > len(node.data):
            node.data.extend(bytes(offset - len(node.data)))
        node.data[offset:offset + len(data)] = data
        node.touch()
        return len(data)

    def truncate(self, path, length, fh=None):
        node = self._file(path, fh)
        del node.data[length:]
        node.data.extend(bytes(length - len(node.data)))
        node.touch()

    def fsync(self, path, datasync, fh):
        node = self._file(path, fh)
        node.synced = bytes(node.data)

    def fsyncdir(self, path, datasync, fh):
        node = self._find(path)
        node.synced_names = dict(node.names)

    def flush(self, path, fh):
        return 0

    def unlink(self, path):
        parent, name = self._parent(path)
        if name not in parent.names:
            raise FuseOSError(errno.ENOENT)
        self._drop(parent, name)

    def rename(self, old, new):
        old_parent, old_name = self._parent(old)
        new_parent, new_name = self._parent(new)
        node = old_parent.names.get(old_name)
        if node is None:
            raise FuseOSError(errno.ENOENT)
        replaced = new_parent.names.get(new_name)
        if replaced is node:
            return
        if replaced is not None:
            if replaced.kind() == stat.S_IFDIR and replaced.names:
                raise FuseOSError(errno.ENOTEMPTY)
            self._drop(new_parent, new_name)
        self._drop(old_parent, old_name)
        new_parent.names[new_name] = node
        node.links += 1

    def link(self, target, source):
        node = self._find(source)
        self._add(target, node)
        node.times[2] = time.time_ns()

    def symlink(self, target, source):
        node = self._node(stat.S_IFLNK | 0o777)
        node.target = source
        self._add(target, node)

    def chmod(self, path, mode):
        node = self._find(path)
        node.mode = stat.S_IFMT(node.mode) | (mode & 0o7777)
        node.times[2] = time.time_ns()

    def chown(self, path, uid, gid):
        node = self._find(path)
        node.uid = node.uid if uid in (-1, 0xFFFFFFFF) else uid
        node.gid = node.gid if gid in (-1, 0xFFFFFFFF) else gid
        node.times[2] = time.time_ns()

    def utimens(self, path, times=None):
        node = self._find(path)
        now = time.time_ns()
        node.times[0], node.times[1] = times if times else (now, now)
        node.times[2] = now

    def statfs(self, path):
        return {"f_bsize": 4096, "f_frsize": 4096, "f_blocks": 1 << 20, "f_bfree": 1 << 19,
                "f_bavail": 1 << 19, "f_files": 1 << 16, "f_ffree": 1 << 15,
                "f_favail": 1 << 15, "f_namemax": 255}


def load_record(path):
    """[(call, path, strict view, written-back view)], one for each call noted."""
    with open(path, "rb") as f:
        return pickle.load(f)


if __name__ == "__main__":
    seed, mountpoint, record = sys.argv[1:4]
    # No caching in the kernel: every call reaches the model as the program
    # makes it, and a write of a few kilobytes comes as several, which a cut
    # can fall between.
    FUSE(Cutting(os.path.abspath(seed), os.path.abspath(record)), mountpoint,
         foreground=True, nothreads=True, allow_other=True, default_permissions=True,
         use_ino=True, direct_io=True, hard_remove=True, attr_timeout=0, entry_timeout=0,
         negative_timeout=0, max_write=4096, fsname="cutting")
