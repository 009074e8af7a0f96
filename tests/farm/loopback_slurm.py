"""A real one-node Slurm cluster on 127.0.0.1 for the farm tests.

LoopbackSlurm writes a configuration into a temporary folder (ports of its own,
state, spool, logs and a munge key made for the run), starts munged, slurmctld
and slurmd in the foreground as its own children, and stops them by their
process ids. It runs as root: SlurmUser and SlurmdUser are root, processes are
tracked by walking /proc (no cgroups), and tasks are not bound to cores.

Clients reach it through the environment that `env()` returns (SLURM_CONF).

    with LoopbackSlurm(folder) as slurm:
        subprocess.run(["sbatch", ...], env=slurm.env())
"""

import os
import shutil
import signal
import socket
import subprocess
import time

NODE = "twnode"
PARTITION = "farm"
READY_SECONDS = 60


def free_port():
    """A TCP port on 127.0.0.1 that nothing listens on right now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def hardware_line():
    """slurmd's own view of this machine, so the node never differs from its hardware."""
    text = subprocess.run(["slurmd", "-C"], check=True, capture_output=True, text=True).stdout
    words = text.splitlines()[0].split()
    return " ".join(w for w in words if not w.startswith("NodeName="))


class LoopbackSlurm:
    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        self.processes = []

    def env(self):
        env = dict(os.environ)
        env["SLURM_CONF"] = self.path("slurm.conf")
        return env

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def log_text(self):
        """The daemons' logs, for a failure message."""
        text = ""
        for name in ("munged.log", "slurmctld.log", "slurmd.log"):
            try:
                with open(self.path("log", name), errors="replace") as log:
                    text += "==> %s <==\n%s\n" % (name, log.read()[-4000:])
            except OSError:
                pass
        return text

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        for sub in ("munge", "state", "spool", "log"):
            os.makedirs(self.path(sub), exist_ok=True)
        os.chmod(self.folder, 0o711)
        os.chmod(self.path("munge"), 0o711)  # munged wants its socket folder searchable, not writable
        subprocess.run(["mungekey", "--create", "--force", "--keyfile=" + self.path("munge", "munge.key")],
                       check=True, capture_output=True)
        self.write_config()
        self.spawn(["munged", "--foreground", "--force",
                    "--socket=" + self.path("munge", "socket"),
                    "--key-file=" + self.path("munge", "munge.key"),
                    "--pid-file=" + self.path("munge", "munged.pid"),
                    "--seed-file=" + self.path("munge", "munged.seed"),
                    "--log-file=" + self.path("log", "munged.log")])
        self.wait_for(lambda: os.path.exists(self.path("munge", "socket")), "munged to open its socket")
        self.spawn(["slurmctld", "-D", "-i"])
        self.wait_for(self.controller_answers, "slurmctld to answer")
        self.spawn(["slurmd", "-D", "-N", NODE])
        self.wait_for(self.node_idle, "the node to come up idle")

    def write_config(self):
        lines = [
            "ClusterName=tilewright-test",
            "SlurmctldHost=localhost(127.0.0.1)",
            "SlurmUser=root",
            "SlurmdUser=root",
            "SlurmctldPort=%d" % free_port(),
            "SlurmdPort=%d" % free_port(),
            "AuthType=auth/munge",
            "CredType=cred/munge",
            "AuthInfo=socket=" + self.path("munge", "socket"),
            "StateSaveLocation=" + self.path("state"),
            "SlurmdSpoolDir=" + self.path("spool"),
            "SlurmctldPidFile=" + self.path("slurmctld.pid"),
            "SlurmdPidFile=" + self.path("slurmd.pid"),
            "SlurmctldLogFile=" + self.path("log", "slurmctld.log"),
            "SlurmdLogFile=" + self.path("log", "slurmd.log"),
            "ProctrackType=proctrack/linuxproc",
            "TaskPlugin=task/none",
            "SelectType=select/cons_tres",
            "SelectTypeParameters=CR_Core",
            "MpiDefault=none",
            "ReturnToService=2",
            "JobAcctGatherType=jobacct_gather/none",
            "AccountingStorageType=accounting_storage/none",
            "JobCompType=jobcomp/none",
            "MailProg=/bin/true",
            "KillWait=5",
            "NodeName=%s NodeAddr=127.0.0.1 NodeHostname=localhost %s State=UNKNOWN" % (NODE, hardware_line()),
            "PartitionName=%s Nodes=%s Default=YES MaxTime=INFINITE State=UP" % (PARTITION, NODE),
        ]
        with open(self.path("slurm.conf"), "w") as conf:
            conf.write("\n".join(lines) + "\n")

    def spawn(self, command):
        log = open(self.path("log", os.path.basename(command[0]) + ".out"), "w")
        process = subprocess.Popen(command, env=self.env(), stdout=log, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL)
        log.close()
        self.processes.append(process)

    def wait_for(self, ready, what):
        deadline = time.monotonic() + READY_SECONDS
        while not ready():
            for process in self.processes:
                if process.poll() is not None:
                    raise RuntimeError("%s exited with status %d while waiting for %s\n%s"
                                       % (process.args[0], process.returncode, what, self.log_text()))
            if time.monotonic() > deadline:
                raise RuntimeError("gave up waiting for %s\n%s" % (what, self.log_text()))
            time.sleep(0.2)

    def query(self, command):
        result = subprocess.run(command, env=self.env(), capture_output=True, text=True)
        return result.stdout.strip() if result.returncode == 0 else None

    def controller_answers(self):
        return "UP" in (self.query(["scontrol", "ping"]) or "")

    def node_idle(self):
        return self.query(["sinfo", "-h", "-n", NODE, "-o", "%T"]) == "idle"

    def stop(self):
        """Cancels what is still queued, then ends the daemons, newest first, by their ids."""
        if self.processes and shutil.which("scancel"):
            self.query(["scancel", "--partition=" + PARTITION])
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []
