"""Running twhost: a compile in, the parsed manifest out, an exception on failure."""
import json
import os
import shutil
import subprocess
import tempfile
from pathlib import Path


class CompileError(Exception):
    """A compile that did not succeed: the host's exit status, the warnings it
    gave (each {"text", "count"}), its manifest when it wrote one, and its output."""

    def __init__(self, message, status, warnings, manifest, output):
        super().__init__(message)
        self.status = status
        self.warnings = warnings
        self.manifest = manifest
        self.output = output

    def __str__(self):
        lines = [super().__str__()]
        lines += ["  warning: %s%s" % (w["text"], " (%d times)" % w["count"] if w.get("count", 1) > 1 else "")
                  for w in self.warnings]
        return "\n".join(lines)


def find_host():
    """The twhost to run: $TILEWRIGHT_HOST, else the one installed with this
    package (<prefix>/share/tilewright/python/tilewright -> <prefix>/bin), else
    twhost on the PATH."""
    named = os.environ.get("TILEWRIGHT_HOST")
    if named:
        return named
    beside = Path(__file__).resolve().parents[4] / "bin" / "twhost"
    if beside.is_file():
        return str(beside)
    found = shutil.which("twhost")
    if found:
        return found
    raise FileNotFoundError("no twhost: install Tilewright, put twhost on the PATH or set TILEWRIGHT_HOST")


def _warnings_in(output):
    """The WARNING lines of the host's output, folded as the manifest folds them."""
    counts = {}
    for line in output.splitlines():
        if line.startswith("WARNING: "):
            text = line[len("WARNING: "):]
            counts[text] = counts.get(text, 0) + 1
    return [{"text": text, "count": count} for text, count in counts.items()]


def compile(map_name, games=(), save="out", resolution=None, blocks_x=None, blocks_y=None, options=(),
            preview=False, host=None):
    """Compiles maps/<name> with "tilewright -quitOnSuccess" and returns the
    manifest (a dict, as twhost --manifest writes it). blocks_x and blocks_y
    are half-open (first, end) block ranges; options are more compile words
    ("-stm", "-dtm"). Raises CompileError when the host fails or the manifest
    says the compile failed."""
    command = [host or find_host(), "--save", str(save)]
    for game in games:
        command += ["--game", str(game)]
    if preview:
        command.append("--preview")
    with tempfile.TemporaryDirectory(prefix="tilewright-") as folder:
        manifest_path = os.path.join(folder, "manifest.json")
        command += ["--manifest", manifest_path, "tilewright", "-quitOnSuccess"]
        if resolution is not None:
            command += ["-r", str(resolution)]
        for option, blocks in (("-rx", blocks_x), ("-ry", blocks_y)):
            if blocks is not None:
                command += [option, str(blocks[0]), str(blocks[1])]
        command += list(options) + [str(map_name)]
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        manifest = None
        if os.path.exists(manifest_path):
            with open(manifest_path, encoding="utf-8") as file:
                manifest = json.load(file)
    warnings = manifest.get("warnings", []) if manifest else _warnings_in(run.stdout)
    failed = run.returncode != 0 or manifest is None or manifest.get("status") != "succeeded"
    if failed:
        reason = (manifest or {}).get("failure") or "twhost exited with status %d" % run.returncode
        raise CompileError("compile of %s failed: %s" % (map_name, reason), run.returncode, warnings, manifest,
                           run.stdout)
    return manifest
