#!/usr/bin/env python3
"""Wall time of the demo's compile (the words `make demo` uses, without the
previews) as P processes x T llvmpipe threads: 1 x 8 is one twhost with
LP_NUM_THREADS=8, P > 1 is `twhost --jobs P` with LP_NUM_THREADS=T in every job;
T "auto" leaves LP_NUM_THREADS unset, so that --jobs shares the cores out itself.
Prints min / median / max seconds per layout and checks that every run wrote
the same block files as the first.

The demo's assets must exist (`build/make_demo_assets examples/demo`).

    bench/demo_wall_time.py [--build build] [--runs 3] [--layouts 1x8,4x2,8x1,4xauto]
"""
import argparse
import glob
import hashlib
import os
import statistics
import subprocess
import tempfile
import time

WORDS = ["tilewright", "-r", "8192", "-stm", "-dtm", "-quitOnSuccess", "maps/demo"]


def digests(folder):
    names = sorted(glob.glob(os.path.join(folder, "maps", "*.tga")) + glob.glob(os.path.join(folder, "maps", "*.stm")))
    return {os.path.relpath(name, folder): hashlib.sha256(open(name, "rb").read()).hexdigest() for name in names}


def run(host, processes, threads):
    with tempfile.TemporaryDirectory(prefix="tw-wall-time-") as save:
        arguments = [host, "--game", "examples/demo", "--save", save]
        if processes > 1:
            arguments += ["--jobs", str(processes)]
        environment = {name: value for name, value in os.environ.items() if name != "LP_NUM_THREADS"}
        if threads != "auto":
            environment["LP_NUM_THREADS"] = threads
        start = time.monotonic()
        result = subprocess.run(arguments + WORDS, env=environment, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        seconds = time.monotonic() - start
        return result.returncode, seconds, digests(save)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--layouts", default="1x8,4x2,8x1,4xauto")
    options = parser.parse_args()
    host = os.path.join(options.build, "twhost")
    reference = None
    print(f"demo compile, {options.runs} run(s) a layout, seconds (min / median / max)")
    for layout in options.layouts.split(","):
        processes, threads = layout.split("x")
        processes = int(processes)
        times = []
        for _ in range(options.runs):
            status, seconds, files = run(host, processes, threads)
            if status != 0:
                print(f"{layout}: twhost exited with status {status}")
            reference = reference or files
            if files != reference:
                print(f"{layout}: the files differ from the first run's")
            times.append(seconds)
        print(f"{layout:6} {min(times):7.1f} {statistics.median(times):7.1f} {max(times):7.1f}", flush=True)
    print(f"{len(reference or {})} files, identical in every run unless said above")


if __name__ == "__main__":
    main()
