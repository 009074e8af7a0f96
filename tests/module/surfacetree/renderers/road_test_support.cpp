/*
 * Generates on the fly what a road needs to be drawn: a terrain model, road templates, their
 * images and a surface tree. SetUp has to run first, since the tree text names the terrain model
 * and the roads name the templates it writes. A test then builds text from the inside out: Point
 * gives control point entries, RoadBlock wraps them with a template name, and LoadRoad sets that
 * block in a whole tree, parses it into root and makes root the current tree.
 */
#include "module/surfacetree/renderers/road_test_support.h"

#include <cmath>

#include "lib/float_string_format.h"
#include "lib/ve_lexer.h"
#include "surfacetree/document/ar_node.h"

using namespace arSurfaceTree;

namespace {

// The terrain: 4 × 4 quads over 0 to 1024 on x and y, at height 0. Its
// material, small_terrain, names a Broadmap (examples/small).
std::string FlatTerrainObj() {
    constexpr int quads = 4;
    std::string text = "mtllib flat.mtl\no flat\n";
    // Five vertices per side, row by row along x, 256 units apart. The vt loop below runs in the
    // same order, so one index serves both position and texture coordinate.
    for (int j = 0; j <= quads; ++j)
        for (int i = 0; i <= quads; ++i)
            text += FloatStringFormat("v %f %f 0\n", double(i * twRoadTest::terrainSize / quads),
                                      double(j * twRoadTest::terrainSize / quads));
    // Models grow v upward; the host turns it into t = 1 - v.
    for (int j = 0; j <= quads; ++j)
        for (int i = 0; i <= quads; ++i) text += FloatStringFormat("vt %f %f\n", double(i) / quads, double(j) / quads);
    text += "usemtl small_terrain\n";
    for (int j = 0; j < quads; ++j)
        for (int i = 0; i < quads; ++i) {
            // OBJ indices count from 1. The first quad gives a = 1, b = 2, c = 7, d = 6; the
            // triangles a b c and a c d both run counterclockwise seen from above, so the faces
            // point up.
            int a = j * (quads + 1) + i + 1, b = a + 1, c = a + quads + 2, d = a + quads + 1;
            text += veStr::Formatted("f %d/%d %d/%d %d/%d\nf %d/%d %d/%d %d/%d\n", a, a, b, b, c, c, a, a, c, c, d, d)
                        .c_str();
        }
    return text;
}

// The // lines inside the literal are part of the string and reach the written file. The image
// names under textures/road must match those SetUp writes.
const char templates[] = R"(
// One colour across the whole road.
roadTemplate test/red {
	{
		diffuse image arTextureTGA_Properties { name "textures/road/red.tga" }
		offset ( -1 1 )
		surfaceType "Asphalt"
		detailTexture "textures/detail/asphalt.tga"
	}
}
// Colour growing along the road (red) and across it (green); a local image
// whose normals lean across the road.
roadTemplate test/ramp {
	{
		diffuse image arTextureTGA_Properties { name "textures/road/ramp.tga" }
		local image arTextureTGA_Properties { name "textures/road/lean.tga" }
		offset ( -1 1 )
	}
}
// A tile over the terrain under a distribution that is solid in the road's
// middle half.
roadTemplate test/tiled {
	{
		diffuse image arTextureTGA_Properties { name "textures/road/tile.tga" }
		distribution image arTextureTGA_Properties { name "textures/road/middle.tga" }
		uvType tiling
		texScale ( 16 16 )
		offset ( -1 1 )
		surfaceType "Gravel"
		surfaceTypeThreshold 0.5
		detailTexture "textures/detail/gravel.tga"
	}
}
// Half grey multiplied into what lies below, laid along the road and tiled.
roadTemplate test/darkened {
	{
		diffuse image arTextureTGA_Properties { name "textures/road/half.tga" }
		offset ( -1 1 )
		blend multiply
	}
}
roadTemplate test/tiledDarkened {
	{
		diffuse image arTextureTGA_Properties { name "textures/road/half.tga" }
		distribution image arTextureTGA_Properties { name "textures/road/middle.tga" }
		uvType tiling
		offset ( -1 1 )
		blend multiply
	}
}
// Names the gathering reads: repeated in another letter case, under a
// threshold of 0, and missing.
roadTemplate test/names {
	{
		surfaceType "Gravel"
		detailTexture "textures/detail/Gravel.tga"
	}
	{
		surfaceType "gravel"
		detailTexture "textures/detail/gravel.tga"
	}
	{
		surfaceType "Mud"
		surfaceTypeThreshold 0
		detailTexture "textures/detail/mud.tga"
	}
	{
		diffuse image arTextureTGA_Properties { name "textures/road/red.tga" }
	}
}
)";

}  // namespace

void twRoadTest::WriteFlatTerrain(const twTestHost& host) {
    host.WriteFile("models/terrain/flat.obj", FlatTerrainObj());
    // The material name must stay the one in the model's usemtl line, and the file name the one in
    // its mtllib line.
    host.WriteFile("models/terrain/flat.mtl", "newmtl small_terrain\nKd 0.5 0.5 0.5\n");
}

void twRoadTest::WriteTemplates(const twTestHost& host) {
    host.WriteFile("tilewright/roadtemplates/roadtest.rtl", templates);
}

void twRoadTest::SetUp() {
    // The template folder is read when the surface tree system starts.
    WriteFlatTerrain(test);
    WriteTemplates(test);
    twRendererTest::SetUp();
    WriteImage("textures/road/red.tga", 8, 8, [](int, int) { return twRGB{255, 0, 0}; });
    WriteImage("textures/road/half.tga", 8, 8, [](int, int) { return twRGB{128, 128, 128}; });
    // The size keeps both ramps within a byte: red runs 0 to 255 down the 256 rows, green 0 to 252
    // across the 64 columns.
    WriteImage("textures/road/ramp.tga", 64, 256, [](int x, int y) { return twRGB{uint8_t(y), uint8_t(4 * x), 0}; });
    // Normals leaning towards the image's right edge (x grows with s).
    WriteImage("textures/road/lean.tga", 8, 8, [](int, int) { return twRGB{218, 128, 218}; });
    // Each texel has its own colour, in steps of 16 up to 240, so a pixel read back tells which
    // texel it came from.
    WriteImage("textures/road/tile.tga", 16, 16, [](int x, int y) {
        return twRGB{uint8_t(16 * x), uint8_t(16 * y), 200};
    });
    // White in columns 16 to 47 of 64, which is s from 0.25 to 0.75, and black outside.
    WriteImage("textures/road/middle.tga", 64, 64, [](int x, int) {
        uint8_t grey = x >= 16 && x < 48 ? 255 : 0;
        return twRGB{grey, grey, grey};
    });
}

// The empty first braces are the visual block, the second pair the road's own. points may hold
// several entries run together, as each one from Point ends its own line.
std::string twRoadTest::RoadBlock(const std::string& templateName, const std::string& points) {
    return "{ }\n{\n\ttemplate \"" + templateName + "\"\n\tcontrolPoints {\n" + points + "\t}\n}";
}

std::string twRoadTest::Point(float x, float y, float heading, float width, float tangents) {
    // Degrees to radians. Heading 0 gives the axes (1 0 0) and (0 1 0), heading 90 gives (0 1 0)
    // and (-1 0 0): the second is always the first turned a quarter to the left.
    float angle = heading * 0.0174532924f;
    float c = std::cos(angle), s = std::sin(angle);
    return FloatStringFormat("\t\tarControlPoint( %f %f 0 )( ( %f %f 0 )( %f %f 0 )( 0 0 1 ) ) %f %f %f\n", double(x),
                             double(y), double(c), double(s), double(-s), double(c), double(width), double(tangents),
                             double(tangents));
}

arRoad* twRoadTest::LoadRoad(const std::string& block) {
    std::string text =
        "version 5\n{\n\tmodel \"models/terrain/flat.obj\"\n}\narRootNode \"Root\" {\n"
        "\tarNode \"road\" {\n\t\trenderer arRoad {\n" +
        block + "\n\t\t}\n\t}\n}\n";
    // A second call in one test frees the tree of the first on the next line, so the current tree
    // is switched away from it beforehand.
    UseTree(EmptyTree());
    root = std::make_unique<arRootNode>();
    veLexer lexer(arRootNode::treeLexerFlags);
    bool read = lexer.LoadMemory(text.data(), int(text.size()), "roads.sft") && root->ReadTree(lexer);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a pointer.
    EXPECT_TRUE(read) << text;
    EXPECT_TRUE(root->GetTerrain().HasGeometry());
    UseTree(*root);
    if (!read || root->NumChildren() != 1) return nullptr;
    // The cast gives null when the node carries another kind of renderer. The road belongs to the
    // tree in root, so the pointer must not be used after the next LoadRoad.
    return dynamic_cast<arRoad*>(root->GetChild(0)->GetRenderer());
}
