"""The built player as a test or a benchmark copies it into a folder of its own
(so the cur.lst beside it is that run's alone): the executable with its
adapter modules, the orvane-*.so files that the build puts beside it."""

import glob
import os
import shutil


def player_files(binary, modules=True):
    """The files a copy of the player at `binary` takes: its modules unless
    told not to, then the executable."""
    found = glob.glob(os.path.join(os.path.dirname(binary), "orvane-*.so")) if modules else []
    return found + [binary]


def copy_player(binary, folder, modules=True):
    """Copies the player at `binary` into `folder`, with its modules unless
    told not to; returns the copy's path."""
    *found, _ = player_files(binary, modules)
    for module in found:
        shutil.copy2(module, folder)
    copy = os.path.join(folder, "orvane")
    shutil.copy2(binary, copy)
    return copy
