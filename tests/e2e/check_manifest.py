#!/usr/bin/env python3
"""Checks a twhost manifest: it validates against docs/manifest.schema.json, every
output it lists has the size and SHA-256 of the file in the save folder, and every
input has the SHA-256 of the first match on the search path.

    check_manifest.py MANIFEST SCHEMA SAVE_FOLDER SEARCH_FOLDER...
"""
import hashlib
import json
import os
import sys

import jsonschema


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for chunk in iter(lambda: file.read(1 << 20), b""):
            digest.update(chunk)
    return digest.hexdigest()


def problems(manifest, save, search):
    outputs = [f for block in manifest["blocks"] for f in block["files"]] + manifest["files"]
    for entry in outputs:
        path = os.path.join(save, entry["name"])
        if not os.path.isfile(path):
            yield f"output {entry['name']} is not in the save folder"
        elif os.path.getsize(path) != entry["size"] or sha256(path) != entry["sha256"]:
            yield f"output {entry['name']} does not match its size and checksum"
    for entry in manifest["inputs"]:
        found = [os.path.join(folder, entry["name"]) for folder in [save] + search]
        found = [path for path in found if os.path.isfile(path)]
        if not found:
            yield f"input {entry['name']} is on no search folder"
        elif sha256(found[0]) != entry["sha256"]:
            yield f"input {entry['name']} does not match its checksum"


def main():
    manifest_path, schema_path, save, *search = sys.argv[1:]
    with open(manifest_path) as file:
        manifest = json.load(file)
    with open(schema_path) as file:
        jsonschema.validate(manifest, json.load(file))
    found = list(problems(manifest, save, search))
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
