#!/usr/bin/env python3
"""Side-by-side performance of the monitor, the decoder and the assembler.

Each window program (the monitor, a minimal Qt window of 40 edit boxes built in
bench/ as the floor, and CuteCom when it is installed) runs pinned to a core of
its own under an Xvfb of its own, fed over a pseudo-terminal by rxp4417-sim
pinned to another core, at the line's limit (24 frames a second), on two
streams where every item changes in every frame: one of two states in turn
(bench/every-item-changes.jsonl) and one whose values vary as a panel's do
(bench/varied-values.jsonl); the monitor and CuteCom also on frames that change
nothing. The programs take turns, round after round, so that a busy machine
weighs on all of them alike. The decoder runs beside a floor that reads its
input, checks every 80-byte block and writes as many bytes as the decoder does.
The window's frame-to-screen latency is measured on both streams, alone and
beside a core kept busy. Prints one table with the ratios.

No measured program ever opens a serial device of the machine: each runs in a
private mount namespace where /dev/ttyS* are /dev/null, and is given only the
simulator's pseudo-terminal.

Needs: a Release build (cmake -S . -B build -DCMAKE_BUILD_TYPE=Release), the
packages xvfb, x11-utils (xev), xdotool and util-linux (unshare, taskset);
CuteCom (apt-get install cutecom) for its column, which is otherwise left out
with a note.

Usage: scripts/compare-performance.py [--build build] [--rounds 5] [--seconds 20]
                                     [--latency-frames 20000]
"""

import argparse
import json
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

FRAME_SIZE = 80
LINE_INTERVAL_MS = "41.67"  # one 80-byte frame at 19200 bit/s, ten bits a byte
CAPTURE_FRAMES = 100 * 1024 * 1024 // FRAME_SIZE

# Where the monitor's connect button and CuteCom's Open button are, in their windows.
MONITOR_CONNECT = (688, 124)
CUTECOM_OPEN = (48, 42)


def fail(message):
    sys.exit(f"compare-performance: {message}")


class TScratch:
    """A folder for one run's files, removed at the end."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="rxp4417-compare-")

    def file(self, name):
        return os.path.join(self.path, name)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def stop(process):
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def hidden_serial_devices(command, cores):
    """Command run pinned to cores, in a mount namespace where /dev/ttyS* are /dev/null."""
    binds = "for d in /dev/ttyS*; do [ -e \"$d\" ] && mount --bind /dev/null \"$d\"; done; "
    unshare = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-r", "-m"]
    return unshare + ["sh", "-c", binds + 'exec taskset -c "$0" "$@"', cores] + command


class TDisplay:
    """An Xvfb of one's own, and a watch on the windows mapped on it."""

    def __init__(self, number, cores):
        self.name = f":{number}"
        self.server = subprocess.Popen(
            ["taskset", "-c", cores, "Xvfb", self.name, "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("QT_QPA_PLATFORM", None)
        deadline = time.monotonic() + 10
        while subprocess.run(["xdpyinfo"], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if time.monotonic() > deadline or self.server.poll() is not None:
                fail(f"Xvfb {self.name} did not start")
            time.sleep(0.05)
        self.watch = subprocess.Popen(
            ["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env)
        self.pending = b""
        time.sleep(0.3)

    def wait_for_map(self, timeout):
        """Seconds until the next top-level window is mapped, or None."""
        deadline = time.monotonic() + timeout
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                if line.startswith(b"MapNotify"):
                    return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.watch.stdout], [], [], left)
            if ready:
                self.pending += os.read(self.watch.stdout.fileno(), 65536)

    def window_of(self, pid):
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                str(pid), "--name", "."], env=self.env, capture_output=True,
                               text=True, timeout=10)
        ids = found.stdout.split()
        return ids[0] if ids else None

    def click(self, window, position):
        subprocess.run(["xdotool", "mousemove", "--window", window, str(position[0]),
                        str(position[1]), "click", "1"], env=self.env, check=True)

    def close(self):
        stop(self.watch)
        stop(self.server)


def cpu_seconds(pid):
    """CPU time of every thread of pid, from the scheduler's nanosecond counts."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
            total += int(stat.read().split()[0])
    return total / 1e9


def wakeups(pid):
    """Context switches of each thread: {name: count}; each is a sleep ended or a preemption."""
    counts = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                name = comm.read().strip()
            with open(f"/proc/{pid}/task/{task}/status") as status:
                text = status.read()
        except FileNotFoundError:
            continue
        switches = sum(int(n) for n in re.findall(r"_ctxt_switches:\s+(\d+)", text))
        counts[f"{name}/{task}"] = switches
    return counts


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        kb = int(re.search(r"VmRSS:\s+(\d+)", status.read()).group(1))
    return kb / 1024


def holds(pid, path):
    target = os.path.realpath(path)
    try:
        return any(os.path.realpath(f"/proc/{pid}/fd/{fd}") == target
                   for fd in os.listdir(f"/proc/{pid}/fd"))
    except FileNotFoundError:
        return False


class TWindowProgram:
    """How to start one window program on a port and bring it to read the port."""

    def __init__(self, name, build, scratch):
        self.name = name
        self.build = build
        self.scratch = scratch

    def command(self, port, home):
        if self.name == "monitor":
            # The port chosen last time is the one selected.
            with open(os.path.join(home, "rxp4417-monitor.ini"), "w") as settings:
                settings.write(f"[ComPort]\nPort={port}\n")
            return [os.path.join(self.build, "src/app/rxp4417-monitor"), port]
        if self.name == "floor":
            return [os.path.join(self.build, "bench/rxp4417-floor-window"), port]
        config = os.path.join(home, ".config", "CuteCom")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "CuteCom5.conf"), "w") as conf:
            conf.write("[sessions]\n1\\BaudRate=19200\n1\\DataBits=8\n"
                       f"1\\Device={port}\n1\\FlowControl=0\n1\\OpenMode=1\n1\\Parity=0\n"
                       "1\\StopBits=1\n1\\name=Default\n1\\autoReconnect=false\nsize=1\n")
        return ["cutecom"]

    def environment(self, display, home):
        env = dict(display.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        if self.name == "cutecom":
            env["LD_PRELOAD"] = os.path.join(self.build, "bench/rxp4417-modem-lines-shim.so")
        return env

    def connect(self, display, pid):
        if self.name == "floor":
            return
        window = display.window_of(pid)
        if window is None:
            fail(f"{self.name}: no window")
        display.click(window, MONITOR_CONNECT if self.name == "monitor" else CUTECOM_OPEN)


def start_simulator(build, scenario, link, core):
    return subprocess.Popen(
        ["taskset", "-c", core, os.path.join(build, "tools/sim/rxp4417-sim"), "--link", link,
         "--scenario", scenario, "--loop", "--interval", LINE_INTERVAL_MS, "--seed", "1"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def measure_window(program, scenario, args, cores, display_number, seconds):
    """Start-up, resident memory 3 s after start, CPU share and wake-ups at the line rate."""
    scratch = program.scratch
    home = scratch.file(f"home-{program.name}")
    os.makedirs(home, exist_ok=True)
    link = scratch.file(f"port-{program.name}")
    program_core, feeder_core = cores
    simulator = start_simulator(args.build, scenario, link, feeder_core)
    deadline = time.monotonic() + 10
    while not os.path.exists(link):
        if time.monotonic() > deadline:
            fail("the simulator made no port")
        time.sleep(0.02)
    display = TDisplay(display_number, feeder_core)
    launcher = None
    try:
        started = time.monotonic()
        launcher = subprocess.Popen(
            hidden_serial_devices(program.command(link, home), program_core),
            env=program.environment(display, home), cwd=home, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        mapped = display.wait_for_map(10)
        if mapped is None:
            fail(f"{program.name}: no window was shown")
        # unshare execs sh, which execs taskset, which execs the program: one pid.
        pid = launcher.pid
        program.connect(display, pid)
        deadline = time.monotonic() + 5
        while not holds(pid, link):
            if time.monotonic() > deadline:
                fail(f"{program.name} did not open the port")
            time.sleep(0.05)
        time.sleep(max(0.0, started + 3 - time.monotonic()))
        resident = resident_mb(pid)
        cpu_before, wake_before, clock_before = cpu_seconds(pid), wakeups(pid), time.monotonic()
        time.sleep(seconds)
        cpu_after, wake_after, clock_after = cpu_seconds(pid), wakeups(pid), time.monotonic()
        elapsed = clock_after - clock_before
        per_thread = {name: (wake_after[name] - wake_before.get(name, 0)) / elapsed
                      for name in wake_after}
        return {
            "startup_ms": (mapped - started) * 1000,
            "resident_mb": resident,
            "cpu_percent": 100 * (cpu_after - cpu_before) / elapsed,
            "wakeups": sum(per_thread.values()),
            "busiest_thread": max(per_thread.items(), key=lambda item: item[1]),
        }
    finally:
        stop(launcher)
        display.close()
        stop(simulator)


def measure_startup(program, args, cores, display_number):
    """Time from starting the program to its first shown window, with a port listed."""
    scratch = program.scratch
    home = scratch.file(f"home-start-{program.name}")
    os.makedirs(home, exist_ok=True)
    master, slave = os.openpty()
    display = TDisplay(display_number, cores[1])
    launcher = None
    try:
        started = time.monotonic()
        launcher = subprocess.Popen(
            hidden_serial_devices(program.command(os.ttyname(slave), home), cores[0]),
            env=program.environment(display, home), cwd=home, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        mapped = display.wait_for_map(10)
        if mapped is None:
            fail(f"{program.name}: no window was shown")
        return (mapped - started) * 1000
    finally:
        stop(launcher)
        display.close()
        os.close(master)
        os.close(slave)


def run_timed(command, core):
    """Wall seconds, CPU seconds and peak resident MB of one run of command.

    The peak is read from the program itself while it runs (VmHWM): the resource
    usage a parent gets back also counts the pages of the forked parent before exec.
    """
    started = time.monotonic()
    process = subprocess.Popen(["taskset", "-c", core] + command, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    peak_kb = 0
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid != 0:
            break
        try:
            with open(f"/proc/{process.pid}/status") as proc_status:
                found = re.search(r"VmHWM:\s+(\d+)", proc_status.read())
            if found:
                peak_kb = max(peak_kb, int(found.group(1)))
        except FileNotFoundError:
            pass
        time.sleep(0.01)
    process.returncode = status
    if status != 0:
        fail(f"{' '.join(command)} failed")
    return (time.monotonic() - started, usage.ru_utime + usage.ru_stime, peak_kb / 1024)


def measure_decoder(args, scratch, core):
    capture = scratch.file("capture.bin")
    subprocess.run([os.path.join(args.build, "tools/sim/rxp4417-sim"), "--count",
                    str(CAPTURE_FRAMES), "--output", capture, "--seed", "1"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    size_mb = os.path.getsize(capture) / 1e6
    decoder, floor = [], []
    for _ in range(args.rounds):
        decoder.append(run_timed([os.path.join(args.build, "tools/decode/rxp4417-decode"),
                                  capture], core))
        floor.append(run_timed([os.path.join(args.build, "bench/rxp4417-read-floor"), capture],
                               core))
    os.remove(capture)

    def speed(runs):
        return size_mb / statistics.median(run[1] for run in runs)

    return {"decoder_mb_s": speed(decoder), "floor_mb_s": speed(floor),
            "decoder_peak_mb": max(run[2] for run in decoder),
            "floor_peak_mb": max(run[2] for run in floor)}


def measure_assembler(args, core):
    result = subprocess.run(
        ["taskset", "-c", core, os.path.join(args.build, "bench/rxp4417-bench"),
         "--benchmark_filter=BM_Assembler/(valid_frames|random_bytes|all_sync_bytes)$",
         "--benchmark_format=json", f"--benchmark_repetitions={args.rounds}",
         "--benchmark_report_aggregates_only=true"], capture_output=True, text=True, check=True)
    speeds = {}
    for entry in json.loads(result.stdout)["benchmarks"]:
        # The median of the repetitions; a single run has no aggregates.
        if entry.get("aggregate_name", "median") == "median":
            speeds[entry["run_name"].split("/")[-1]] = entry["bytes_per_second"] / 1e6
    return speeds


def measure_latency(args, scenario, core, busy_core=None):
    """Frame-to-screen latency over args.latency_frames frames, with busy_core kept busy."""
    spinner = None
    if busy_core is not None:
        spinner = subprocess.Popen(["taskset", "-c", busy_core, sys.executable, "-c",
                                    "while True: pass"])
    try:
        result = subprocess.run(
            ["taskset", "-c", core, os.path.join(args.build, "bench/rxp4417-window-latency"),
             scenario, str(args.latency_frames), "1"], capture_output=True, text=True,
            check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    finally:
        stop(spinner)
    return dict(re.findall(r"\b(p50|p99|p99\.9|max|over_5ms|own_max)=([0-9.]+)", result.stdout))


def median_of(runs, key):
    return statistics.median(run[key] for run in runs)


def ratio(value, reference):
    return f"{value / reference:.2f}×" if reference else "—"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="the Release build folder")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=20,
                        help="how long each window's CPU share is measured")
    parser.add_argument("--latency-frames", type=int, default=20000,
                        help="frames of each latency measurement")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

    for tool in ("Xvfb", "xev", "xdpyinfo", "xdotool", "unshare", "taskset", "stdbuf"):
        if shutil.which(tool) is None:
            fail(f"{tool} is missing (apt-get install xvfb x11-utils xdotool util-linux coreutils)")
    for built in ("src/app/rxp4417-monitor", "tools/sim/rxp4417-sim",
                  "tools/decode/rxp4417-decode", "bench/rxp4417-floor-window",
                  "bench/rxp4417-read-floor", "bench/rxp4417-modem-lines-shim.so",
                  "bench/rxp4417-bench", "bench/rxp4417-window-latency"):
        if not os.path.exists(os.path.join(args.build, built)):
            fail(f"{built} is not built in {args.build}")
    cores = sorted(os.sched_getaffinity(0))
    if len(cores) < 2:
        fail("two cores are needed: one for the program, one for its feeder")
    pair = (str(cores[-1]), str(cores[-2]))

    names = ["monitor", "floor"]
    if shutil.which("cutecom"):
        names.append("cutecom")
    else:
        print("note: CuteCom is not installed (apt-get install cutecom): its column is left out")

    scratch = TScratch()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        programs = {name: TWindowProgram(name, args.build, scratch) for name in names}
        streams = {"two-state": os.path.join(source, "bench/every-item-changes.jsonl"),
                   "varied": os.path.join(source, "bench/varied-values.jsonl")}
        steady = os.path.join(source, "bench/nothing-changes.jsonl")
        busy = {stream: {name: [] for name in names} for stream in streams}
        quiet = {name: [] for name in ("monitor", "cutecom") if name in names}
        startup = {name: [] for name in names}
        display_number = 70
        for round_number in range(1, args.rounds + 1):
            print(f"round {round_number} of {args.rounds}...", file=sys.stderr)
            for name in names:
                display_number += 1
                startup[name].append(
                    measure_startup(programs[name], args, pair, display_number))
                for stream, scenario in streams.items():
                    display_number += 1
                    busy[stream][name].append(measure_window(
                        programs[name], scenario, args, pair, display_number, args.seconds))
                if name in quiet:
                    display_number += 1
                    quiet[name].append(measure_window(programs[name], steady, args, pair,
                                                      display_number, args.seconds))
        decoder = measure_decoder(args, scratch, pair[0])
        assembler = measure_assembler(args, pair[0])
        print("latency...", file=sys.stderr)
        latency = {(stream, beside): measure_latency(args, scenario, pair[0],
                                                     pair[1] if beside else None)
                   for stream, scenario in streams.items() for beside in (False, True)}
    finally:
        scratch.remove()

    def cell(name, runs, key, unit, digits=1):
        if name not in runs:
            return "—"
        return f"{median_of(runs[name], key):.{digits}f}{unit}"

    has_peer = "cutecom" in names
    monitor_start = statistics.median(startup["monitor"])
    floor_start = statistics.median(startup["floor"])
    rows = []
    for stream, title in (("two-state", "two states in turn"), ("varied", "varied values")):
        runs = busy[stream]
        monitor_cpu = median_of(runs["monitor"], "cpu_percent")
        peer_cpu = median_of(runs["cutecom"], "cpu_percent") if has_peer else None
        rows.append((f"CPU at the line rate, every item changing in every frame ({title})",
                     f"{monitor_cpu:.2f}% of a core",
                     (f"CuteCom {peer_cpu:.2f}% ({ratio(monitor_cpu, peer_cpu)}); " if has_peer
                      else "") +
                     f"40 edit boxes {median_of(runs['floor'], 'cpu_percent'):.2f}%"))
        rows.append((f"Context switches a second, all threads ({title})",
                     f"{median_of(runs['monitor'], 'wakeups'):.0f}/s",
                     (f"CuteCom {median_of(runs['cutecom'], 'wakeups'):.0f}/s; " if has_peer
                      else "") + f"40 edit boxes {median_of(runs['floor'], 'wakeups'):.0f}/s"))
    quiet_cpu = median_of(quiet["monitor"], "cpu_percent")
    peer_quiet = median_of(quiet["cutecom"], "cpu_percent") if has_peer else None
    rows.append(("CPU at the line rate, frames that change nothing", f"{quiet_cpu:.2f}%",
                 f"CuteCom {peer_quiet:.2f}% ({ratio(quiet_cpu, peer_quiet)})" if has_peer
                 else "—"))
    peer_start = statistics.median(startup["cutecom"]) if has_peer else None
    rows.append(("Start-up to the first shown window", f"{monitor_start:.0f} ms",
                 (f"CuteCom {peer_start:.0f} ms ({ratio(monitor_start, peer_start)}); "
                  if has_peer else "") +
                 f"minimal Qt window {floor_start:.0f} ms ({ratio(monitor_start, floor_start)})"))
    monitor_rss = median_of(busy["varied"]["monitor"], "resident_mb")
    floor_rss = median_of(busy["varied"]["floor"], "resident_mb")
    peer_rss = median_of(busy["varied"]["cutecom"], "resident_mb") if has_peer else None
    rows.append(("Resident memory 3 s after start", f"{monitor_rss:.1f} MB",
                 (f"CuteCom {peer_rss:.1f} MB ({ratio(monitor_rss, peer_rss)}); " if has_peer
                  else "") + f"minimal window {floor_rss:.1f} MB ({ratio(monitor_rss, floor_rss)})"))
    rows.append(("Assembler on an all-0x49 stream", f"{assembler['all_sync_bytes']:.1f} MB/s",
                 f"valid frames {assembler['valid_frames'] / 1000:.2f} GB/s, random bytes "
                 f"{assembler['random_bytes'] / 1000:.2f} GB/s"))
    rows.append(("`rxp4417-decode`, 100 MiB of valid frames",
                 f"{decoder['decoder_mb_s']:.0f} MB/s, {decoder['decoder_peak_mb']:.1f} MB peak",
                 "read + CRC of every 80-byte block + a 733-byte line written for each: "
                 f"{decoder['floor_mb_s']:.0f} MB/s, {decoder['floor_peak_mb']:.1f} MB "
                 f"({ratio(decoder['decoder_mb_s'], decoder['floor_mb_s'])})"))
    for (stream, beside), figures in latency.items():
        where = "beside a busy core" if beside else "alone"
        rows.append((f"Frame-to-screen p50 / p99 / p99.9 (max), {stream}, {where}",
                     f"{figures.get('p50')} / {figures.get('p99')} / {figures.get('p99.9')} ms "
                     f"({figures.get('max')})",
                     f"{figures.get('over_5ms')} of {args.latency_frames} frames over 5 ms; "
                     f"without the waits for the core {figures.get('own_max')} ms at most"))

    print(f"\n{args.rounds} rounds, {args.seconds:.0f} s per window measurement, medians;"
          f" programs on core {pair[0]}, feeders and X servers on core {pair[1]}.\n")
    print("| Figure | This project | Peer, same run |")
    print("|---|---|---|")
    for figure, ours, peer in rows:
        print(f"| {figure} | {ours} | {peer} |")
    busiest = max(busy["varied"]["monitor"], key=lambda run: run["wakeups"])["busiest_thread"]
    print(f"\nThe monitor's busiest thread at the line rate: {busiest[0]}, {busiest[1]:.0f}"
          " wake-ups/s.")


if __name__ == "__main__":
    main()
