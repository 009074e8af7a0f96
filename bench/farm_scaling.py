#!/usr/bin/env python3
"""Measures how the demo's blocks share one machine as farm jobs: the demo at
16384 (16 blocks) as 1 job x 8 llvmpipe threads, 4 x 2 and 8 x 1, run through
`tilewright-farm run --engine local` (all jobs of a layout at once). Prints the
wall time, the sum of the jobs' CPU time and each job's peak memory, and
projects a 65536 map (256 blocks) onto one such node and onto 16.

    bench/farm_scaling.py [--host build/twhost] [--resolution 16384] [--layouts 1x8,4x2,8x1]

A benchmark, not a test: it asserts nothing. The projection scales the best
layout's wall time by the number of blocks per node; it leaves out what a
farm adds (queueing, a shared file system taking 256 x 2 x 48 MiB of blocks).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
FARM = os.path.join(REPOSITORY, "scripts", "tilewright-farm")
BLOCK = 4096
PROJECTED_RESOLUTION = 65536
PROJECTED_NODES = 16


def run_layout(host, resolution, jobs, threads, folder):
    os.makedirs(folder)
    subprocess.run([sys.executable, FARM, "plan", "maps/demo", "--resolution", str(resolution),
                    "--jobs", str(jobs), "--threads", str(threads), "--host", host,
                    "--game", os.path.join(REPOSITORY, "examples", "demo"), "--save", "out"],
                   cwd=folder, check=True, stdout=subprocess.DEVNULL)
    started = time.monotonic()
    subprocess.run([sys.executable, FARM, "run", "--engine", "local"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)
    wall = time.monotonic() - started
    records = []
    for index in range(jobs):
        with open(os.path.join(folder, "jobs", "job-%d.run.json" % index)) as stream:
            records.append(json.load(stream))
    return {"layout": "%d x %d" % (jobs, threads), "wall": wall,
            "cpu": sum(r["cpuSeconds"] for r in records),
            "peakMiB": [r["peakMemoryKiB"] / 1024 for r in records]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--host", default=os.path.join(REPOSITORY, "build", "twhost"))
    parser.add_argument("--resolution", type=int, default=16384)
    parser.add_argument("--layouts", default="1x8,4x2,8x1", help="JOBSxTHREADS, comma-separated")
    args = parser.parse_args()
    blocks = (args.resolution // BLOCK) ** 2
    root = tempfile.mkdtemp(prefix="tw-farm-bench-")
    results = []
    try:
        for layout in args.layouts.split(","):
            jobs, threads = (int(n) for n in layout.split("x"))
            results.append(run_layout(os.path.abspath(args.host), args.resolution, jobs, threads,
                                      os.path.join(root, layout)))
            print("measured %s" % results[-1]["layout"], file=sys.stderr)
    finally:
        shutil.rmtree(root)

    print("demo at %d (%d blocks) on %d cores\n" % (args.resolution, blocks, os.cpu_count()))
    print("| jobs x threads | wall s | CPU s (sum) | peak MiB per job |")
    print("|---|---|---|---|")
    for r in results:
        peaks = ", ".join("%.0f" % p for p in r["peakMiB"])
        print("| %s | %.1f | %.1f | %s |" % (r["layout"], r["wall"], r["cpu"], peaks))
    best = min(results, key=lambda r: r["wall"])
    per_block = best["wall"] / blocks
    projected_blocks = (PROJECTED_RESOLUTION // BLOCK) ** 2
    print("\nprojection for %d (%d blocks) at the best layout (%s, %.1f s a block per node):"
          % (PROJECTED_RESOLUTION, projected_blocks, best["layout"], per_block))
    print("- one node: %.0f s" % (per_block * projected_blocks))
    print("- %d nodes: %.0f s" % (PROJECTED_NODES, per_block * projected_blocks / PROJECTED_NODES))


if __name__ == "__main__":
    main()
