"""A folder on a mount that stops answering when a test says so (stalling_fs.py).

A call that stalls hangs in the kernel, beyond the reach of any signal, until
the rule is lifted: every test lifts its rules before it ends, and close()
lifts them all before it unmounts.
"""

import os
import shutil
import tempfile
import time

from fuse_server import start_fuse_server, stop_fuse_server

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stalling_fs.py")


class StallingMount:
    def __init__(self):
        self.base = tempfile.mkdtemp(prefix="orvane-stalling-")
        self.backing = os.path.join(self.base, "backing")
        self.path = os.path.join(self.base, "mount")
        self.rules = os.path.join(self.base, "rules")
        os.mkdir(self.backing)
        os.mkdir(self.path)
        os.chmod(self.base, 0o755)
        self.log = open(os.path.join(self.base, "server.log"), "w")
        self.server = start_fuse_server(SERVER, [self.backing, self.path, self.rules], self.path,
                                        self.log, "stalling")

    def stall(self, *rules):
        """Calls matching these rules (see stalling_fs.py) wait from now on."""
        with open(self.rules + ".new", "w") as f:
            f.write("".join(rule + "\n" for rule in rules))
        os.replace(self.rules + ".new", self.rules)

    def answer(self):
        """Every waiting call goes on, and none waits again."""
        if os.path.exists(self.rules):
            os.remove(self.rules)

    def close(self):
        self.answer()
        time.sleep(0.2)  # calls still waiting see the rules gone
        stop_fuse_server(self.server, self.path)
        self.log.close()
        shutil.rmtree(self.base, ignore_errors=True)
