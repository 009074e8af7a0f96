"""The demo map compiled as block jobs on a real Slurm (one node on loopback) and
through GNU parallel, checked block by block against a single-process compile.

Needs a built twhost (TW_HOST, default build/twhost) and the demo's generated
assets; `make test-farm` provides both. TW_FARM_RESOLUTION (default 16384) sets
the map's size."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from farm_driver import FARM_SCRIPT, HOST, REPOSITORY, SCHEMA, farm, sha256_file
from loopback_slurm import LoopbackSlurm

GAME = os.path.join(REPOSITORY, "examples", "demo")
RESOLUTION = int(os.environ.get("TW_FARM_RESOLUTION", "16384"))
BLOCKS = RESOLUTION // 4096
# Debian's python3, which has jsonschema, checks the map manifest.
CHECK_MANIFEST = ["/usr/bin/python3", os.path.join(REPOSITORY, "tests", "e2e", "check_manifest.py")]
# Generous bounds on waiting for daemons and jobs; only reached when something hangs.
WAIT_SECONDS = 3600


def block_files(save):
    """Every block file under a save folder, by name relative to it."""
    return {os.path.relpath(p, save): p for p in glob.glob(os.path.join(save, "maps", "demo_*_*_*.tga"))}


def leftover_temporaries(folder):
    return [p for p in glob.glob(os.path.join(folder, "**", "*"), recursive=True) if ".tmp" in os.path.basename(p)]


def job_save(folder, index):
    return farm.job_paths(folder, index)["save"]


def finished_blocks(save, row):
    """The blocks of a row with both files under their final names."""
    names = block_files(save)
    return {(row, y) for y in range(BLOCKS)
            if "maps/demo_d_%d_%d.tga" % (row, y) in names and "maps/demo_local_%d_%d.tga" % (row, y) in names}


def named_blocks(text):
    return {(int(x), int(y)) for x, y in re.findall(r"block (\d+),(\d+)", text)}


class FarmBuildTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="tw-farm-")
        reference = os.path.join(cls.root, "single")
        subprocess.run([HOST, "--game", GAME, "--save", reference, "tilewright", "-r", str(RESOLUTION),
                        "-quitOnSuccess", "maps/demo"], check=True, stdout=subprocess.DEVNULL)
        cls.reference = {name: sha256_file(path) for name, path in block_files(reference).items()}
        assert len(cls.reference) == 2 * BLOCKS * BLOCKS, "the single-process compile wrote %d block files" % len(
            cls.reference)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def farm(self, folder, *words, env=None):
        return subprocess.run([sys.executable, FARM_SCRIPT] + list(words), cwd=folder, env=env,
                              capture_output=True, text=True)

    def plan(self, name, jobs, threads):
        folder = os.path.join(self.root, name)
        os.makedirs(folder)
        result = self.farm(folder, "plan", "maps/demo", "--resolution", str(RESOLUTION), "--jobs", str(jobs),
                           "--threads", str(threads), "--host", HOST, "--game", GAME, "--save", "out")
        self.assertEqual(result.returncode, 0, result.stderr)
        return folder

    def assert_collects_identical_map(self, folder):
        result = self.farm(folder, "collect")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        save = os.path.join(folder, "out")
        written = {name: sha256_file(path) for name, path in block_files(save).items()}
        self.assertEqual(written, self.reference)
        manifest_path = os.path.join(folder, farm.MAP_MANIFEST_FILE)
        manifest = farm.read_json(manifest_path)
        self.assertEqual(manifest["status"], "succeeded")
        vouched = {f["name"]: f["sha256"] for b in manifest["blocks"] for f in b["files"]}
        self.assertEqual(vouched, self.reference)
        base = os.path.join(os.path.dirname(HOST), "base")
        checked = subprocess.run(CHECK_MANIFEST + [manifest_path, SCHEMA, save, save, GAME, base],
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        with open(os.path.join(save, "maps", "demo_d_preview.png"), "rb") as preview:
            self.assertEqual(preview.read(8), b"\x89PNG\r\n\x1a\n")
        self.assertEqual(leftover_temporaries(folder), [])

    def test_slurm_array_job_with_a_task_killed_and_resumed(self):
        folder = self.plan("slurm", jobs=BLOCKS, threads=2)
        victim = 1
        save = job_save(folder, victim)
        with LoopbackSlurm(os.path.join(self.root, "slurm-cluster")) as slurm:
            run = subprocess.Popen([sys.executable, FARM_SCRIPT, "run", "--engine", "slurm"], cwd=folder,
                                   env=slurm.env(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            array_job = self.submitted_array_job(run.stdout)
            # Job `victim` holds block row `victim`: kill its task once it has finished a block and is
            # half way through the next.
            self.wait_until(lambda: finished_blocks(save, victim) and glob.glob(
                os.path.join(save, "maps", "demo_*_%d_*.tga.*tmp" % victim)), "job %d to finish a block" % victim,
                slurm)
            subprocess.run(["scancel", "%s_%d" % (array_job, victim)], env=slurm.env(), check=True)
            output = run.communicate(timeout=WAIT_SECONDS)[0]
            self.assertNotEqual(run.returncode, 0, output)
            self.assertIn("job %d: failed" % victim, output)
            self.assertEqual(leftover_temporaries(folder), [])
            record = farm.read_json(farm.job_paths(folder, victim)["record"])
            self.assertEqual(record["status"], "failed")
            self.assertIn("signal", record["failure"])

            # The blocks the stopped job finished are vouched for by its manifest; only the rest are missing.
            finished = finished_blocks(save, victim)
            self.assertTrue(0 < len(finished) < BLOCKS, finished)
            collect = self.farm(folder, "collect")
            self.assertEqual(collect.returncode, 1)
            self.assertEqual(named_blocks(collect.stderr), {(victim, y) for y in range(BLOCKS)} - finished)

            untouched = {path: os.stat(path) for job in range(BLOCKS)
                         for path in block_files(job_save(folder, job)).values()}
            resumed = self.farm(folder, "run", "--engine", "slurm", "--resume", env=slurm.env())
            self.assertEqual(resumed.returncode, 0, resumed.stdout + resumed.stderr + slurm.log_text())
            self.assertIn("with tasks %d\n" % victim, resumed.stdout)
            for job in range(BLOCKS):
                expected = "job %d: runs again" if job == victim else "job %d: skipped"
                self.assertIn(expected % job, resumed.stdout)
            for path, before in untouched.items():
                after = os.stat(path)
                self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns), path)
        self.assert_collects_identical_map(folder)

    def test_gnu_parallel_then_collect_names_each_lost_or_damaged_block(self):
        folder = self.plan("parallel", jobs=2 * BLOCKS, threads=1)
        run = self.farm(folder, "run", "--engine", "parallel")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assert_collects_identical_map(folder)

        # With 2 jobs a block row, job 2x+1 holds the second half of row x.
        last = BLOCKS - 1

        def delete(path):
            os.remove(path)

        def flip_a_texel(path):
            with open(path, "r+b") as block:
                block.seek(1000)
                texel = block.read(1)
                block.seek(1000)
                block.write(bytes([texel[0] ^ 1]))

        for change, job, name, block in [(delete, 2 * last, "maps/demo_d_%d_0.tga" % last, (last, 0)),
                                         (flip_a_texel, 1, "maps/demo_local_0_%d.tga" % last, (0, last))]:
            with self.subTest(change=change.__name__):
                path = os.path.join(job_save(folder, job), name)
                kept = os.path.join(self.root, "kept.tga")
                shutil.copy2(path, kept)
                change(path)
                collect = self.farm(folder, "collect")
                self.assertEqual(collect.returncode, 1)
                self.assertEqual(named_blocks(collect.stderr), {block})
                os.replace(kept, path)

    def submitted_array_job(self, lines):
        for line in lines:
            found = re.search(r"submitted array job (\d+)", line)
            if found:
                return found.group(1)
        self.fail("the run submitted no array job")

    def wait_until(self, ready, what, slurm):
        deadline = time.monotonic() + WAIT_SECONDS
        while not ready():
            if time.monotonic() > deadline:
                self.fail("gave up waiting for %s\n%s" % (what, slurm.log_text()))
            time.sleep(0.1)


if __name__ == "__main__":
    unittest.main()
