"""The farm driver's package (python/tilewright/farm.py) and the paths the farm tests share."""

import os
import sys

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FARM_SCRIPT = os.path.join(REPOSITORY, "scripts", "tilewright-farm")
HOST = os.path.abspath(os.environ.get("TW_HOST", os.path.join(REPOSITORY, "build", "twhost")))
SCHEMA = os.path.join(REPOSITORY, "docs", "manifest.schema.json")

sys.path.insert(0, os.path.join(REPOSITORY, "python"))
from tilewright import farm  # noqa: E402


def sha256_file(path):
    import hashlib
    with open(path, "rb") as stream:
        return hashlib.sha256(stream.read()).hexdigest()
