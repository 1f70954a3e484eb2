#!/usr/bin/env python3
"""layer_probe.py BUILD SOURCE: compiles probes with the very command the build
compiles SOURCE with (compile_commands.json), so with that target's include
folders and flags, and checks that each header of a layer above or of an
adapter's libraries stays out of reach, while the target's own headers and
those of the layers below still compile (the control: a probe that fails
for some other reason proves nothing)."""

import json
import os
import shlex
import subprocess
import sys
import tempfile

# (what the probe includes, whether the target may include it), by the
# folder of src/ the target's sources live in.
FOREIGN = ["<pulse/volume.h>", "<QtCore/QString>", "<gst/gst.h>",
           '"media/gst/gst_media_device.h"', '"volume/pulse/pulse_wave_out.h"',
           '"forms/qt/form_window.h"', '"mpris/qt/mpris_service.h"']
PROBES = {
    "forms": ['"forms/form.h"'],
    "advplayer": ['"advplayer/orvane.h"', '"media/media_device.h"'],
    "head": ['"head/head_form.h"', '"advplayer/orvane.h"', '"volume/wave_out.h"'],
    "mpris": ['"mpris/media_controls.h"', '"head/player.h"'],
}
ABOVE = {
    "forms": ['"advplayer/orvane.h"', '"head/head_form.h"', '"media/media_device.h"'],
    "advplayer": ['"head/head_form.h"', '"instr/instruction.h"', '"mpris/media_controls.h"'],
    "head": ['"mpris/media_controls.h"', '"app/about.h"'],
    "mpris": ['"app/about.h"'],
}


def command_for(build, source):
    for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
        if os.path.realpath(entry["file"]) == os.path.realpath(source):
            return entry["directory"], shlex.split(entry["command"])
    sys.exit(f"the build compiles no {source}")


def compiles(directory, command, source, include, work):
    probe = os.path.join(work, "probe.cpp")
    with open(probe, "w") as f:
        f.write(f"#include {include}\nint probe_uses_nothing();\n")
    args, skip = [], False
    for arg in command:
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif arg in ("-MD", "-MMD") or os.path.realpath(os.path.join(directory, arg)) == \
                os.path.realpath(source):
            pass
        elif arg == "-c":
            pass
        else:
            args.append(arg)
    run = subprocess.run(args + ["-fsyntax-only", probe], cwd=directory, capture_output=True,
                         text=True)
    return run.returncode == 0, run.stderr


def main():
    build, source = sys.argv[1], os.path.realpath(sys.argv[2])
    folder = os.path.basename(os.path.dirname(source))
    directory, command = command_for(build, source)
    faults = []
    with tempfile.TemporaryDirectory() as work:
        for include in PROBES[folder]:
            ok, errors = compiles(directory, command, source, include, work)
            if not ok:
                faults.append(f"{folder} cannot include its own {include}:\n{errors}")
        for include in FOREIGN + ABOVE[folder]:
            ok, errors = compiles(directory, command, source, include, work)
            if ok:
                faults.append(f"{folder} can include {include}, which is not of its layers")
            elif include.strip('<>"') not in errors:
                faults.append(f"{include} failed in {folder} for another reason:\n{errors}")
            else:
                print(f"{folder}: {include} out of reach: {errors.splitlines()[0]}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
