"""Tilewright from Python: run the installed twhost, and read and write surface trees.

    import tilewright
    tree = tilewright.read_sft(open("maps/demo.sft").read())
    manifest = tilewright.compile("maps/demo", games=["examples/demo"], resolution=8192)
"""
from .host import CompileError, compile, find_host
from .sft import Entry, read_sft, write_sft, quoted, unquoted

__all__ = ["CompileError", "compile", "find_host", "Entry", "read_sft", "write_sft", "quoted", "unquoted"]
