#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus, corpus/<target>/, from the files of
base/, examples/ and the tests' data, in the layout each target reads: the
whole file, or a few leading bytes that choose what the target does with it.
Run it again when those files change; ctest replays what it wrote."""
import pathlib
import re
import struct
import zlib

fuzz = pathlib.Path(__file__).resolve().parent
root = fuzz.parent.parent


def source(relative):
    return (root / relative).read_bytes()


def write(target, name, data):
    folder = fuzz / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def declaration(relative, keyword=b""):
    """The declaration a file holds, without its comment lines and the type
    keyword before its name, as the declaration manager hands it to a parser."""
    text = b"\n".join(line for line in source(relative).splitlines() if not line.startswith(b"//"))
    return text[len(keyword):].strip() + b"\n"


def targa(width, height, pixel_size, image_type=2, top_row_first=True, image_id=b"", pixels=None):
    descriptor = 0x20 if top_row_first else 0
    header = struct.pack("<BBBHHBHHHHBB", len(image_id), 0, image_type, 0, 0, 0, 0, 0,
                         width, height, pixel_size, descriptor)
    if pixels is None:
        pixels = bytes((7 * i + 13) % 256 for i in range(width * height * pixel_size // 8))
    return header + image_id + pixels


def region(x, y, width, height):
    return struct.pack("<iiii", x, y, width, height)


declaration_files = {
    "blend.blend": "base/tilewright/blends/blend.blend",
    "multiply.blend": "base/tilewright/blends/multiply.blend",
    "heightmap.blend": "base/tilewright/blends/heightmap.blend",
    "default.rtl": "base/tilewright/roadtemplates/_default.rtl",
    "old_tracks.rtl": "examples/conversion/tilewright/roadtemplates/old_tracks.rtl",
    "decltest.rtl": "tests/module/surfacetree/decls/data/tilewright/roadtemplates/decltest.rtl",
    "demo.rtl": "examples/demo/tilewright/roadtemplates/demo.rtl",
    "default.stamp": "base/tilewright/stamps/_default.stamp",
    "passthrough.rprog": "base/renderprogs/passthrough.rprog",
    "bindings.rbind": "base/renderprogs/bindings.rbind",
    "tests.mtr": "tests/host/data/materials/tests.mtr",
    "decltest.table": "tests/module/surfacetree/decls/data/tables/decltest.table",
}
for name, relative in declaration_files.items():
    write("decl_reader", name, source(relative))

# The first byte chooses the parser: 0 blend, 1 road template, 2 stamp material.
write("decls", "blend", b"\x00" + declaration("base/tilewright/blends/blend.blend"))
write("decls", "multiply", b"\x00" + declaration("base/tilewright/blends/multiply.blend"))
write("decls", "heightmap", b"\x00" + declaration("base/tilewright/blends/heightmap.blend"))
write("decls", "decltest_blend", b"\x00" + declaration("tests/module/surfacetree/decls/data/tilewright/blends/decltest.blend"))
write("decls", "default_road", b"\x01" + declaration("base/tilewright/roadtemplates/_default.rtl", b"roadTemplate "))
write("decls", "two_stages", b"\x01" + declaration("tests/module/surfacetree/decls/data/tilewright/roadtemplates/decltest.rtl"))
write("decls", "default_stamp", b"\x02" + declaration("base/tilewright/stamps/_default.stamp", b"stampMaterial "))
write("decls", "decltest_stamp", b"\x02" + declaration("tests/module/surfacetree/decls/data/tilewright/stamps/decltest.stamp"))

# Four bytes of lexer flags and the seed of the reading operations, then the text.
tree_flags = 0x3134
all_flags = 0x1F03F
write("lexer", "small_tree", struct.pack("<I", tree_flags) + source("examples/small/maps/small.sft"))
write("lexer", "blend_every_flag", struct.pack("<I", all_flags) + source("base/tilewright/blends/multiply.blend"))
write("lexer", "program_blocks", struct.pack("<I", 0x10000 | 0x100) + source("base/renderprogs/passthrough.rprog"))
write("lexer", "old_road_no_flags", struct.pack("<I", 0) + source("examples/conversion/tilewright/roadtemplates/old_tracks.rtl"))

for name, relative in {"small.sft": "examples/small/maps/small.sft", "demo.sft": "examples/demo/maps/demo.sft",
                       "old_valley.sft": "examples/conversion/maps/old_valley.sft",
                       "old_tracks.rtl": "examples/conversion/tilewright/roadtemplates/old_tracks.rtl"}.items():
    write("load_tree", name, source(relative))

# Sixteen bytes of the region to read (x, y, width, height), then the file.
write("targa", "white_whole", region(0, 0, 8, 8) + source("base/textures/tilewright/white.tga"))
write("targa", "grey_corner", region(1, 1, 2, 2) + source("tests/module/surfacetree/decls/data/textures/decltest/grey.tga"))
write("targa", "rgb_bottom_up_part", region(1, 0, 2, 3) + targa(5, 4, 24, top_row_first=False))
write("targa", "rgba_beyond_the_image", region(3, 2, 40, 40) + targa(6, 5, 32))
write("targa", "grey_negative_start", region(-2, -1, 4, 3) + targa(4, 4, 8, image_type=3))
write("targa", "with_image_id", region(0, 0, 3, 2) + targa(3, 2, 24, image_id=b"seed image"))
write("targa", "run_length", region(0, 0, 4, 4) + targa(4, 4, 24, image_type=10, pixels=b"\x83\x01\x02\x03"))
write("targa", "one_byte_short", region(0, 0, 4, 4) + targa(4, 4, 24)[:-1])


def surface_types(width, height, names):
    """A surface-type file: the 32-byte header, the names, the mask, the BGR picture."""
    table = b"".join(name + b"\0" for name in names)
    names_at = 32
    mask_at = names_at + len(table)
    picture_at = mask_at + width * height
    header = b"VSTM" + struct.pack("<7I", 2, width, height, len(names), names_at, mask_at, picture_at)
    mask = bytes(i % (len(names) + 1) for i in range(width * height))
    picture = bytes((5 * i + 11) % 256 for i in range(width * height * 3))
    return header + table + mask + picture


write("surface_type_file", "two_types", surface_types(4, 3, [b"grass", b"rock"]))
write("surface_type_file", "no_types", surface_types(2, 2, []))
write("surface_type_file", "names_cut_short", surface_types(2, 2, [b"sand"])[:36])


def imprint(stamps):
    """An Imprint file of stamps, each (origin, color, angle, scale, material, flags), as the writer puts them."""
    text = b"imprintFile\nversion 1\n{\n"
    for origin, color, angle, scale, material, flags in stamps:
        text += (b"\tarImprint {\n\t\torigin\t\t( " + origin + b" )\n\t\tcolor\t\t( " + color + b" )\n"
                 b"\t\tangle\t\t" + angle + b"\n\t\tscale\t\t" + scale + b"\n"
                 b"\t\tmaterial\t\"" + material + b"\"\n\t\tflags\t\t" + flags + b"\n\t}\n")
    return text + b"}\n"


write("imprint", "empty", imprint([]))
write("imprint", "three_stamps", imprint([
    (b"0.25 0.75", b"1 0.5 0.25 1", b"30", b"2", b"decltest_rock", b"4"),
    (b"0.125 0.000001", b"0 0 0 0.5", b"-12.5", b"0", b"_default", b"3"),
    (b"1.5 -0.25", b"1 1 1 1", b"359.5", b"0.25", b"missing_material", b"0"),
]))


def declarations(relative, keyword):
    """Each `keyword name { ... }` of a declaration file, from its name on, as
    the declaration manager hands it to the host's parsers."""
    text = b"\n".join(line for line in source(relative).splitlines() if not line.strip().startswith(b"//"))
    found = []
    for match in re.finditer(re.escape(keyword) + rb"\s+", text):
        start = match.end()
        depth, at = 0, text.index(b"{", start)
        while True:
            if text.startswith(b"<%", at):
                at = text.index(b"%>", at) + 2
                continue
            depth += {ord("{"): 1, ord("}"): -1}.get(text[at], 0)
            at += 1
            if depth == 0:
                break
        found.append(text[start:at] + b"\n")
    return found


# The first byte chooses the parser: 0 renderProgram, 1 renderBinding, 2 table, 3 material.
native = [
    (0, "base/renderprogs/passthrough.rprog", b"renderProgram"),
    (1, "base/renderprogs/bindings.rbind", b"renderBinding"),
    (2, "tests/module/surfacetree/decls/data/tables/decltest.table", b"table"),
    (3, "tests/host/data/materials/tests.mtr", b"material"),
]
for choice, relative, keyword in native:
    for number, text in enumerate(declarations(relative, keyword)[:2]):
        write("native_decls", f"{keyword.decode()}_{number}", bytes([choice]) + text)
write("native_decls", "table_snap_clamp", b"\x02ramp { snap clamp { 0, 1.5, -2e3, 40 } }\n")
write("native_decls", "binding_vertex", b"\x01vertexParm { vertexEnv 95 }\n")


def png(width, height, rows):
    """A true-colour PNG of the rows (each width × 3 bytes)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


write("image_loader", "white.tga", source("base/textures/tilewright/white.tga"))
write("image_loader", "rgba_bottom_up.tga", targa(5, 4, 32, top_row_first=False))
write("image_loader", "grey.tga", targa(4, 3, 8, image_type=3))
write("image_loader", "run_length.tga", targa(4, 4, 24, image_type=10, pixels=b"\x8f\x01\x02\x03"))
write("image_loader", "rgb.png", png(3, 2, [bytes(range(9)), bytes(range(9, 18))]))

for name, relative in {"small.obj": "examples/small/models/terrain/small.obj",
                       "grid.obj": "tests/host/data/models/grid.obj",
                       "known.obj": "tests/module/surfacetree/document/data/models/known.obj",
                       "three_parts.obj": "tests/module/surfacetree/document/data/models/three_parts.obj",
                       "no_broadmap.obj": "tests/module/surfacetree/document/data/models/no_broadmap.obj"}.items():
    write("model", name, source(relative))
write("model", "spanning_triangles.obj", b"v 0 0 0\nv 4096 0 0\nv 4096 4096 0\nv 0 4096 0\n" +
      b"f 1 2 3\nf 1 3 4\n" * 40)
write("model", "quads_and_normals.obj", b"v 0 0 1\nv 10 0 2\nv 10 10 3\nv 0 10 4\nvn 0 0 1\nvt 0 0\nvt 1 1\n"
      b"f 1/1/1 2/2/1 3/2/1 4/1/1\nf -1 -2 -3\n")

write("console_words", "compile", b"tilewright -r 8192 -rx 0 2 -quitOnSuccess maps/demo\n")
write("console_words", "quoted_and_separated", b'set st_maxImageSize "4096"; convertSFT "maps/a b;c" ;;\n quit')
write("console_words", "empty_quotes_and_tabs", b'echo ""\t"" x"y z"w\r\n\n;')

# Every blend and GPU program of base/.
for path in sorted((root / "base/tilewright/blends").glob("*.blend")):
    write("decls", "base_" + path.stem, b"\x00" + declaration(path.relative_to(root)))
for path in sorted((root / "base/renderprogs").rglob("*.rprog")):
    relative = path.relative_to(root)
    write("decl_reader", "base_" + path.name, source(relative))
    for number, text in enumerate(declarations(relative, b"renderProgram")):
        write("native_decls", f"base_{path.stem}_{number}", b"\x00" + text)


# Dictionaries: below a marker line each keeps its hand-written words and gets
# every class and keyword name the readers know, gathered from the sources.
names_marker = "# Every class and keyword name, gathered by make_corpus.py (below this line)."
name_patterns = [
    rb"AR_REGISTER_(?:CLASS|TYPE)\((\w+)",    # classes the tree names
    rb'^\s*\{?"(\w+)",\s*$',                  # keywords of property rows
    rb'Icmp\("(\w+)"', rb'[!=]= "(\w+)"',     # keywords compared by hand
    rb'IsKeyword\(\w+, "(\w+)"\)',            # the host's declaration keywords
    rb'ExpectTokenString\("(\w+)"\)', rb'SkipUntilString\("(\w+)"\)',
    rb'\{"(\w+)", \w+',                        # keyword tables of the declaration parsers
    rb'"(GL_[A-Z_]+)"',                          # blend factors
]


def names_in(*folders):
    found = set()
    for folder in folders:
        for path in (root / folder).rglob("*.cpp"):
            text = path.read_bytes()
            for pattern in name_patterns:
                found.update(re.findall(pattern, text, re.MULTILINE))
    return sorted(name.decode() for name in found if len(name) > 1)


def write_dictionary(target, header, names):
    path = fuzz / f"fuzz_{target}.dict"
    kept = path.read_text().split(names_marker)[0].rstrip("\n") if path.exists() else header
    path.write_text(kept + "\n" + names_marker + "\n" + "".join(f'"{name}"\n' for name in names))


module_names = names_in("module/surfacetree", "module/utility")
write_dictionary("load_tree", "", module_names)
write_dictionary("decls", "# Words of blends, road templates and stamp materials, for fuzz_decls (-dict=).", module_names)
write_dictionary("native_decls", "# Words of the host's own declarations, for fuzz_native_decls (-dict=).\n"
                 '"renderProgram"\n"renderBinding"\n"table"\n"material"\n"<%"\n"%>"\n"!!ARBvp1.0"\n"!!ARBfp1.0"',
                 names_in("host/decls"))
