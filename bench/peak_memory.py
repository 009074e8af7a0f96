#!/usr/bin/env python3
"""Peak memory of twhost compiles: how it depends on the number of blocks and on
the resolution. Each case is one twhost process; its peak resident set size is
read from the kernel's accounting of the child (wait4), in MiB.

Cases (the map's blocks at the given resolution, in the compile's order):
  r65536-1       -r 65536, block (0, 0)
  r65536-16      -r 65536, blocks (0, 0) to (1, 16): one row of the grid
  r65536-256     -r 65536, every block of the 16 x 16 grid
  r1048576-1     -r 1048576, block (0, 0)
  r16777216-1    -r 16777216 (the largest accepted), block (0, 0)

Finished block files are deleted while the compile runs, so that 256 blocks do
not need 25 GB of disk; what is measured is the compile's memory, not its files.
The default map is the small example (a tree without painting nodes); --game and
--map compile another, e.g. the demo.

    bench/peak_memory.py [--build build] [--runs 3] [--game examples/demo --map maps/demo] [case ...]
"""
import argparse
import glob
import os
import statistics
import subprocess
import tempfile
import threading
import time

CASES = {
    "r65536-1": ["-r", "65536", "-rx", "0", "1", "-ry", "0", "1"],
    "r65536-16": ["-r", "65536", "-rx", "0", "1", "-ry", "0", "16"],
    "r65536-256": ["-r", "65536"],
    "r1048576-1": ["-r", "1048576", "-rx", "0", "1", "-ry", "0", "1"],
    "r16777216-1": ["-r", "16777216", "-rx", "0", "1", "-ry", "0", "1"],
}


def remove_finished_blocks(folder, stop):
    while not stop.is_set():
        for name in glob.glob(os.path.join(folder, "maps", "*.tga")):
            try:
                os.remove(name)
            except OSError:
                pass
        stop.wait(0.5)


def peak_mib(arguments):
    """Runs twhost; its exit status and peak resident set size in MiB."""
    with tempfile.TemporaryDirectory(prefix="tw-peak-memory-") as save:
        stop = threading.Event()
        remover = threading.Thread(target=remove_finished_blocks, args=(save, stop))
        remover.start()
        process = subprocess.Popen(arguments[:1] + ["--save", save] + arguments[1:], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        stop.set()
        remover.join()
        return os.waitstatus_to_exitcode(status), usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--game", default="examples/small")
    parser.add_argument("--map", default="maps/small")
    parser.add_argument("cases", nargs="*", default=list(CASES))
    options = parser.parse_args()
    host = os.path.join(options.build, "twhost")
    print(f"map {options.map} of {options.game}, {options.runs} run(s) a case, peak RSS in MiB (min / median / max)")
    for case in options.cases:
        peaks, seconds = [], []
        for _ in range(options.runs):
            start = time.monotonic()
            status, peak = peak_mib([host, "--game", options.game, "tilewright"] + CASES[case] +
                                    ["-quitOnSuccess", options.map])
            seconds.append(time.monotonic() - start)
            if status != 0:
                print(f"{case}: twhost exited with status {status}")
            peaks.append(peak)
        print(f"{case:14} {min(peaks):8.1f} {statistics.median(peaks):8.1f} {max(peaks):8.1f}"
              f"    ({statistics.median(seconds):.0f} s a run)", flush=True)


if __name__ == "__main__":
    main()
