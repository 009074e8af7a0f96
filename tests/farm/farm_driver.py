"""Loads scripts/tilewright-farm (a script without the .py ending) as a module, and
names the paths the farm tests share."""

import importlib.machinery
import importlib.util
import os

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FARM_SCRIPT = os.path.join(REPOSITORY, "scripts", "tilewright-farm")


def load():
    loader = importlib.machinery.SourceFileLoader("tilewright_farm", FARM_SCRIPT)
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


farm = load()
