"""The farm driver's own logic, without a compile: how a map is split into jobs,
and when --resume may skip a job."""

import argparse
import hashlib
import json
import os
import shutil
import tempfile
import unittest

from farm_driver import farm


class SplitTest(unittest.TestCase):
    def test_every_block_belongs_to_exactly_one_rectangular_job(self):
        for blocks in range(1, 7):
            for jobs in range(1, blocks * blocks + 6):
                with self.subTest(blocks=blocks, jobs=jobs):
                    split = farm.split_blocks(blocks, jobs)
                    self.assertEqual(len(split), min(jobs, blocks * blocks))
                    covered = []
                    for x0, x1, y0, y1 in split:
                        self.assertTrue(0 <= x0 < x1 <= blocks and 0 <= y0 < y1 <= blocks)
                        covered += [(x, y) for x in range(x0, x1) for y in range(y0, y1)]
                    self.assertEqual(sorted(covered), [(x, y) for x in range(blocks) for y in range(blocks)])

    def test_rule_runs_of_rows_then_runs_of_columns_larger_first(self):
        cases = [
            (4, 1, [(0, 4, 0, 4)]),
            (4, 2, [(0, 2, 0, 4), (2, 4, 0, 4)]),
            (4, 3, [(0, 2, 0, 4), (2, 3, 0, 4), (3, 4, 0, 4)]),
            (4, 8, [(x, x + 1, y, y + 2) for x in range(4) for y in (0, 2)]),
            (2, 3, [(0, 1, 0, 1), (0, 1, 1, 2), (1, 2, 0, 2)]),
            (2, 9, [(x, x + 1, y, y + 1) for x in range(2) for y in range(2)]),
        ]
        for blocks, jobs, expected in cases:
            with self.subTest(blocks=blocks, jobs=jobs):
                self.assertEqual(farm.split_blocks(blocks, jobs), expected)


class PlanTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tw-farm-plan-")
        self.addCleanup(shutil.rmtree, self.folder)

    def plan(self, **given):
        words = dict(map="maps/demo", resolution=16384, jobs=4, host="/bin/true", game=[], save="out",
                     base=None, option=[], threads=2)
        words.update(given)
        return farm.make_plan(argparse.Namespace(**words), self.folder)

    def test_map_word_becomes_the_compile_map_name(self):
        for word, name in [("demo", "maps/demo"), ("maps/demo.sft", "maps/demo"), ("Maps\\x.world", "Maps/x"),
                           ("sub.dir/m", "maps/sub.dir/m")]:
            with self.subTest(word=word):
                self.assertEqual(farm.compile_map_name(word), name)

    def test_whole_terrain_passes_run_in_the_first_job_only(self):
        plan = self.plan(option=["-stm", "-dtm", "-v"])
        words = [job["commandLine"] for job in plan["jobs"]]
        self.assertIn("-stm", words[0])
        self.assertIn("-dtm", words[0])
        for later in words[1:]:
            self.assertNotIn("-stm", later)
            self.assertNotIn("-dtm", later)
            self.assertIn("-v", later)

    def test_job_command_names_its_range_and_manifest_and_ends_with_the_map(self):
        job = self.plan()["jobs"][2]
        words = job["commandLine"]
        self.assertEqual(words[-1], "maps/demo")
        self.assertEqual(words[words.index("-rx") + 1:words.index("-rx") + 3], ["2", "3"])
        self.assertEqual(words[words.index("-ry") + 1:words.index("-ry") + 3], ["0", "4"])
        self.assertEqual(words[words.index("--manifest") + 1], job["manifest"])

    def test_refuses_what_would_not_split_into_blocks(self):
        for given in [dict(resolution=10000), dict(resolution=0), dict(jobs=0), dict(option=["-rx"]),
                      dict(option=["-notex"]), dict(game=["/no/such/folder"])]:
            with self.subTest(given=given), self.assertRaises(farm.FarmError):
                self.plan(**given)


def sha256(data):
    return hashlib.sha256(data).hexdigest()


class ResumeTest(unittest.TestCase):
    """A job is skipped only when its manifest vouches for its outputs and inputs as they are now."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tw-farm-resume-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.save = os.path.join(self.folder, "out")
        self.game = os.path.join(self.folder, "game")
        self.write(self.game, "maps/demo.sft", b"surface tree")
        job = {"index": 0, "blockRange": {"x": [1, 2], "y": [0, 2]}, "commandLine": ["twhost", "-r", "8192"]}
        self.plan = {"map": "maps/demo", "save": self.save, "games": [self.game], "base": None, "jobs": [job]}
        self.job = job
        blocks = []
        for y in (0, 1):
            files = []
            for name in farm.block_file_names("maps/demo", 1, y):
                data = name.encode()
                self.write(self.save, name, data)
                files.append({"name": name, "size": len(data), "sha256": sha256(data)})
            blocks.append({"x": 1, "y": y, "status": "written", "files": files})
        self.manifest = {"status": "succeeded", "commandLine": ["/elsewhere/twhost", "-r", "8192"],
                         "blocks": blocks, "files": [],
                         "inputs": [{"name": "maps/demo.sft", "sha256": sha256(b"surface tree")}]}
        self.manifest_path = os.path.join(self.folder, "job-0.manifest.json")

    def write(self, folder, name, data):
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as stream:
            stream.write(data)

    def reason(self):
        if self.manifest is not None:
            with open(self.manifest_path, "w") as stream:
                json.dump(self.manifest, stream)
        return farm.stale_reason(self.plan, self.job, self.manifest_path)

    def test_current_job_is_skipped(self):
        self.assertIsNone(self.reason())

    def test_job_runs_again_when_anything_it_vouches_for_changed(self):
        def drop_manifest():
            self.manifest = None

        def fail():
            self.manifest["status"] = "failed"

        def other_command():
            self.manifest["commandLine"][-1] = "16384"

        def lose_block():
            del self.manifest["blocks"][1]

        def damage_block():
            self.write(self.save, "maps/demo_local_1_1.tga", b"maps/demo_local_1_X.tga")

        def delete_block():
            os.remove(os.path.join(self.save, "maps/demo_d_1_0.tga"))

        def edit_input():
            self.write(self.game, "maps/demo.sft", b"surface tree, edited")

        def shadow_input():  # the save folder is searched before the game folders
            self.write(self.save, "maps/demo.sft", b"another tree")

        cases = [(drop_manifest, "no manifest"), (fail, "failed"), (other_command, "command line"),
                 (lose_block, "block 1,1"), (damage_block, "maps/demo_local_1_1.tga"),
                 (delete_block, "maps/demo_d_1_0.tga: missing"), (edit_input, "input maps/demo.sft"),
                 (shadow_input, "input maps/demo.sft")]
        for change, expected in cases:
            with self.subTest(change=change.__name__):
                self.setUp()
                change()
                self.assertIn(expected, self.reason() or "")

    def test_temporaries_of_the_jobs_blocks_only(self):
        self.write(self.save, "maps/demo_d_1_0.tga.tmp", b"")
        self.write(self.save, "maps/demo_local_1_1.tga.4242.tmp", b"")
        self.write(self.save, "maps/demo_d_0_0.tga.tmp", b"")  # another job's
        self.write(self.save, "maps/demo_d_1_0.tga.png", b"")  # not a temporary
        found = sorted(os.path.relpath(p, self.save) for p in farm.temporaries(self.plan, self.job))
        self.assertEqual(found, ["maps/demo_d_1_0.tga.tmp", "maps/demo_local_1_1.tga.4242.tmp"])


class CollectTest(unittest.TestCase):
    """The merged manifest fails, naming the cause, for whatever a block-by-block check alone would miss."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tw-farm-collect-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.plan = {"map": "maps/demo", "resolution": 4096, "blocks": 1, "save": self.folder,
                     "jobs": [{"index": 0, "blockRange": {"x": [0, 1], "y": [0, 1]}, "commandLine": []},
                              {"index": 1, "blockRange": {"x": [0, 0], "y": [0, 0]}, "commandLine": []}]}
        entries = {}
        for name in farm.block_file_names("maps/demo", 0, 0) + ["maps/demo.stm"]:
            with open(os.path.join(self.folder, os.path.basename(name)), "wb") as stream:
                stream.write(name.encode())
            entries[name] = {"name": os.path.basename(name), "size": len(name), "sha256": sha256(name.encode())}
        tree = {"name": "maps/demo.sft", "sha256": sha256(b"tree")}
        self.manifests = {
            0: {"status": "succeeded", "inputs": [tree], "files": [entries.pop("maps/demo.stm")],
                "blocks": [{"x": 0, "y": 0, "status": "written", "files": list(entries.values())}],
                "warnings": [{"text": "a warning", "count": 2}]},
            1: {"status": "succeeded", "inputs": [dict(tree)], "files": [], "blocks": [],
                "warnings": [{"text": "a warning", "count": 1}]},
        }

    def test_problems_are_named(self):
        def nothing():
            pass

        def damage_whole_terrain_file():
            with open(os.path.join(self.folder, "demo.stm"), "wb") as stream:
                stream.write(b"maps/demo.stX")

        def other_input_version():
            self.manifests[1]["inputs"][0]["sha256"] = sha256(b"edited tree")

        def block_failed():
            self.manifests[0]["blocks"][0]["status"] = "failed"

        cases = [(nothing, None), (damage_whole_terrain_file, "damaged file demo.stm"),
                 (other_input_version, "input maps/demo.sft differs"), (block_failed, "missing block 0,0")]
        for change, expected in cases:
            with self.subTest(change=change.__name__):
                self.setUp()
                change()
                merged, problems = farm.merge_manifests(self.plan, self.manifests)
                if expected is None:
                    self.assertEqual((problems, merged["status"]), ([], "succeeded"))
                    self.assertEqual(merged["warnings"], [{"text": "a warning", "count": 3}])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(expected, problems[0])
                    self.assertEqual(merged["status"], "failed")


if __name__ == "__main__":
    unittest.main()
