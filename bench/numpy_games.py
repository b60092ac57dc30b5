#!/usr/bin/python3
"""The simulator against numpy, row by row of bench_sim's table, measured in the same rounds.

Reads bench_sim's output on standard input and, for each of its rows, times in turn two
numpy forms and one run of the simulator on one thread (bench_sim row ...), in rounds of
numpy, teacher, simulator, simulator, teacher, numpy; prints each one's games per second and
how many times faster the simulator is than each (the medians of the rounds' ratios).

Both numpy forms count only the tallies, with nothing of the host's door: keeping wins when the
player named the car, switching wins otherwise (the host always leaves the car's door or, if the
player named it, another).
- numpy: the car's door and the player's as int32 arrays of a million games, the fastest form
  numpy has.
- teacher: what a teacher writes, the whole run in one array each of numpy's default integers,
  np.count_nonzero(car == pick), with the door fixed at 1 or drawn.
Figures and ratios only.

Usage: numpy_games.py BENCH_SIM < bench_sim's output
"""
import re
import statistics
import subprocess
import sys
import time

import numpy as np

GAMES = 1 << 24
CHUNK = 1 << 20  # games an array holds, so that memory stays small
TEACHER_GAMES = 10_000_000  # two arrays of 80 MB
ROUNDS = 5
# A row of the one-thread table, which ends with whether the wins matched the tuned loop's.
ROW = re.compile(r"^(\d+)\s+(quedarse|cambiar|ambas)\s+(1|azar)\s.*\s(?:yes|NO)$")


def chunked(doors, strategy, drawn, generator):
    keep = switch = 0
    for _ in range(GAMES // CHUNK):
        car = generator.integers(0, doors, CHUNK, dtype=np.int32)
        if drawn:
            chosen = generator.integers(0, doors, CHUNK, dtype=np.int32)
            named_car = np.count_nonzero(car == chosen)
        else:
            named_car = np.count_nonzero(car == 0)
        if strategy != "cambiar":
            keep += named_car
        if strategy != "quedarse":
            switch += CHUNK - named_car
    return keep, switch


def teacher(doors, drawn, rng):
    car = rng.integers(1, doors + 1, size=TEACHER_GAMES)
    pick = rng.integers(1, doors + 1, size=TEACHER_GAMES) if drawn else 1
    stay_wins = np.count_nonzero(car == pick)
    return stay_wins, TEACHER_GAMES - stay_wins


def ns_per_game(work, games):
    start = time.perf_counter()
    work()
    return (time.perf_counter() - start) / games * 1e9


def simulator_ns(bench_sim, doors, strategy, door):
    out = subprocess.run([bench_sim, "row", doors, strategy, door], check=True,
                         capture_output=True, text=True).stdout
    return float(out)


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: numpy_games.py BENCH_SIM < bench_sim's output")
    bench_sim = sys.argv[1]
    rows = [m.groups() for m in map(ROW.match, sys.stdin) if m]
    if not rows:
        sys.exit("numpy_games.py: no rows of bench_sim on standard input")
    generator = np.random.default_rng(20261216)
    print(f"numpy {np.__version__}; numpy {GAMES} games a run, teacher {TEACHER_GAMES};"
          f" {ROUNDS} rounds a row (medians); load before: {load()}")
    print("(millions of games a second)")
    print(f"{'doors':<6} {'strategy':<9} {'door':<6} {'sim M/s':>8} {'numpy':>8} {'teacher':>8}"
          f" {'sim/numpy':>10} {'sim/teacher':>12}")
    lowest = float("inf")
    for doors, strategy, door in rows:
        drawn = door == "azar"
        sim, chunk, taught, to_chunk, to_taught = [], [], [], [], []
        for _ in range(ROUNDS):
            c1 = ns_per_game(lambda: chunked(int(doors), strategy, drawn, generator), GAMES)
            t1 = ns_per_game(lambda: teacher(int(doors), drawn, generator),
                             TEACHER_GAMES)
            s = (simulator_ns(bench_sim, doors, strategy, door)
                 + simulator_ns(bench_sim, doors, strategy, door)) / 2
            t2 = ns_per_game(lambda: teacher(int(doors), drawn, generator),
                             TEACHER_GAMES)
            c2 = ns_per_game(lambda: chunked(int(doors), strategy, drawn, generator), GAMES)
            sim.append(s)
            chunk.append((c1 + c2) / 2)
            taught.append((t1 + t2) / 2)
            to_chunk.append(chunk[-1] / s)
            to_taught.append(taught[-1] / s)
        ratio = statistics.median(to_taught)
        lowest = min(lowest, ratio)
        print(f"{doors:<6} {strategy:<9} {door:<6} {1e3 / statistics.median(sim):8.0f}"
              f" {1e3 / statistics.median(chunk):8.0f} {1e3 / statistics.median(taught):8.0f}"
              f" {statistics.median(to_chunk):10.2f} {ratio:12.2f}")
    print(f"lowest sim/teacher: {lowest:.2f} (above 1: the simulator is faster);"
          f" load after: {load()}")


if __name__ == "__main__":
    main()
