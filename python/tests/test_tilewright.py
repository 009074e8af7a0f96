"""The Python package against the real twhost and the example trees."""
import os
import subprocess
from pathlib import Path

import pytest

import tilewright
from tilewright.sft import _tokens

SOURCE = Path(__file__).resolve().parents[2]
HOST = os.environ.get("TILEWRIGHT_HOST", str(SOURCE / "build" / "twhost"))


def words_of(text):
    return [word for word, *_ in _tokens(text)]


@pytest.mark.parametrize("tree", sorted(str(p.relative_to(SOURCE)) for p in (SOURCE / "examples").rglob("*.sft")))
def test_a_tree_read_and_written_keeps_its_bytes(tree):
    text = (SOURCE / tree).read_text()
    entries = tilewright.read_sft(text)
    assert tilewright.write_sft(entries) == text
    assert tilewright.read_sft(tilewright.write_sft(entries)) == entries


def test_an_edited_tree_keeps_its_comments_and_lays_out_what_changed():
    text = "// a tree\nversion 5 // current\n{\n  /* model */ model \"m.obj\"\n}\n"
    entries = tilewright.read_sft(text)
    entries[1].block[0].words[1] = '"n.obj"'
    entries[1].block.append(tilewright.Entry(["scale", "2"]))
    entries.append(tilewright.Entry(["arRootNode", '"Root"'], block=[]))
    assert tilewright.write_sft(entries) == ("// a tree\nversion 5 // current\n{\n  /* model */ model \"n.obj\""
                                             "\n\tscale 2\n}\narRootNode \"Root\" {\n}\n")
    fresh = [tilewright.Entry(["version", "5"]), tilewright.Entry([], block=[tilewright.Entry(["a", "1"])])]
    assert tilewright.write_sft(fresh) == "version 5\n{\n\ta 1\n}\n"


def test_nodes_and_their_settings_are_found_by_name():
    entries = tilewright.read_sft((SOURCE / "examples/demo/maps/demo.sft").read_text())
    assert entries[0].words == ["version", "5"]
    assert entries[1].words == [] and entries[1].find("model") is not None
    root = entries[2]
    assert root.words[0] == "arRootNode"
    names = [node.name for node in root.nodes()]
    assert "grass" in names and "valley road" in names
    grass = next(node for node in root.nodes() if node.name == "grass")
    assert grass.find("visible").words == ["visible", "1"]


@pytest.mark.parametrize("text, line", [("a {\n b\n", None), ("a\n}\n", 2), ('a "open\n', 1)])
def test_broken_text_is_refused_naming_the_line(text, line):
    with pytest.raises(ValueError) as error:
        tilewright.read_sft(text)
    if line:
        assert "line %d" % line in str(error.value)


def test_quoting_round_trips_quotes_and_backslashes():
    for text in ["plain", 'with "quotes"', "back\\slash", ""]:
        assert tilewright.unquoted(tilewright.quoted(text)) == text


def host_writes_manifests():
    help_text = subprocess.run([HOST, "--help"], stdout=subprocess.PIPE, text=True).stdout
    return "--manifest" in help_text


needs_manifest = pytest.mark.skipif(not host_writes_manifests(), reason="this twhost writes no manifest yet")


def generated_tree(tmp_path):
    """The small terrain with one generated layer, written by the package."""
    entries = tilewright.read_sft((SOURCE / "examples/small/maps/small.sft").read_text())
    root = entries[-1]
    root.block.append(tilewright.Entry(["arNode", tilewright.quoted("painted")], [tilewright.Entry(["visible", "1"])]))
    (tmp_path / "game" / "maps").mkdir(parents=True)
    (tmp_path / "game" / "maps" / "generated.sft").write_text(tilewright.write_sft(entries))
    return tmp_path / "game"


@needs_manifest
def test_a_compile_returns_its_manifest(tmp_path):
    game = generated_tree(tmp_path)
    manifest = tilewright.compile("maps/generated", games=[game, SOURCE / "examples/small"], save=tmp_path / "out",
                                  host=HOST)
    assert manifest["status"] == "succeeded"
    names = [f["name"] for block in manifest["blocks"] for f in block["files"]]
    assert "maps/generated_d_0_0.tga" in names
    assert (tmp_path / "out" / "maps" / "generated_d_0_0.tga").is_file()


@needs_manifest
def test_a_failed_compile_raises_with_its_warnings(tmp_path):
    with pytest.raises(tilewright.CompileError) as error:
        tilewright.compile("maps/nothing", save=tmp_path / "out", host=HOST)
    assert error.value.status != 0
    assert any("maps/nothing" in warning["text"] for warning in error.value.warnings), error.value.output
