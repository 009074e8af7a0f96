"""The farm driver and the twhost it asks, on small compiles: the plan is
twhost's split, options pass through, a job's run record says how it ended,
and a job whose manifest cannot vouch for it is run again, saying why, without
a trace.

Needs a built twhost (TW_HOST, default build/twhost); `make test-farm` provides it."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from farm_driver import FARM_SCRIPT, HOST, REPOSITORY, farm, sha256_file

SMALL = os.path.join(REPOSITORY, "examples", "small")
DEMO = os.path.join(REPOSITORY, "examples", "demo")


def plan_args(**given):
    words = dict(map="maps/demo", resolution=16384, jobs=4, host=HOST, game=[DEMO], save="out", base=None,
                 option=[], threads=2, preview=False, strict=False)
    words.update(given)
    return argparse.Namespace(**words)


def blocks_of(job):
    return [(x, y) for part in job["parts"] for x in range(*part["x"]) for y in range(*part["y"])]


class PlanTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tw-farm-plan-")
        self.addCleanup(shutil.rmtree, self.folder)

    def plan(self, **given):
        return farm.make_plan(plan_args(**given), self.folder)

    def test_the_farm_plans_what_twhost_jobs_runs(self):
        # (resolution, compile options, jobs): square and oblong grids, fewer and more jobs than rows.
        cases = [(16384, [], 6), (16384, [], 4), (16384, [], 3), (8192, [], 3), (20480, [], 7),
                 (16384, ["-rx", "0", "3"], 5), (12288, ["-ry", "1", "3"], 4), (4096, [], 2), (8192, [], 9)]
        for resolution, options, jobs in cases:
            with self.subTest(resolution=resolution, options=options, jobs=jobs):
                words = ["tilewright", "-r", str(resolution)] + options + ["-quitOnSuccess", "maps/demo"]
                asked = json.loads(subprocess.run([HOST, "--game", DEMO, "--plan-jobs", str(jobs)] + words,
                                                  check=True, capture_output=True, text=True).stdout)
                planned = self.plan(resolution=resolution, option=options, jobs=jobs)
                self.assertEqual([job["parts"] for job in planned["jobs"]], [job["parts"] for job in asked["jobs"]])
                lengths = [len(blocks_of(job)) for job in planned["jobs"]]
                self.assertLessEqual(max(lengths) - min(lengths), 1, lengths)
                x, y = planned["blockRange"]["x"], planned["blockRange"]["y"]
                every = sorted(b for job in planned["jobs"] for b in blocks_of(job))
                self.assertEqual(every, [(i, j) for i in range(*x) for j in range(*y)])

    def test_four_by_four_in_six_jobs(self):
        self.assertEqual([len(blocks_of(job)) for job in self.plan(jobs=6)["jobs"]], [3, 3, 3, 3, 2, 2])

    def test_each_job_runs_its_share_through_twhost_with_the_options_passed_on(self):
        plan = self.plan(option=["-stm", "-dtm"], preview=True, strict=True)
        self.assertEqual([job["rendersBlocks"] for job in plan["jobs"]], [True] * 4 + [False] * 2)
        for job in plan["jobs"]:
            words = job["commandLine"]
            self.assertEqual(words[words.index("--job-index") + 1], str(job["index"]))
            self.assertEqual(words[words.index("--manifest") + 1], job["manifest"])
            self.assertIn("--preview", words)
            self.assertIn("--strict", words)
            self.assertEqual(words[-1], "maps/demo")

    def test_words_passed_on_may_start_with_a_dash(self):
        plan = farm.parse_arguments(["plan", "demo", "--resolution", "4096", "--jobs", "1", "--option", "-stm",
                                     "--option=-v", "--save", "out", "--strict"])
        self.assertEqual((plan.option, plan.save, plan.strict), (["-stm", "-v"], "out", True))
        run = farm.parse_arguments(["run", "--engine", "slurm", "--engine-arg", "--partition=render", "--resume"])
        self.assertEqual((run.engine_arg, run.resume), (["--partition=render"], True))

    def test_refuses_what_twhost_cannot_plan(self):
        for given, said in [(dict(map="maps/nosuch"), "no map 'maps/nosuch'"), (dict(jobs=0), "--jobs"),
                            (dict(game=["/no/such/folder"]), "not a folder")]:
            with self.subTest(given=given):
                with self.assertRaises(farm.FarmError) as refused:
                    self.plan(**given)
                self.assertIn(said, str(refused.exception))


class SeveralRectanglesTest(unittest.TestCase):
    def test_a_job_of_several_rectangles_writes_what_one_process_writes(self):
        folder = tempfile.mkdtemp(prefix="tw-farm-rectangles-")
        self.addCleanup(shutil.rmtree, folder)
        # Two rows of three in four jobs: 2, 2, 1 and 1 blocks, the second job across the rows.
        words = ["tilewright", "-r", "12288", "-rx", "0", "2", "-quitOnSuccess", "maps/small"]
        written = {}
        for name, options in [("single", []), ("jobs", ["--jobs", "4"])]:
            save = os.path.join(folder, name)
            subprocess.run([HOST, "--game", SMALL, "--save", save] + options + words, check=True,
                           stdout=subprocess.DEVNULL)
            written[name] = {f: sha256_file(os.path.join(save, "maps", f))
                             for f in os.listdir(os.path.join(save, "maps")) if f.endswith(".tga")}
        self.assertEqual(len(written["single"]), 12)
        self.assertEqual(written["jobs"], written["single"])


class RunRecordTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tw-farm-record-")
        self.addCleanup(shutil.rmtree, self.folder)

    def test_how_twhost_ended_is_recorded(self):
        log = os.path.join(self.folder, "log")
        for script, status, number, problem in [("exit 0", 0, None, None), ("exit 3", 3, None, "status 3"),
                                                ("kill -9 $$", None, 9, "SIGKILL")]:
            with self.subTest(script=script):
                record = farm.run_host(["sh", "-c", script], 1, log)
                self.assertEqual((record["exitStatus"], record["signal"]), (status, number))
                self.assertEqual(record["signalName"], "SIGKILL" if number else None)
                self.assertIn(problem or "-", farm.job_problem(record) or "-")


class DamagedJobTest(unittest.TestCase):
    """A small map compiled as two jobs; each case damages something one job's
    manifest vouches for, and that job, only, must run again, saying why."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="tw-farm-damage-")
        cls.game = os.path.join(cls.root, "game")
        shutil.copytree(SMALL, cls.game)
        cls.folder = os.path.join(cls.root, "plan")
        os.makedirs(cls.folder)
        result = cls.farm("plan", "maps/small", "--resolution", "8192", "--jobs", "2", "--threads", "2",
                          "--host", HOST, "--game", cls.game)
        assert result.returncode == 0, result.stderr
        result = cls.farm("run", "--engine", "local")
        assert result.returncode == 0, result.stdout + result.stderr
        cls.kept = os.path.join(cls.root, "kept")
        shutil.copytree(cls.folder, cls.kept)
        shutil.copytree(cls.game, cls.kept + "-game")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    @classmethod
    def farm(cls, *words):
        return subprocess.run([sys.executable, FARM_SCRIPT] + list(words), cwd=cls.folder, capture_output=True,
                              text=True)

    def restore(self):
        for copy, original in [(self.kept, self.folder), (self.kept + "-game", self.game)]:
            shutil.rmtree(original)
            shutil.copytree(copy, original)

    def job_file(self, *path):
        return os.path.join(self.folder, farm.JOB_FOLDER, *path)

    def write_manifest(self, value):
        with open(self.job_file("job-1.manifest.json"), "w") as stream:
            json.dump(value, stream)

    def edit_manifest(self, change):
        with open(self.job_file("job-1.manifest.json")) as stream:
            manifest = json.load(stream)
        change(manifest)
        self.write_manifest(manifest)

    def check(self):
        plan = farm.load_plan(self.folder)
        return {job["index"]: job for job in json.loads(subprocess.run(
            [HOST, "--check-jobs", os.path.join(self.folder, farm.PLAN_FILE)], check=True, capture_output=True,
            text=True).stdout)["jobs"]}, plan

    def test_a_manifest_of_the_wrong_shape_means_the_job_runs_again(self):
        shapes = [("null", None), ("a list", []), ("a string", "text"), ("a number", 7), ("empty", {}),
                  ("a format only", {"format": "tilewright-manifest"}),
                  ("blocks a number", lambda m: m.update(blocks=5)),
                  ("a block a string", lambda m: m.update(blocks=["a block"])),
                  ("x a word", lambda m: m["blocks"][0].update(x="left")),
                  ("files an object", lambda m: m["blocks"][0].update(files={"a": 1})),
                  ("size null", lambda m: m["blocks"][0]["files"][0].update(size=None)),
                  ("no inputs", lambda m: m.pop("inputs")),
                  ("status a list", lambda m: m.update(status=["succeeded"]))]
        for name, shape in shapes:
            with self.subTest(shape=name):
                self.restore()
                if callable(shape):
                    self.edit_manifest(shape)
                else:
                    self.write_manifest(shape)
                self.assert_runs_again(".")
                # collect still gathers what the manifest can vouch for, and says what it cannot.
                collect = self.farm("collect")
                self.assertIn(collect.returncode, (0, 1), collect.stderr)
                self.assertNotIn("Traceback", collect.stderr)

    def test_what_a_manifest_vouches_for_changed(self):
        def edit_input():
            with open(os.path.join(self.game, "maps", "small.sft"), "a") as tree:
                tree.write("\n// edited\n")

        def damage_block():
            with open(self.job_file("job-1", "maps", "small_local_1_1.tga"), "r+b") as block:
                block.seek(1000)
                block.write(b"\x01")

        cases = [(lambda: self.edit_manifest(lambda m: m.update(status="failed", failure="a test")), "it failed", [1]),
                 (lambda: self.edit_manifest(lambda m: m["commandLine"].append("-v")), "command line changed", [1]),
                 (lambda: os.remove(self.job_file("job-1", "maps", "small_d_1_0.tga")), "small_d_1_0.tga missing",
                  [1]),
                 (damage_block, "damaged block 1,1", [1]), (edit_input, "input maps/small.sft changed", [0, 1])]
        for change, reason, again in cases:
            with self.subTest(reason=reason):
                self.restore()
                change()
                self.assert_runs_again(reason, again)

    def test_a_deleted_job_folder_runs_every_job_again(self):
        self.restore()
        shutil.rmtree(os.path.join(self.folder, farm.JOB_FOLDER))
        checked, _plan = self.check()
        self.assertEqual([job["reason"] for job in checked.values()], ["it has not run (no manifest)"] * 2)
        collect = self.farm("collect")
        self.assertEqual((collect.returncode, collect.stderr.count("missing block")), (1, 4), collect.stderr)
        self.assertNotIn("Traceback", collect.stderr)
        resumed = self.farm("run", "--engine", "local", "--resume")
        self.assertEqual(resumed.returncode, 0, resumed.stdout + resumed.stderr)
        self.assertEqual(self.farm("collect").returncode, 0)

    def assert_runs_again(self, reason, again=(1,)):
        checked, _plan = self.check()
        for index, job in checked.items():
            self.assertEqual(job["complete"], index not in again, job)
        self.assertRegex(checked[1]["reason"], reason)
        self.assertEqual(farm.jobs_to_run(farm.load_plan(self.folder), self.folder, resume=True), list(again))


if __name__ == "__main__":
    unittest.main()
