#!/usr/bin/env python3
"""Writes bench/varied-values.jsonl, the benchmarks' stream whose values vary as a panel's do.

A scenario for rxp4417-sim (one frame a line, see tools/sim/README.md): the zone and
supply voltages, the temperature, the GSM level, the balance, the events in the log
and the time left of an operation take a random step in every frame, within the
panel's ranges, so each takes hundreds of values; the zones' line states, alarms and
bypasses, the troubles, the modem's state, what the panel is sending and the groups
change now and then; the clock steps a second a frame. The same seed writes the same
file, byte for byte.

Usage: make-varied-scenario.py [--seed N] [--frames N] [OUTPUT]   (default: the file
in bench/; - for standard output)
"""

import argparse
import json
import pathlib
import random
import sys

VOLT_STEPS = 18  # the panel's steps in a volt
ZONES = range(1, 7)
# How often, in frames, a state changes on average.
STATE_CHANGE_EVERY = 40


class TWalk:
    """A value that moves by a step of 1..Largest every time, bouncing off its bounds."""

    def __init__(self, rng, low, high, largest=1):
        self.rng, self.low, self.high, self.largest = rng, low, high, largest
        self.value = rng.randint(low, high)

    def step(self):
        step = self.rng.randint(1, self.largest) * self.rng.choice((-1, 1))
        if not self.low <= self.value + step <= self.high:
            step = -step
        self.value += step
        return self.value


def volts(steps):
    """Volts that the simulator turns back into the same number of the panel's steps."""
    return round(steps / VOLT_STEPS, 3)


def balance_text(kopecks):
    return f"{kopecks // 100},{kopecks % 100:02d}р"


def scenario(seed, frames):
    rng = random.Random(seed)
    zone_volts = [TWalk(rng, 36, 234, 4) for _ in ZONES]  # 2.0 .. 13.0 V
    supply = TWalk(rng, 162, 255, 2)  # 9.0 .. 14.17 V
    temperature = TWalk(rng, -20, 50)
    gsm = TWalk(rng, 0, 100, 3)
    balance = TWalk(rng, 0, 99999, 500)  # up to "999,99р", seven characters
    events = TWalk(rng, 0, 3000, 6)
    time_to_end = rng.randint(1, 254)
    state = {"zone_short": [], "zone_open": [], "zone_alarm": [], "zone_bypass": [],
             "troubles": [], "modem_state": 0, "sms": None, "gprs": False,
             "voice_call": False, "group1_armed": True, "group2_armed": True}

    def change_a_state():
        """One state, picked at random, to another of its values."""
        name = rng.choice(sorted(state))
        zone = rng.choice(ZONES)
        if name in ("zone_short", "zone_open"):
            other = "zone_open" if name == "zone_short" else "zone_short"
            faulty = set(state[name]) ^ {zone}
            state[name] = sorted(faulty)
            state[other] = sorted(set(state[other]) - faulty)
            return {name: state[name], other: state[other]}
        if name in ("zone_alarm", "zone_bypass"):
            state[name] = sorted(set(state[name]) ^ {zone})
        elif name == "troubles":
            state[name] = sorted(set(state[name]) ^ {rng.randint(0, 9)})
        elif name == "modem_state":
            state[name] = 0 if state[name] else rng.randint(1, 16)
        elif name == "sms":
            state[name] = rng.choice((None, "service", {"user": rng.randint(1, 8)},
                                      {"access": rng.randint(1, 8)}))
        else:
            state[name] = not state[name]
        return {name: state[name]}

    yield {"clock": "2024-03-15T08:30:00", "clock_step_s": 1, "log_begin": 0, **state}
    for _ in range(frames - 1):
        time_to_end = time_to_end - 1 if time_to_end > 1 else rng.randint(2, 254)
        line = {"zone_voltage": [volts(zone.step()) for zone in zone_volts],
                "supply_voltage": volts(supply.step()), "temperature": temperature.step(),
                "gsm_level": gsm.step(), "balance": balance_text(balance.step()),
                "log_end": events.step(), "time_to_end": time_to_end}
        if rng.randrange(STATE_CHANGE_EVERY) == 0:
            line.update(change_a_state())
        yield line


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, default=4417)
    parser.add_argument("--frames", type=int, default=3000)
    default = pathlib.Path(__file__).resolve().parent.parent / "bench" / "varied-values.jsonl"
    parser.add_argument("output", nargs="?", default=str(default))
    args = parser.parse_args()
    text = "".join(
        [f"# Values that vary as a panel's do, one frame a line: written by\n"
         f"# scripts/make-varied-scenario.py --seed {args.seed} --frames {args.frames}\n"] +
        [json.dumps(line, ensure_ascii=False, separators=(",", ":")) + "\n"
         for line in scenario(args.seed, args.frames)])
    if args.output == "-":
        sys.stdout.write(text)
    else:
        pathlib.Path(args.output).write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
