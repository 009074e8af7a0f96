#!/usr/bin/env python3
"""Whole compiles of the demo's block (0, 0) by two or more twhost builds, run in
turn (A B A B ...) so that the builds share the machine's moments alike. Per
build: seconds from start to exit (min / median / max), the median over the
first build's, the median of the runs' ratios to the first build's run of the
same turn (steadier than the first when the machine's load drifts), the peak
resident set and the peak of AnonHugePages (memory in transparent huge pages,
sampled from /proc/PID/smaps_rollup while it runs), in MiB. Checks that every run wrote the same block files as the first.

The demo's assets must exist (`make demo-assets`); every build compiles the
game folder given (default examples/demo), each into a save folder of its own.

    bench/compare_builds.py [--runs 7] [--game examples/demo] BUILD_DIR [BUILD_DIR ...]
"""
import argparse
import glob
import hashlib
import os
import statistics
import subprocess
import tempfile
import threading
import time

WORDS = ["tilewright", "-r", "8192", "-rx", "0", "1", "-ry", "0", "1", "-quitOnSuccess", "maps/demo"]
SAMPLE_SECONDS = 0.02


def digests(folder):
    names = sorted(glob.glob(os.path.join(folder, "maps", "*.tga")))
    return {os.path.relpath(name, folder): hashlib.sha256(open(name, "rb").read()).hexdigest() for name in names}


def huge_page_kib(pid):
    """AnonHugePages of the process in KiB; 0 once it has gone."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("AnonHugePages:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        pass
    return 0


def sample_peak(pid, stop, peak):
    while not stop.is_set():
        peak[0] = max(peak[0], huge_page_kib(pid))
        time.sleep(SAMPLE_SECONDS)


def run(host, game):
    """Status, seconds, peak RSS MiB, peak AnonHugePages MiB and the block files' digests of one compile."""
    with tempfile.TemporaryDirectory(prefix="tw-compare-") as save:
        start = time.monotonic()
        process = subprocess.Popen([host, "--game", game, "--save", save] + WORDS, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        stop, peak = threading.Event(), [0]
        sampler = threading.Thread(target=sample_peak, args=(process.pid, stop, peak))
        sampler.start()
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.monotonic() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        stop.set()
        sampler.join()
        return process.returncode, seconds, usage.ru_maxrss / 1024, peak[0] / 1024, digests(save)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--game", default="examples/demo")
    parser.add_argument("builds", nargs="+")
    options = parser.parse_args()
    figures = {build: {"seconds": [], "rss": [], "huge": []} for build in options.builds}
    reference = None
    for _ in range(options.runs):
        for build in options.builds:
            status, seconds, rss, huge, files = run(os.path.join(build, "twhost"), options.game)
            if status != 0:
                print(f"{build}: twhost exited with status {status}")
            reference = reference or files
            if files != reference:
                print(f"{build}: the block files differ from the first run's")
            for name, value in (("seconds", seconds), ("rss", rss), ("huge", huge)):
                figures[build][name].append(value)
    first = figures[options.builds[0]]["seconds"]
    print(f"block (0, 0) of the demo, {options.runs} runs a build, taken in turn")
    print(f"{'build':30} {'min s':>7} {'median':>7} {'max s':>7} {'ratio':>6} {'paired':>6} {'RSS MiB':>8} "
          f"{'THP MiB':>8}")
    for build, values in figures.items():
        seconds = values["seconds"]
        median = statistics.median(seconds)
        ratio = median / statistics.median(first)
        paired = statistics.median(mine / theirs for mine, theirs in zip(seconds, first))
        print(f"{build:30} {min(seconds):7.2f} {median:7.2f} {max(seconds):7.2f} {ratio:6.3f} {paired:6.3f} "
              f"{max(values['rss']):8.0f} {max(values['huge']):8.0f}", flush=True)
    print(f"{len(reference or {})} block files, identical in every run unless said above")


if __name__ == "__main__":
    main()
