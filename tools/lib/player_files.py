"""The built player as a test or a benchmark copies it into a folder of its own
(so the cur.lst beside it is that run's alone): the executable with its
adapter modules, the orvane-*.so files that the build puts beside it."""

import glob
import os
import shutil


def copy_player(binary, folder, modules=True):
    """Copies the player at `binary` into `folder`, with its modules unless
    told not to; returns the copy's path."""
    if modules:
        for module in glob.glob(os.path.join(os.path.dirname(binary), "orvane-*.so")):
            shutil.copy2(module, folder)
    copy = os.path.join(folder, "orvane")
    shutil.copy2(binary, copy)
    return copy
