"""tilewright-farm: compiles one map's Broadmap as many block jobs, on Slurm,
through GNU parallel or locally, and checks that every block arrived intact.

    tilewright-farm plan MAP --resolution R --jobs N [--host PATH] [--game DIR]...
                    [--save DIR] [--base DIR] [--option WORD]... [--preview] [--strict] [--threads T]
    tilewright-farm run --engine slurm|parallel|local [--resume] [--engine-arg WORD]...
    tilewright-farm collect
    tilewright-farm job INDEX [--plan DIR]      (what each engine runs for one job)

`plan` writes into the current folder: tilewright-farm.json (the plan),
jobs.txt (one twhost command line per job) and jobs/ (each job's save folder,
manifest, log and run record). `run` and `collect` read the plan from the
current folder.

This is a scheduler only: twhost shares the map out (twhost --plan-jobs, the
same rule as twhost --jobs), runs each job (--jobs N --job-index K), says which
jobs are complete (--check-jobs) and checks and gathers the blocks
(--collect). The driver submits the jobs, waits for them, passes signals on
and records how each ended.

Exit status: 0 on success; 1 when a job failed, or `collect` found a block
missing or damaged (each named by its block coordinates X,Y); 2 for a bad
command line or plan.
"""

import argparse
import json
import os
import shlex
import shutil
import signal
import subprocess
import sys
import time

from .host import find_host

PLAN_FILE = "tilewright-farm.json"
JOB_LIST_FILE = "jobs.txt"
JOB_FOLDER = "jobs"
MAP_MANIFEST_FILE = "map-manifest.json"
KILL_GRACE_SECONDS = 4
# Host options passed on to every job as given.
PASSED_FLAGS = ("preview", "strict")


class FarmError(Exception):
    """A problem the user can fix: printed without a trace, exit status 2."""


# ---------------------------------------------------------------- twhost

def ask_host(command):
    """twhost's standard output for a command that plans or checks; FarmError
    with twhost's own message when it refuses."""
    try:
        answer = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    except OSError as error:
        raise FarmError("cannot run %s: %s" % (command[0], error))
    if answer.returncode != 0:
        raise FarmError(answer.stderr.strip() or "%s exited with status %d" % (command[0], answer.returncode))
    return answer.stdout


def search_words(plan):
    """The host options that give twhost the plan's search path."""
    words = [w for g in plan["games"] for w in ("--game", g)]
    return words + (["--base", plan["base"]] if plan.get("base") else [])


# ---------------------------------------------------------------- the plan

def job_paths(plan_dir, index):
    """A job's files. Each job compiles into a save folder of its own, since twhost
    locks a map's outputs in a save folder; `collect` gathers the blocks into the
    plan's save folder."""
    stem = os.path.join(plan_dir, JOB_FOLDER, "job-%d" % index)
    return {"manifest": stem + ".manifest.json", "log": stem + ".log", "record": stem + ".run.json",
            "save": stem}


def make_plan(args, folder):
    """The plan: twhost's split of the compile, with each job's paths and twhost command line."""
    if args.jobs < 1:
        raise FarmError("plan: --jobs must be at least 1")
    host = os.path.abspath(args.host) if args.host else default_host()
    games = [os.path.abspath(g) for g in args.game]
    for game in games:
        if not os.path.isdir(game):
            raise FarmError("plan: the game folder '%s' is not a folder" % game)
    settings = {"host": host, "games": games, "save": os.path.abspath(args.save)}
    if args.base:  # else twhost's own
        settings["base"] = os.path.abspath(args.base)
    words = ["tilewright", "-r", str(args.resolution)] + args.option + ["-quitOnSuccess", args.map]
    plan = json.loads(ask_host([host] + search_words(settings) + ["--save", settings["save"], "--plan-jobs",
                                                                   str(args.jobs)] + words))
    block_jobs = sum(1 for job in plan["jobs"] if job["rendersBlocks"])
    plan.update(settings, format="tilewright-farm-plan", formatVersion=2, compileWords=words,
                threads=args.threads or max(1, (os.cpu_count() or 1) // max(1, block_jobs)))
    flags = ["--" + flag for flag in PASSED_FLAGS if getattr(args, flag)]
    for job in plan["jobs"]:
        paths = job_paths(folder, job["index"])
        job.update(save=paths["save"], manifest=paths["manifest"])
        job["commandLine"] = ([host] + search_words(plan) + ["--save", paths["save"], "--manifest", paths["manifest"]]
                              + flags + ["--jobs", str(args.jobs), "--job-index", str(job["index"])] + words)
    return plan


def default_host():
    beside = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "twhost"))
    if os.access(beside, os.X_OK):
        return beside
    try:
        return find_host()
    except FileNotFoundError as error:
        raise FarmError("plan: %s; or give --host PATH" % error)


def command_plan(args):
    folder = os.getcwd()
    plan = make_plan(args, folder)
    os.makedirs(os.path.join(folder, JOB_FOLDER), exist_ok=True)
    write_json(os.path.join(folder, PLAN_FILE), plan)
    with open(os.path.join(folder, JOB_LIST_FILE), "w") as job_list:
        for job in plan["jobs"]:
            job_list.write(shlex.join(job["commandLine"]) + "\n")
    x, y = plan["blockRange"]["x"], plan["blockRange"]["y"]
    print("plan: %s at %d: %d x %d blocks in %d jobs of %d threads; job list in %s"
          % (plan["map"], plan["resolution"], x[1] - x[0], y[1] - y[0], len(plan["jobs"]), plan["threads"],
             JOB_LIST_FILE))
    return 0


def load_plan(folder):
    path = os.path.join(folder, PLAN_FILE)
    try:
        plan = read_json(path)
    except FileNotFoundError:
        raise FarmError("no plan in %s: run 'tilewright-farm plan' there first" % folder)
    except (OSError, ValueError) as error:
        raise FarmError("%s is not a plan: %s" % (path, error))
    if not isinstance(plan, dict) or plan.get("format") != "tilewright-farm-plan" or plan.get("formatVersion") != 2:
        raise FarmError("%s is not a tilewright-farm plan of this version: plan again" % path)
    return plan


# ---------------------------------------------------------------- one job

def command_job(args):
    """Runs one job's twhost, passing signals on to it, and writes the job's run record."""
    plan_dir = os.path.abspath(args.plan)
    plan = load_plan(plan_dir)
    if not 0 <= args.index < len(plan["jobs"]):
        raise FarmError("job: no job %d in a plan of %d jobs" % (args.index, len(plan["jobs"])))
    paths = job_paths(plan_dir, args.index)
    os.makedirs(paths["save"], exist_ok=True)
    remove_files([paths["record"]])
    record = run_host(plan["jobs"][args.index]["commandLine"], plan["threads"], paths["log"])
    problem = job_problem(record)
    record.update(job=args.index, status="failed" if problem else "succeeded")
    if problem:
        record["failure"] = problem
        print("job %d: %s" % (args.index, problem), file=sys.stderr)
    write_json(paths["record"], record)
    if record["signal"]:
        return 128 + record["signal"]
    return 1 if problem else 0


def run_host(command, threads, log_path):
    """Runs twhost with `threads` llvmpipe threads, its output into the log, passing
    SIGTERM, SIGINT and SIGHUP on to it. Returns how it ended — its exit status, or
    the signal that ended it — the signal this job received, wall and CPU seconds
    and peak memory."""
    caught, children = [], []

    def pass_on(number, _frame):
        caught.append(number)
        for child in children:
            if child.returncode is None:
                child.send_signal(number)

    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, pass_on)
    started = time.monotonic()
    with open(log_path, "w") as log:
        children.append(subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                         env=dict(os.environ, LP_NUM_THREADS=str(threads))))
    if caught:  # a signal that came before twhost existed
        children[0].send_signal(caught[0])
    status, usage = wait_child(children[0], caught)
    ended_by = os.WTERMSIG(status) if os.WIFSIGNALED(status) else None
    return {"exitStatus": os.WEXITSTATUS(status) if os.WIFEXITED(status) else None,
            "signal": ended_by, "signalName": signal.Signals(ended_by).name if ended_by else None,
            "signalReceived": caught[0] if caught else None,
            "seconds": round(time.monotonic() - started, 3),
            "cpuSeconds": round(usage.ru_utime + usage.ru_stime, 3), "peakMemoryKiB": usage.ru_maxrss}


def wait_child(child, caught):
    """Waits for twhost, killing it when it outlives a passed-on signal by the grace
    time; its wait status and resource use."""
    deadline = None
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid:
            child.returncode = os.waitstatus_to_exitcode(status)
            return status, usage
        if caught and deadline is None:
            deadline = time.monotonic() + KILL_GRACE_SECONDS
        if deadline is not None and time.monotonic() > deadline:
            child.kill()
        time.sleep(0.05)


def job_problem(record):
    """Why a finished job did not succeed, or None."""
    if record["signal"]:
        return "twhost was ended by signal %d, %s (see its log)" % (record["signal"], record["signalName"])
    if record["signalReceived"]:
        return "stopped by signal %d" % record["signalReceived"]
    if record["exitStatus"] != 0:
        return "twhost exited with status %d (see its log)" % record["exitStatus"]
    return None


def remove_files(paths):
    for path in paths:
        try:
            os.remove(path)
        except FileNotFoundError:
            pass


# ---------------------------------------------------------------- run

def jobs_to_run(plan, plan_dir, resume):
    """The jobs to run, each named with why; with resume, twhost says which are complete."""
    if not resume:
        for job in plan["jobs"]:
            paths = job_paths(plan_dir, job["index"])
            remove_files([paths["manifest"], paths["record"]])
        return [job["index"] for job in plan["jobs"]]
    checked = json.loads(ask_host([plan["host"], "--check-jobs", os.path.join(plan_dir, PLAN_FILE)]))
    to_run = []
    for job in checked["jobs"]:
        if job["complete"]:
            print("job %d: skipped, its blocks are present and current" % job["index"])
        else:
            # A job run again keeps the blocks its manifest still vouches for.
            print("job %d: runs again (%s)" % (job["index"], job["reason"]))
            remove_files([job_paths(plan_dir, job["index"])["record"]])
            to_run.append(job["index"])
    return to_run


def command_run(args):
    plan_dir = os.getcwd()
    plan = load_plan(plan_dir)
    os.makedirs(os.path.join(plan_dir, JOB_FOLDER), exist_ok=True)
    to_run = jobs_to_run(plan, plan_dir, args.resume)
    sys.stdout.flush()
    if not to_run:
        print("run: every job is complete")
        return 0
    program = ENGINE_PROGRAMS.get(args.engine)
    if program and not shutil.which(program):
        raise FarmError("run: the %s engine needs '%s', which is not on PATH" % (args.engine, program))
    ENGINES[args.engine](plan, plan_dir, to_run, args.engine_arg)
    return report_jobs(plan_dir, to_run)


def farm_job_words():
    """The command that runs one job: this package's module, with the python running it."""
    search = [os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
    if os.environ.get("PYTHONPATH"):
        search.append(os.environ["PYTHONPATH"])
    return ["env", "PYTHONPATH=" + os.pathsep.join(search), sys.executable, "-m", "tilewright.farm", "job"]


def job_command(plan_dir, index):
    return farm_job_words() + [str(index), "--plan", plan_dir]


def run_local(plan, plan_dir, indices, _engine_args):
    """Runs the jobs here, as many at once as the cores hold at the plan's threads per job."""
    slots = max(1, (os.cpu_count() or 1) // plan["threads"])
    waiting, running = list(indices), []
    while waiting or running:
        while waiting and len(running) < slots:
            running.append(subprocess.Popen(job_command(plan_dir, waiting.pop(0))))
        running = [p for p in running if p.poll() is None]
        time.sleep(0.1)


def run_parallel(plan, plan_dir, indices, engine_args):
    """GNU parallel runs the jobs; --engine-arg passes e.g. --sshloginfile on to it
    (the plan's paths must then be the same on every machine)."""
    slots = max(1, (os.cpu_count() or 1) // plan["threads"])
    command = ["parallel", "--will-cite", "--halt", "never", "--jobs", str(slots),
               "--joblog", os.path.join(plan_dir, JOB_FOLDER, "parallel.log")] + engine_args
    command += [shlex.join(farm_job_words()) + " {} --plan " + shlex.quote(plan_dir), ":::"]
    command += [str(i) for i in indices]
    subprocess.run(command, cwd=plan_dir)


def run_slurm(plan, plan_dir, indices, engine_args):
    """One Slurm array job, one task per job, with as many CPUs per task as llvmpipe threads."""
    script = os.path.join(plan_dir, JOB_FOLDER, "slurm-job.sh")
    with open(script, "w") as batch:
        batch.write("#!/bin/sh\n# One array task runs one job of the plan in %s.\n" % plan_dir)
        batch.write('exec %s "$SLURM_ARRAY_TASK_ID" --plan %s\n'
                    % (shlex.join(farm_job_words()), shlex.quote(plan_dir)))
    command = ["sbatch", "--parsable", "--wait", "--array=" + ",".join(map(str, indices)),
               "--cpus-per-task=%d" % plan["threads"], "--job-name=tilewright-farm",
               "--chdir=" + plan_dir, "--output=" + os.path.join(plan_dir, JOB_FOLDER, "job-%a.slurm.out")]
    command += engine_args + [script]
    submit = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
    job_id = submit.stdout.readline().strip()
    if not job_id:
        submit.wait()
        raise FarmError("run: sbatch submitted nothing (its message is above)")
    print("slurm: submitted array job %s with tasks %s" % (job_id, ",".join(map(str, indices))), flush=True)
    submit.communicate()


ENGINES = {"local": run_local, "parallel": run_parallel, "slurm": run_slurm}
ENGINE_PROGRAMS = {"parallel": "parallel", "slurm": "sbatch"}


def report_jobs(plan_dir, indices):
    """Prints each job's outcome from its run record; 0 only when every one succeeded."""
    failed = 0
    for index in indices:
        try:
            record = read_json(job_paths(plan_dir, index)["record"])
        except (OSError, ValueError):
            record = None
        if not isinstance(record, dict) or record.get("status") not in ("succeeded", "failed"):
            record = {"status": "failed", "failure": "it did not finish (no run record)"}
        if record["status"] == "succeeded":
            print("job %d: succeeded in %.1f s" % (index, record.get("seconds", 0)))
        else:
            failed += 1
            print("job %d: failed: %s" % (index, record.get("failure", "")), file=sys.stderr)
    print("run: %d of %d jobs succeeded" % (len(indices) - failed, len(indices)))
    return 1 if failed else 0


# ---------------------------------------------------------------- collect

def command_collect(_args):
    """twhost checks every block, gathers the intact ones and writes the map manifest and preview."""
    plan_dir = os.getcwd()
    plan = load_plan(plan_dir)
    return subprocess.run([plan["host"], "--collect", os.path.join(plan_dir, PLAN_FILE),
                           "--manifest", os.path.join(plan_dir, MAP_MANIFEST_FILE)]).returncode


# ---------------------------------------------------------------- files

def read_json(path):
    with open(path) as stream:
        return json.load(stream)


def write_json(path, value):
    """Written under a temporary name and renamed, so a reader never sees half a file."""
    temporary = "%s.%d.tmp" % (path, os.getpid())
    with open(temporary, "w") as stream:
        json.dump(value, stream, indent=2)
        stream.write("\n")
    os.replace(temporary, path)


# ---------------------------------------------------------------- command line

WORD_OPTIONS = ("--option", "--engine-arg")


def attach_words(argv):
    """'--option -stm' as '--option=-stm': the word they pass on may itself start with a dash."""
    attached, words = [], iter(argv)
    for word in words:
        attached.append(word + "=" + next(words, "") if word in WORD_OPTIONS else word)
    return attached


def parse_arguments(argv):
    parser = argparse.ArgumentParser(prog="tilewright-farm", description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    plan = commands.add_parser("plan", help="split a map into block jobs; writes the plan into the current folder")
    plan.add_argument("map")
    plan.add_argument("--resolution", type=int, required=True)
    plan.add_argument("--jobs", type=int, required=True)
    plan.add_argument("--host", help="the twhost to run (default: build/twhost of this tree, or the installed one)")
    plan.add_argument("--game", action="append", default=[], help="a game folder (repeatable)")
    plan.add_argument("--save", default="out", help="the save folder the map is gathered into (default out/)")
    plan.add_argument("--base", help="the data folder twhost searches last (default: its own)")
    plan.add_argument("--option", action="append", default=[],
                      help="a compile option word, e.g. -stm (repeatable; whole-terrain passes run in jobs of "
                           "their own)")
    plan.add_argument("--preview", action="store_true", help="passed on to every job's twhost")
    plan.add_argument("--strict", action="store_true",
                      help="passed on to every job's twhost: a job that prints a warning fails")
    plan.add_argument("--threads", type=int, help="llvmpipe threads (and Slurm CPUs) per job "
                      "(default: this machine's cores / block jobs)")
    run = commands.add_parser("run", help="run the planned jobs and wait for them")
    run.add_argument("--engine", choices=sorted(ENGINES), required=True)
    run.add_argument("--resume", action="store_true",
                     help="skip complete jobs; a job run again keeps the blocks its manifest still vouches for")
    run.add_argument("--engine-arg", action="append", default=[],
                     help="a word passed on to sbatch or parallel (repeatable)")
    commands.add_parser("collect", help="check every block and merge the job manifests into one")
    job = commands.add_parser("job", help="run one planned job (what the engines call)")
    job.add_argument("index", type=int)
    job.add_argument("--plan", default=".", help="the plan's folder (default: the current one)")
    return parser.parse_args(attach_words(argv))


def main(argv=None):
    args = parse_arguments(sys.argv[1:] if argv is None else argv)
    handlers = {"plan": command_plan, "run": command_run, "collect": command_collect, "job": command_job}
    try:
        return handlers[args.command](args)
    except FarmError as error:
        print("tilewright-farm: %s" % error, file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
