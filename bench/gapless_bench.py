#!/usr/bin/env python3
"""How entries meet, as a user hears them: a sink's monitor, recorded.

Two 2.000 s tones (44.1 kHz stereo, cosines, so that the first sample is a
crest and a lost start shows) are the player's whole playlist; Play is
clicked and `parec -d SINK.monitor` records what the sound server mixed
while the player goes through them and, with Repeat All on, round again.
For each entry heard the figures are: the samples missing at its start and
at its end, and the silence before the next (entries that meet with none
are told apart by their tones). The bound: every entry whole, at most 5 ms
of silence between entries; for WAV and for MP3.

The player plays to a null sink of its own made with norewinds=1. A sink
that rewinds (the server's null sink as it is by default, and a sound
card's) mixes a new stream into what it has rendered already but not yet
played; its monitor has passed that part on to the recorder before, so a
recording misses exactly what the sink rewound of a new stream's start
(the control line below shows it for a plain `pacat` stream), while a
card plays it. With no rewinds a new stream is mixed from where the sink
has got to, and its monitor records what the sink plays, whole.

The MP3s carry the LAME tag (encoder delay 576 and the padding, in the Info
frame) as LAME writes it; GStreamer's lamemp3enc leaves it out, so the
benchmark writes it. GStreamer's parser reads it and the decoder trims by it.
Needs DISPLAY and a sound server (tools/bench starts both).
"""

import array
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import wave
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "lib"))
from player_files import copy_player  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/orvane"
SERVER_SINK = os.environ.get("ORVANE_SINK", "orvane_test")  # rewinds
SINK = "orvane_gapless"  # made here, with no rewinds
RATE = 44100
FRAMES = 2 * RATE  # 2.000 s
AMPLITUDE = 8000
PERIODS = (100, 50)  # samples per period: 441 Hz and 882 Hz, crests at both ends
ROUNDS = 3
GAP_BOUND_MS = 5.0
PLAY_ZONE = (444 + 302, 5 + 87)  # the Play zone of the window at its first place


def tone(period):
    return [round(AMPLITUDE * math.cos(2 * math.pi * n / period)) for n in range(FRAMES)]


def write_wav(path, samples):
    frames = array.array("h")
    for s in samples:
        frames.extend((s, s))
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames.tobytes())


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def mp3_frames(mp3):
    """How many MPEG-1 Layer III frames there are (44.1 kHz)."""
    kbits = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
    count, i = 0, 0
    while i + 4 <= len(mp3):
        if mp3[i] != 0xFF or mp3[i + 1] & 0xFE != 0xFA:
            raise SystemExit(f"the encoder wrote no frame at byte {i}")
        i += 144 * kbits[mp3[i + 2] >> 4] * 1000 // RATE + ((mp3[i + 2] >> 1) & 1)
        count += 1
    return count


def with_lame_tag(mp3, samples, delay=576):
    """The frames behind an Info frame with the LAME tag, as LAME writes them:
    the encoder's delay and its padding, so that a decoder can trim both."""
    frames = mp3_frames(mp3)
    padding = frames * 1152 - delay - samples
    info = bytearray(417)  # 128 kbit/s, silent: no side information
    info[0:4] = bytes([0xFF, 0xFB, 0x90, mp3[3]])
    total = len(mp3) + len(info)
    toc = bytes(min(255, i * 256 // 100) for i in range(100))
    xing = b"Info" + struct.pack(">III", 0xF, frames, total) + toc + struct.pack(">I", 0)
    info[36:36 + len(xing)] = xing
    lame = bytearray(36)
    lame[0:9] = b"LAME3.100"
    lame[9] = 0x01  # constant bit rate
    lame[19] = 192
    lame[21:24] = bytes([delay >> 4, ((delay & 0xF) << 4) | (padding >> 8), padding & 0xFF])
    struct.pack_into(">I", lame, 28, total)
    info[156:192] = lame
    struct.pack_into(">H", info, 190, crc16(info[:190]))
    return bytes(info) + mp3


def write_mp3(path, wav):
    subprocess.run(["gst-launch-1.0", "-q", "filesrc", f"location={wav}", "!", "wavparse", "!",
                    "audioconvert", "!", "lamemp3enc", "target=bitrate", "bitrate=192", "!",
                    "filesink", f"location={path}"], check=True)
    with open(path, "rb") as f:
        mp3 = f.read()
    with open(path, "wb") as f:
        f.write(with_lame_tag(mp3, FRAMES))


def window_of(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def recording(folder, sink, play):
    """The left channel of `sink`'s monitor while `play()` runs."""
    raw = os.path.join(folder, "monitor.raw")
    with open(raw, "wb") as out:
        parec = subprocess.Popen(["parec", "-d", f"{sink}.monitor", "--raw", "--format=s16le",
                                  f"--rate={RATE}", "--channels=2", "--latency-msec=20"],
                                 stdout=out)
        try:
            time.sleep(0.3)
            play()
        finally:
            parec.terminate()
            parec.wait()
    samples = array.array("h")
    with open(raw, "rb") as f:
        samples.frombytes(f.read())
    return samples[0::2]


def record(folder, seconds):
    """The monitor's samples (left channel) over `seconds` of the player playing."""
    player = subprocess.Popen([os.path.join(folder, "orvane")], cwd=folder,
                              env=dict(os.environ, PULSE_SINK=SINK),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while window_of(player.pid) is None:
            if player.poll() is not None:
                raise SystemExit(f"the player ended ({player.returncode}) before its window showed")
            time.sleep(0.01)

        def play():
            subprocess.run(["xdotool", "mousemove", *map(str, PLAY_ZONE), "click", "1"],
                           check=True)
            time.sleep(seconds)
        return recording(folder, SINK, play)
    finally:
        player.terminate()
        player.wait()


def control(folder, tone_a):
    """A plain stream (pacat) of tone A, new, on each sink: what its monitor misses."""
    raw = os.path.join(folder, "a.raw")
    frames = array.array("h")
    for s in tone_a:
        frames.extend((s, s))
    with open(raw, "wb") as f:
        f.write(frames.tobytes())
    for sink, what in ((SERVER_SINK, "rewinds"), (SINK, "no rewinds")):
        left = recording(folder, sink, lambda: subprocess.run(
            ["pacat", "-d", sink, "--raw", "--format=s16le", f"--rate={RATE}", "--channels=2",
             raw], check=True))
        heard = sum(end - first for first, end, _ in sounds(left))
        print(f"  control: a new pacat stream on {sink} ({what}): {FRAMES - heard} of its "
              f"first samples missing from the monitor's recording")


def sounds(left, quiet=2, silence=4):
    """(first, end, cut) of every stretch of sound; `silence` quiet frames end one.
    The last may still be going when the recording stopped: cut."""
    runs, start, still = [], None, 0
    for i, s in enumerate(left):
        if abs(s) > quiet:
            if start is None:
                start = i
            still = 0
        elif start is not None:
            still += 1
            if still >= silence:
                runs.append((start, i - still + 1, False))
                start, still = None, 0
    if start is not None:
        runs.append((start, len(left), True))
    return [r for r in runs if r[1] - r[0] > RATE // 10]  # clicks are not entries


def phase_in(samples, part, period, tolerance):
    """The sample of `samples` that `part` starts at, within one period, or None."""
    scale = max(abs(s) for s in part) / AMPLITUDE or 1
    best, where = None, 0
    for k in range(period):
        err = sum(abs(part[j] - scale * samples[k + j]) for j in range(len(part)))
        if best is None or err < best:
            best, where = err, k
    return where if best / len(part) < tolerance * AMPLITUDE * scale else None


def entries_in(left, first, end, tones, tolerance):
    """The entries heard one after the other in one stretch of sound, as
    (first, end, found): each goes on for as long as it follows its own tone,
    and the next starts where it stops following it (no silence between)."""
    entries = []
    while end - first > RATE // 10:
        part = left[first:end]
        found = None
        for which, (samples, period) in enumerate(zip(tones, PERIODS)):
            start = phase_in(samples, part[:2 * period], period, tolerance)
            if start is not None:
                found = (which, start)
                break
        if found is None:
            entries.append((first, end, None))
            break
        which, start = found
        samples, period = tones[which], PERIODS[which]
        scale = max(abs(s) for s in part[:2 * period]) / AMPLITUDE or 1
        bound = 2 * tolerance * AMPLITUDE * scale
        n, limit = 0, min(FRAMES - start, len(part))
        while n < limit and abs(part[n] - scale * samples[start + n]) <= bound:
            n += 1
        n = max(n, 1)
        back = phase_in(samples[::-1], part[:n][::-1][:2 * period], period, tolerance)
        entries.append((first, first + n, (which, start, back if back is not None else -1)))
        first += n
    return entries


def judge(left, tones, exact):
    """Per entry heard: (which tone, phase at its start, phase at its end, samples
    heard, silence after in ms). A whole entry starts and ends at the phases of
    its first and last samples and has all its samples. An entry the end of
    the recording cut is not judged."""
    tolerance = 0.05 if exact else 0.3
    entries = []
    for first, end, cut in sounds(left):
        found = entries_in(left, first, end, tones, tolerance)
        entries += found[:-1] if cut else found
    heard = []
    for n, (first, end, found) in enumerate(entries):
        gap = (entries[n + 1][0] - end) * 1000 / RATE if n + 1 < len(entries) else None
        heard.append((found, end - first, gap))
    return heard


def report(name, heard):
    gaps = [g for _, _, g in heard if g is not None]
    whole = all(f is not None and f[1] == 0 and f[2] == 0 and n == FRAMES for f, n, _ in heard)
    for found, length, gap in heard:
        which = "?" if found is None else "AB"[found[0]]
        lost = ("not matched" if found is None else
                f"{FRAMES - length} missing; starts {found[1]} and ends {found[2]} samples "
                "into a period off its own")
        after = "" if gap is None else f", then {gap:.1f} ms of silence"
        print(f"  {name} {which}: {length} samples ({length * 1000 / RATE:.1f} ms), {lost}{after}")
    if not gaps:
        print(f"  {name}: no two entries heard")
        return False
    worst = max(gaps)
    met = whole and worst <= GAP_BOUND_MS and len(heard) >= 2
    verdict = "met" if met else "NOT met"
    print(f"  {name}: every entry whole: {'yes' if whole else 'no'}; silence between entries "
          f"median {statistics.median(gaps):.1f} ms, worst {worst:.1f} ms "
          f"(bound {GAP_BOUND_MS} ms): {verdict}")
    return met


def main():
    module = subprocess.run(["pactl", "load-module", "module-null-sink", f"sink_name={SINK}",
                             "norewinds=1"], check=True, capture_output=True, text=True).stdout
    try:
        run()
    finally:
        subprocess.run(["pactl", "unload-module", module.strip()], check=False)


def run():
    folder = tempfile.mkdtemp(prefix="orvane-gapless-")
    copy_player(BINARY, folder)
    tones = [tone(p) for p in PERIODS]
    wavs = []
    for name, samples in zip("ab", tones):
        path = os.path.join(folder, f"{name}.wav")
        write_wav(path, samples)
        wavs.append(path)
    mp3s = []
    for wav in wavs:
        mp3s.append(wav[:-4] + ".mp3")
        write_mp3(mp3s[-1], wav)
    control(folder, tones[0])
    ok = True
    for kind, files, exact in (("WAV", wavs, True), ("MP3", mp3s, False)):
        print(f"{kind}: two 2.000 s tones, A then B and round again, recorded from {SINK}.monitor")
        with open(os.path.join(folder, "cur.lst"), "wb") as f:
            f.write(b"".join(p.encode() + b"\r\n" for p in files))
        for r in range(ROUNDS):
            ok = report(f"{kind} round {r + 1}", judge(record(folder, 8.8), tones, exact)) and ok
    shutil.rmtree(folder)
    if not ok:
        sys.exit(1)


if __name__ == "__main__":
    main()
