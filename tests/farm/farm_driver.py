"""Loads scripts/tilewright-farm (a script without the .py ending) as a module, and
names the paths the farm tests share."""

import os
import sys
import types

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FARM_SCRIPT = os.path.join(REPOSITORY, "scripts", "tilewright-farm")


def load():
    module = types.ModuleType("tilewright_farm")
    module.__file__ = FARM_SCRIPT
    # Registered first, so that dataclasses and pickling find the module by name.
    sys.modules[module.__name__] = module
    with open(FARM_SCRIPT, encoding="utf-8") as script:
        exec(compile(script.read(), FARM_SCRIPT, "exec"), module.__dict__)
    return module


farm = load()
