#!/usr/bin/env python3
"""Soak of the serial line: the simulator plays the demonstration over a pseudo-terminal with
corrupted frames, noise and split frames, and the decoder reads it live from its port.

The simulator repeats a seeded run exactly, so two more runs of it into files say what it sent:
once without faults (the frames themselves), once with them (the byte stream on the line). A
frame is sent intact when its bytes are in the stream. The framing rules, applied here apart
from the program (panel_line.py), say which frames a receiver must print: every intact frame,
except where a false frame start in the noise passes the 8-bit checksum by chance and takes the
bytes of the real frame it overlaps. Those false frames are counted and reported as such.

The live output must equal, line for line, the decoding of exactly those frames; the bytes the
decoder recorded must be the stream the simulator sent; the decoder's and the simulator's memory
and descriptors, sampled every second, must stay flat. Prints a table of the samples and one of
the frames; exits 1 when any check fails.

Usage: soak.py [--frames N] [--build DIR] [--seed N]
"""

import argparse
import os
import pathlib
import signal
import struct
import subprocess
import sys
import tempfile
import time

from panel_line import FRAME_SIZE, valid_frames

FAULTS = ["--corrupt", "0.05", "--garbage", "0.3", "--split"]
INTERVAL_MS = "42"  # just above the 41.67 ms a frame takes on the line
MAGIC = b"RXP4417 timed capture 1\n"
# Memory may settle in the first third of the run; after it, growth beyond this is a leak.
RSS_SLACK_KB = 512


def sim_output(sim, seed, frames, faults, path):
    subprocess.run([sim, "--seed", str(seed), "--count", str(frames), "--interval", INTERVAL_MS,
                    *faults, "--output", str(path)], check=True, stderr=subprocess.DEVNULL)
    return path.read_bytes()


def recorded_bytes(capture):
    """The bytes of a timed capture's records."""
    assert capture.startswith(MAGIC), "the recording is not a timed capture"
    out = bytearray()
    at = len(MAGIC)
    while at + 12 <= len(capture):
        _, length = struct.unpack_from("<QI", capture, at)
        out += capture[at + 12:at + 12 + length]
        at += 12 + length
    return bytes(out)


def process_figures(pid):
    """Resident memory in kB and open descriptors of a running process."""
    try:
        with open(f"/proc/{pid}/status") as status:
            rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
        return rss, len(os.listdir(f"/proc/{pid}/fd"))
    except (OSError, StopIteration):
        return None


def flat(samples, index):
    """Descriptors never change after the first sample; memory stops growing after a third."""
    values = [sample[index] for sample in samples if sample[index] is not None]
    if len(values) < 3:
        return True, "too few samples"
    fds = [fd for _, fd in values]
    third = len(values) // 3
    settled = max(rss for rss, _ in values[:third + 1])
    grown = max(rss for rss, _ in values[third:]) - settled
    ok = len(set(fds)) == 1 and grown <= RSS_SLACK_KB
    return ok, f"descriptors {min(fds)}..{max(fds)}, memory {grown:+d} kB after the first third"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--frames", type=int, default=5000,
                        help="frames to send (default 5000, about three and a half minutes)")
    parser.add_argument("--build", default=str(pathlib.Path(__file__).resolve().parent.parent
                                               / "build"), help="the build folder")
    parser.add_argument("--seed", type=int, default=4417)
    args = parser.parse_args()
    sim = os.path.join(args.build, "tools/sim/rxp4417-sim")
    decode = os.path.join(args.build, "tools/decode/rxp4417-decode")

    with tempfile.TemporaryDirectory(prefix="rxp4417-soak-") as scratch:
        scratch = pathlib.Path(scratch)
        clean = sim_output(sim, args.seed, args.frames, [], scratch / "clean.bin")
        stream = sim_output(sim, args.seed, args.frames, FAULTS, scratch / "line.bin")
        sent = [clean[i:i + FRAME_SIZE] for i in range(0, len(clean), FRAME_SIZE)]

        # Where each frame lies in the stream when it went out intact.
        intact = {}
        at = 0
        for number, frame in enumerate(sent):
            found = stream.find(frame, at)
            if found >= 0:
                intact[found] = number
                at = found + FRAME_SIZE
        printed = valid_frames(stream)
        false_frames = [(offset, frame) for offset, frame in printed if offset not in intact]
        printed_intact = {offset for offset, _ in printed if offset in intact}
        overlapped = 0
        unexplained = 0
        for offset in intact:
            if offset in printed_intact:
                continue
            if any(start < offset + FRAME_SIZE and offset < start + FRAME_SIZE
                   for start, _ in false_frames):
                overlapped += 1
            else:
                unexplained += 1
        (scratch / "expected.bin").write_bytes(b"".join(frame for _, frame in printed))
        expected = subprocess.run([decode, str(scratch / "expected.bin")], check=True,
                                  capture_output=True).stdout

        # The live run.
        live_out = open(scratch / "live.jsonl", "wb")
        simulator = subprocess.Popen(
            [sim, "--seed", str(args.seed), "--count", str(args.frames), "--interval",
             INTERVAL_MS, *FAULTS, "--wait-reader"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        port = simulator.stdout.readline().strip()
        decoder = subprocess.Popen([decode, "--port", port, "--record",
                                    str(scratch / "live.capture")],
                                   stdout=live_out, stderr=subprocess.PIPE, text=True)
        samples = []
        started = time.monotonic()
        while simulator.poll() is None:
            time.sleep(1)
            with open(scratch / "live.jsonl", "rb") as lines:
                count = lines.read().count(b"\n")
            samples.append((time.monotonic() - started, count,
                            process_figures(decoder.pid), process_figures(simulator.pid)))
        sim_errors = simulator.stderr.read()
        # The simulator's end closes the line: the decoder sees its device go away.
        try:
            decode_errors = decoder.communicate(timeout=10)[1]
        except subprocess.TimeoutExpired:
            decoder.send_signal(signal.SIGTERM)
            decode_errors = decoder.communicate(timeout=30)[1] + "(still running: stopped)"
        live_out.close()
        live = (scratch / "live.jsonl").read_bytes()
        line = recorded_bytes((scratch / "live.capture").read_bytes())

    print(f"{'seconds':>8} {'lines':>7} {'decoder kB':>11} {'fds':>4} {'simulator kB':>13} "
          f"{'fds':>4}")
    samples = [sample for sample in samples if sample[2] and sample[3]]
    step = max(1, len(samples) // 12)
    for index, (seconds, count, dec, simf) in enumerate(samples):
        if index % step and index != len(samples) - 1:
            continue
        print(f"{seconds:8.0f} {count:7d} {dec[0]:>11} {dec[1]:>4} {simf[0]:>13} {simf[1]:>4}")
    print()

    checks = [
        ("the live output equals the decoding of the frames that must be printed",
         live == expected),
        ("the decoder read the stream the simulator sent, byte for byte", line == stream),
        ("every intact frame missing is one a false frame overlapped", unexplained == 0),
        ("the simulator exited 0", simulator.returncode == 0),
        ("the decoder ended when the line went away (exit 1)",
         decoder.returncode == 1 and "the device went away" in decode_errors),
    ]
    for name, index in (("decoder", 2), ("simulator", 3)):
        ok, detail = flat(samples, index)
        checks.append((f"the {name}'s memory and descriptors stay flat ({detail})", ok))
    rows = [
        ("frames sent", len(sent)),
        ("  sent intact", len(intact)),
        ("  sent with a wrong checksum", len(sent) - len(intact)),
        ("frames a receiver must print", len(printed)),
        ("  intact frames", len(printed_intact)),
        ("  false frames (noise that passed the 8-bit checksum)", len(false_frames)),
        ("intact frames lost to a false frame overlapping them", overlapped),
        ("lines printed live", live.count(b"\n")),
        ("bytes on the line", len(stream)),
    ]
    for name, value in rows:
        print(f"{name:<56} {value:>8}")
    print(f"simulator: {sim_errors.strip().splitlines()[-1] if sim_errors.strip() else ''}")
    print(f"decoder: {decode_errors.strip().splitlines()[-1] if decode_errors.strip() else ''}")
    print()
    failed = 0
    for name, ok in checks:
        print(f"{'ok  ' if ok else 'FAIL'} {name}")
        failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
