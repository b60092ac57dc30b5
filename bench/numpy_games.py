#!/usr/bin/python3
"""The simulator against vectorised numpy, row by row of bench_sim's table.

Reads bench_sim's output on standard input and plays each row's games with numpy: the car's
door and the player's door as arrays, the wins counted with count_nonzero (keeping wins when
the player named the car; switching wins otherwise, as the host always leaves the car's door
or, if the player named it, another). Only the tallies are computed, nothing of the host's
door, which makes this the fastest form numpy has. Prints numpy's time per game and how many
times faster the simulator is. Figures and ratios only.
"""
import re
import statistics
import sys
import time

import numpy

GAMES = 1 << 24
CHUNK = 1 << 20  # games an array holds, so that memory stays small
ROUNDS = 5
# A row of the one-thread table, which ends with whether the wins matched the tuned loop's.
ROW = re.compile(r"^(\d+)\s+(quedarse|cambiar|ambas)\s+(1|azar)\s+([\d.]+)\s.*\s(?:yes|NO)$")


def play(doors, strategy, drawn, generator):
    keep = switch = 0
    for _ in range(GAMES // CHUNK):
        car = generator.integers(0, doors, CHUNK, dtype=numpy.int32)
        if drawn:
            chosen = generator.integers(0, doors, CHUNK, dtype=numpy.int32)
            named_car = numpy.count_nonzero(car == chosen)
        else:
            named_car = numpy.count_nonzero(car == 0)
        if strategy != "cambiar":
            keep += named_car
        if strategy != "quedarse":
            switch += CHUNK - named_car
    return keep, switch


def main():
    rows = [m.groups() for m in map(ROW.match, sys.stdin) if m]
    if not rows:
        sys.exit("numpy_games.py: no rows of bench_sim on standard input")
    generator = numpy.random.default_rng(20261216)
    print(f"numpy {numpy.__version__}, {GAMES} games a run, {ROUNDS} runs a row (median)")
    print(f"{'doors':<6} {'strategy':<9} {'door':<6} {'numpy ns/g':>10} {'sim ns/g':>10}"
          f" {'numpy/sim':>10}")
    lowest = float("inf")
    for doors, strategy, door, sim_ns in rows:
        seconds = []
        for _ in range(ROUNDS):
            start = time.perf_counter()
            play(int(doors), strategy, door == "azar", generator)
            seconds.append(time.perf_counter() - start)
        numpy_ns = statistics.median(seconds) / GAMES * 1e9
        ratio = numpy_ns / float(sim_ns)
        lowest = min(lowest, ratio)
        print(f"{doors:<6} {strategy:<9} {door:<6} {numpy_ns:10.2f} {float(sim_ns):10.2f}"
              f" {ratio:10.2f}")
    print(f"lowest numpy/sim: {lowest:.2f} (above 1: the simulator is faster)")


if __name__ == "__main__":
    main()
