// arRootNode: document properties, the tree file header and its messages, the
// current tree, and the terrain gathered from real models through the host.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "module/surfacetree/document/document_support.h"
#include "support/host_test.h"
#include "support/memory_file.h"
#include "surfacetree/document/ar_root_node.h"
#include "tool/ar_surface_tree_system.h"

using namespace arSurfaceTree;

namespace {

// Starts a host for each test with two folders: the test models and the small example. Files a
// test writes go into the save folder.
class RootNodeTest : public twHostTest {
protected:
    RootNodeTest() : twHostTest({SourcePath("tests/module/surfacetree/document/data"), SourcePath("examples/small")}) {}

    // Writes a tree file under maps/ in the save folder; returns its name.
    std::string WriteTree(const std::string& name, const std::string& text) {
        // The returned name lacks the extension because LoadTree adds it.
        WriteFile("maps/" + name + ".sft", text);
        return "maps/" + name;
    }
    // Makes root's model a generated heightfield of quads × quads quads over size × size units.
    void UseHeightfield(arRootNode& root, int quads, float size);
};

// Returns null for a name that is not listed, so callers assert on the result before they read
// from it.
const arProperties::arPropertyInfo* FindInfo(const arRootNode& root, const char* name) {
    for (const arProperties::arPropertyInfo* info : root.GetPropertyInfos())
        if (veStr::Cmp(info->GetName(), name) == 0) return info;
    return nullptr;
}

TEST_F(RootNodeTest, DocumentPropertiesCarryEditorMetadata) {
    arRootNode root;
    EXPECT_STREQ(root.GetName(), "Root");
    EXPECT_STREQ(root.ModelName().Get(), "<none>");
    EXPECT_EQ(root.GetNodeProperties().Num(), 8);
    // Lookups ignore case and must return the address of the root's own property object, not of a
    // copy; otherwise a change made through the table would not reach the document.
    EXPECT_EQ(root.GetNodeProperties().Get<veStr>("MODELNAME"), &root.ModelName());
    EXPECT_EQ(root.GetNodeProperties().Get<float>("overlayimagealpha"), &root.OverlayImageAlpha());
    EXPECT_EQ(root.GetNodeProperties().Get<veStr>("detailTexture3"), &root.DetailTexture(3));

    const arProperties::arPropertyInfo* model = FindInfo(root, "modelName");
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->GetUIPath(), "Properties/Model");
    EXPECT_STREQ(model->FindMetaData("browseInitialPath"), "/models/terrain/");
    // This entry is present with an empty value, so its mere presence carries the meaning.
    EXPECT_STREQ(model->FindMetaData("showBrowseButton"), "");
    const arProperties::arPropertyInfo* alpha = FindInfo(root, "overlayImageAlpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_STREQ(alpha->GetWidget(), "slider");
    EXPECT_STREQ(alpha->FindMetaData("range"), "0.01|1.0|");
    const arProperties::arPropertyInfo* detail = FindInfo(root, "detailTexture2");
    ASSERT_NE(detail, nullptr);
    EXPECT_STREQ(detail->GetUIPath(), "Properties/Detail Textures/Detail Texture 2");
    EXPECT_STREQ(detail->GetDescription(), "Detail texture type 2.");
    EXPECT_STREQ(detail->FindMetaData("browseTitle"), "Choose a detail texture");
}

// Mixes quoted and bare values with keys in different case. The unknown key stands last in the
// header to show that the root block after it still loads.
TEST_F(RootNodeTest, HeaderKeysInAnyCaseSetTheProperties) {
    arRootNode root;
    std::string name = WriteTree("keys",
                                 "version 5\n{\n"
                                 "\tMODEL \"models/known.obj\"\n\tStModel grid.obj\n\tOVERLAYIMAGE masks/o.tga\n"
                                 "\toverlayimagealpha 2\n\tDetailTexture1 \"textures/d1.tga\"\n\tunknownKey 7\n}\n"
                                 "arRootNode \"Root\" { visible 0 arNode \"a\" { } }\n");
    ASSERT_TRUE(root.LoadTree(name.c_str(), false)) << console.All();
    EXPECT_STREQ(root.ModelName().Get(), "models/known.obj");
    EXPECT_STREQ(root.StModelName().Get(), "grid.obj");
    EXPECT_STREQ(root.OverlayImage().Get(), "masks/o.tga");
    EXPECT_EQ(root.OverlayImageAlpha().Get(), 2.0f);  // the slider's range does not clamp files
    EXPECT_STREQ(root.DetailTexture(1).Get(), "textures/d1.tga");
    EXPECT_FALSE(root.IsVisible());
    EXPECT_EQ(root.NumChildren(), 1);
    // The model named in the header was loaded as part of LoadTree, without a separate call.
    EXPECT_TRUE(root.GetTerrain().HasGeometry());
    // The unknown key is on the file's eighth line. Its value 7 is passed over without a message
    // of its own.
    EXPECT_EQ(console.All(), "file maps/keys.sft, line 8: arRootNode::LoadTree : unknown keyword 'unknownKey'\n");
}

// The root block may begin directly with its quoted name. SavedText does not include the header,
// which is why the header value is checked separately.
TEST_F(RootNodeTest, RootBlockLoadsTheSameWithoutItsClassName) {
    const char* header = "version 5 { overlayImageAlpha 0.5 }\n";
    const char* block = "\"Root\" { arNode \"a\" { visible 0 } }\n";
    arRootNode with, without;
    ASSERT_TRUE(ReadTreeText(with, std::string(header) + "arRootNode " + block));
    ASSERT_TRUE(ReadTreeText(without, std::string(header) + block));
    EXPECT_EQ(SavedText(with), SavedText(without));
    EXPECT_EQ(without.OverlayImageAlpha().Get(), 0.5f);
}

// A tree text that must be refused and the one message it must give.
struct HeaderFailure {
    const char* label;
    const char* text;
    std::string message;
};

// Uses WithParamInterface and not TestWithParam because RootNodeTest already derives from the test
// base class, which must not be inherited twice.
class TreeHeaderFailures : public RootNodeTest, public ::testing::WithParamInterface<HeaderFailure> {};

TEST_P(TreeHeaderFailures, RefuseTheTree) {
    arRootNode root;
    std::string name = WriteTree("bad", GetParam().text);
    EXPECT_FALSE(root.LoadTree(name.c_str(), false));
    // The entire console output is compared, so a refusal must give exactly one message.
    EXPECT_EQ(console.All(), GetParam().message + "\n");
    EXPECT_EQ(root.NumChildren(), 0);
}

// The version is compared as a whole number and printed as it stood in the file. 4294967301 is
// 2^32 + 5 and would pass for 5 if it were cut to 32 bits; the twenty-digit number does not fit
// into 64 bits either. A word in place of the number is reported as 0. The "version" tag itself,
// unlike the header keys, must be in lower case.
INSTANTIATE_TEST_SUITE_P(
    Root, TreeHeaderFailures,
    ::testing::Values(HeaderFailure{"VersionWrittenWithCapital", "Version 5 { } arRootNode \"Root\" { }",
                                    "file maps/bad.sft, line 1: arRootNode::LoadTree : missing version tag"},
                      HeaderFailure{"OlderVersion", "version 4 { } arRootNode \"Root\" { }",
                                    "arRootNode::LoadTree: wrong version on maps/bad.sft (4 should be 5)"},
                      HeaderFailure{"VersionBeyondSixtyFourBits", "version 99999999999999999999 { }",
                                    "arRootNode::LoadTree: wrong version on maps/bad.sft "
                                    "(99999999999999999999 should be 5)"},
                      HeaderFailure{"VersionWrappingToFive", "version 4294967301 { }",
                                    "arRootNode::LoadTree: wrong version on maps/bad.sft (4294967301 should be 5)"},
                      HeaderFailure{"VersionNotANumber", "version five { }",
                                    "arRootNode::LoadTree: wrong version on maps/bad.sft (0 should be 5)"},
                      HeaderFailure{"NoHeaderBlock", "version 5\nmodel x\n",
                                    "file maps/bad.sft, line 2: arRootNode::LoadTree : '{' not found, found 'model'"},
                      HeaderFailure{"HeaderNotClosed", "version 5\n{\n\tmodel \"models/known.obj\"\n",
                                    "file maps/bad.sft, line 4: arRootNode::LoadTree : EOF without closing brace"},
                      HeaderFailure{"BadAlphaValue",
                                    "version 5\n{\n\toverlayImageAlpha high\n}\narRootNode \"Root\" { }",
                                    "file maps/bad.sft, line 3: expected float value, found 'high'"},
                      HeaderFailure{"NoRootBlock", "version 5 { }\n",
                                    "file maps/bad.sft, line 2: arNamed::Load: could not read name"},
                      HeaderFailure{"RootNotClosed", "version 5 { }\narRootNode \"Root\" {\n\tvisible 1\n",
                                    "file maps/bad.sft, line 4: arNode::Load : EOF without closing brace"}),
    [](const ::testing::TestParamInfo<HeaderFailure>& info) { return std::string(info.param.label); });

// Follows a complete example from tree file to terrain: child order and flags, the merged
// triangles, the bounds, and the material found for the broadmap.
TEST_F(RootNodeTest, ExampleTreeLoads) {
    arRootNode root;
    ASSERT_TRUE(root.LoadTree("maps/small", false)) << console.All();  // the extension is added
    EXPECT_EQ(console.All(), "");
    EXPECT_EQ(root.NumChildren(), 2);
    EXPECT_STREQ(root.GetChild(0)->GetChild(1)->GetName(), "rock");
    EXPECT_FALSE(root.GetChild(0)->GetChild(1)->IsVisible());
    const arTerrain& terrain = root.GetTerrain();
    EXPECT_EQ(terrain.GetMergedGeometry().NumTriangles(), 32);
    EXPECT_EQ(terrain.GetMins(), veVec3(0, 0, 0));
    EXPECT_EQ(terrain.GetMaxs(), veVec3(1024, 1024, 90));
    EXPECT_STREQ(terrain.GetBroadmapMaterial()->GetName(), "small_terrain");
    EXPECT_GT(terrain.GetModelTimestamp(), 0);
}

// With the second argument true, the name is a path of the operating system and not one inside the
// host's folders. The extension is added here as well.
TEST_F(RootNodeTest, OperatingSystemPathIsOpenedDirectly) {
    arRootNode root;
    EXPECT_TRUE(root.LoadTree(SourcePath("examples/small/maps/small").c_str(), true)) << console.All();
    EXPECT_EQ(root.NumChildren(), 2);
}

// The refusal has to come before the header is applied. Otherwise the root would keep its old
// children but take the new model name, as the unchanged name and model show. It gives no message.
TEST_F(RootNodeTest, LoadingIntoARootWithChildrenIsRefused) {
    arRootNode root;
    ASSERT_TRUE(root.LoadTree("maps/small", false));
    std::string other = WriteTree("other", "version 5 { model models/known.obj } arRootNode \"Other\" { }");
    EXPECT_FALSE(root.LoadTree(other.c_str(), false));
    EXPECT_STREQ(root.GetName(), "Root");
    EXPECT_STREQ(root.ModelName().Get(), "models/terrain/small.obj");
    EXPECT_EQ(console.All(), "");
}

// The renderer is created while the tree is being read, so a flag on an instance could not be set
// in time; the static one applies to renderers not yet made.
TEST_F(RootNodeTest, RefusingRendererFailsTheLoad) {
    arRootNode root;
    testRenderer::refuseEveryPostLoad = true;
    bool loaded = ReadTreeText(root, "version 5 { } arRootNode \"Root\" { renderer testRenderer }");
    // Reset before the expectation, since the flag outlives this test and would make later loads
    // fail.
    testRenderer::refuseEveryPostLoad = false;
    EXPECT_FALSE(loaded);
}

// Setting the property is enough to load the model; no separate reload call is needed.
TEST_F(RootNodeTest, ModelNameChangesReloadTheModel) {
    arRootNode root;
    root.ModelName().Set("models/known.obj");
    ASSERT_TRUE(root.GetTerrain().HasGeometry());
    // The address is kept to show that a reload fills or empties the same surface object, so a
    // pointer to it stays valid even after a failed load.
    const veSurface* merged = &root.GetTerrain().GetMergedGeometry();
    root.ModelName().Set("models/known.obj");  // equal: nothing happens
    EXPECT_EQ(console.All(), "");

    root.ModelName().Set("models/KNOWN.obj");  // another name: loaded again, and not found
    EXPECT_FALSE(root.GetTerrain().HasGeometry());
    EXPECT_EQ(&root.GetTerrain().GetMergedGeometry(), merged);
    ASSERT_FALSE(console.warnings.empty());
    EXPECT_EQ(console.warnings.back(), "Couldn't load mesh: 'models/KNOWN.obj'");
}

TEST_F(RootNodeTest, MissingModelLeavesTheTreeWithoutTerrain) {
    arRootNode root;
    std::string name = WriteTree("missing", "version 5 { model models/nowhere.obj } arRootNode \"Root\" { }");
    // A missing model is only a warning: the tree itself must remain loadable so that its nodes
    // are not lost.
    EXPECT_TRUE(root.LoadTree(name.c_str(), false));
    EXPECT_FALSE(root.GetTerrain().HasGeometry());
    // Without geometry the bounds are no usable box: the mins hold 1e30 on each axis. Code that
    // needs a position has to ask HasGeometry first.
    EXPECT_EQ(root.GetTerrain().GetMins(), veVec3(1e30f, 1e30f, 1e30f));
    ASSERT_FALSE(console.warnings.empty());
    EXPECT_EQ(console.warnings.back(), "Couldn't load mesh: 'models/nowhere.obj'");
}

// The vertex of the merged geometry at a position, or null.
const veTerrainVertex* VertexAt(const veSurface& surface, float x, float y, float z) {
    // Compares floats exactly, which works here because the expected positions are small whole
    // numbers.
    for (const veTerrainVertex& vertex : surface.Vertices())
        if (vertex.position[0] == x && vertex.position[1] == y && vertex.position[2] == z) return &vertex;
    return nullptr;
}

// The flattened geometry is the merged one laid out by its texture coordinates. The test checks
// the bounds, that both surfaces match triangle for triangle, and the new positions.
TEST_F(RootNodeTest, KnownModelGivesBoundsFlattenedGeometryAndVectors) {
    arRootNode root;
    root.ModelName().Set("models/known.obj");
    const arTerrain& terrain = root.GetTerrain();
    EXPECT_EQ(terrain.GetMins(), veVec3(0, 0, 10));
    EXPECT_EQ(terrain.GetMaxs(), veVec3(200, 100, 40));
    const veSurface& merged = terrain.GetMergedGeometry();
    const veSurface& flat = terrain.GetFlattenedGeometry();
    ASSERT_EQ(merged.NumVertices(), 4);
    ASSERT_EQ(flat.NumVertices(), 4);
    EXPECT_EQ(flat.NumTriangles(), 2);
    // Equal index lists mean that a triangle number found in the flattened surface names the same
    // triangle in the merged one.
    for (int i = 0; i < merged.NumIndexes(); ++i) EXPECT_EQ(flat.Indexes()[i], merged.Indexes()[i]);
    // x over the bounds' width by s, y over their height by 1 - t; the rest kept.
    const float expected[4][4] = {{0, 0, 10}, {100, 0, 20}, {100, 100, 30}, {0, 100, 40}};
    // The bounds run to 200 in x and 100 in y, so an s of 0.5 gives x = 100 and a t of 0 gives y =
    // 100. Vertices are looked up by position, so their order in the surface does not matter.
    for (const auto& corner : expected) {
        const veTerrainVertex* vertex = VertexAt(flat, corner[0], corner[1], corner[2]);
        ASSERT_NE(vertex, nullptr) << corner[0] << " " << corner[1] << " " << corner[2];
    }
    for (int i = 0; i < 4; ++i) {
        const veTerrainVertex& vertex = merged.Vertices()[i];
        EXPECT_EQ(flat.Vertices()[i].st[0], vertex.st[0]);
        EXPECT_NEAR(veVec3(vertex.normal[0], vertex.normal[1], vertex.normal[2]).Length(), 1.0f, 1e-5f);
        // A normal of unit length with z above 0.5 points upwards, which would fail if the
        // triangles' winding were reversed.
        EXPECT_GT(vertex.normal[2], 0.5f);
    }
    EXPECT_EQ(console.All(), "");
}

// Bounds are taken from the merged surfaces only, so a tall part that does not name the broadmap
// must not raise the maximum height above 5.
TEST_F(RootNodeTest, OnlySurfacesNamingTheBroadmapAreMerged) {
    arRootNode root;
    root.ModelName().Set("models/three_parts.obj");
    const arTerrain& terrain = root.GetTerrain();
    EXPECT_EQ(terrain.GetMergedGeometry().NumTriangles(), 4);
    EXPECT_EQ(terrain.GetMergedGeometry().NumVertices(), 8);
    EXPECT_EQ(terrain.GetMaxs(), veVec3(200, 100, 5));  // the prop is left out
    EXPECT_EQ(console.All(), "");
}

// The first material decides: if it names no broadmap there is nothing to select surfaces by, so a
// warning is given and the whole model is used. The bounds then reach out to the distant part at
// 5010.
TEST_F(RootNodeTest, FirstMaterialWithoutBroadmapUsesEverySurface) {
    arRootNode root;
    root.ModelName().Set("models/no_broadmap.obj");
    const arTerrain& terrain = root.GetTerrain();
    EXPECT_EQ(console.warnings,
              std::vector<std::string>{"No Broadmap specified in 'plain_first'. All surfaces will be used."});
    EXPECT_EQ(terrain.GetMergedGeometry().NumTriangles(), 5);
    EXPECT_EQ(terrain.GetMaxs(), veVec3(5010, 5010, 900));
    EXPECT_STREQ(terrain.GetBroadmapMaterial()->GetName(), "plain_first");
    // Indexes of later surfaces are shifted past the vertices before them.
    for (uint32_t index : terrain.GetMergedGeometry().Indexes()) EXPECT_LT(index, 11u);
}

// A jittered heightfield written as an OBJ file, with texture coordinates
// mapped from above.
std::string HeightfieldObj(int quads, float size) {
    // A fixed seed gives the same field on every run with a given standard library, so a failure
    // can be repeated.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    std::string obj = "mtllib generated.mtl\no field\n", uvs;
    float step = size / float(quads);
    for (int j = 0; j <= quads; ++j)
        for (int i = 0; i <= quads; ++i) {
            // Border vertices are not moved, which keeps the outline at exactly 0 and size and the
            // texture coordinates between 0 and 1. Inner ones move by up to 0.3 of a step, so
            // neighbours in a row stay at least 0.4 of a step apart and cannot change places.
            bool inner = i > 0 && j > 0 && i < quads && j < quads;
            float x = step * (float(i) + (inner ? jitter(random) : 0));
            float y = step * (float(j) + (inner ? jitter(random) : 0));
            // Heights stay between -200 and 200, which the traces in the tests below depend on.
            float z = 200 * std::sin(x * 0.004f) * std::cos(y * 0.003f);
            obj += "v " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
            // Texture coordinates come from the moved position, not from the grid index, so they
            // are a linear function of x and y over the whole field. They are collected in the
            // same order as the vertices, so one number serves for both.
            uvs += "vt " + std::to_string(x / size) + " " + std::to_string(y / size) + "\n";
        }
    obj += uvs + "usemtl known_terrain\n";
    for (int j = 0; j < quads; ++j)
        for (int i = 0; i < quads; ++i) {
            // OBJ counts from 1, and a row has quads + 1 vertices. For quads = 2, j = 1, i = 0
            // this gives a = 4, b = 5, c = 8 and d = 7. Both triangles run counter-clockwise seen
            // from above, so their normals point up.
            int a = j * (quads + 1) + i + 1, b = a + 1, c = a + quads + 2, d = a + quads + 1;
            auto corner = [](int n) { return std::to_string(n) + "/" + std::to_string(n); };
            obj += "f " + corner(a) + " " + corner(b) + " " + corner(c) + "\n";
            obj += "f " + corner(a) + " " + corner(c) + " " + corner(d) + "\n";
        }
    return obj;
}

// Both files must be written before the name is set, because setting it loads the model at once.
// The name is the same on every call, and setting an equal name does nothing, so each call needs a
// new root.
void RootNodeTest::UseHeightfield(arRootNode& root, int quads, float size) {
    WriteFile("models/generated.obj", HeightfieldObj(quads, size));
    WriteFile("models/generated.mtl", "newmtl known_terrain\n");
    root.ModelName().Set("models/generated.obj");
}

// Exact equality is intended: the lookup must give the very values of the direct per-triangle
// test, not merely close ones.
bool SameHit(const veTriangleHit& a, const veTriangleHit& b) {
    return a.triangle == b.triangle && a.weights == b.weights && a.fraction == b.fraction;
}

// 200 000 triangles each spanning the terrain: the lookup's grid would list
// 3.3 billion (triangle, cell) pairs at its usual size; the model still loads.
TEST_F(RootNodeTest, AModelOfManyTrianglesSpanningTheTerrainLoads) {
    // At 128 cells per side, each triangle's bounds cover 128 * 128 = 16384 cells, and 200000 *
    // 16384 makes about 3.28 billion entries. The lookup has to choose a coarser grid for such a
    // model.
    const int quads = 100000;
    std::string obj = "mtllib generated.mtl\nv 0 0 0\nv 4096 0 0\nv 4096 4096 0\nv 0 4096 0\n";
    obj += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl known_terrain\n";
    for (int i = 0; i < quads; ++i) obj += "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n";
    WriteFile("models/generated.obj", obj);
    WriteFile("models/generated.mtl", "newmtl known_terrain\n");
    arRootNode root;
    root.ModelName().Set("models/generated.obj");
    const veTriangleHash& lookup = root.GetTerrain().GetTriangleLookup();
    // Identical triangles are kept as separate ones, so the count is the full 200000.
    ASSERT_EQ(lookup.NumTriangles(), 2 * quads);
    EXPECT_LT(lookup.CellsPerSide(), arTerrain::lookupCellsPerSide);
    veList<veTriangleHit> found;
    // At (3000, 1000) x is greater than y, which lies below the diagonal from (0, 0) to (4096,
    // 4096). The point is therefore inside one triangle of each pair, 100000 in total.
    EXPECT_EQ(lookup.TrianglesUnder(3000, 1000, found), quads);  // every lower-right triangle
}

// Compares the grid lookup with a plain loop over the triangles, using the lookup's own
// per-triangle tests. A difference then points to the grid: a cell that was skipped, a triangle
// listed twice or a wrong order.
TEST_F(RootNodeTest, TriangleLookupAgreesWithAScanOfEveryTriangle) {
    const float size = 4096;
    arRootNode root;
    UseHeightfield(root, 48, size);
    const arTerrain& terrain = root.GetTerrain();
    const veTriangleHash& lookup = terrain.GetTriangleLookup();
    ASSERT_EQ(lookup.NumTriangles(), 48 * 48 * 2);
    // A model of 4608 triangles stays at the usual grid size, unlike the one in the test above.
    EXPECT_EQ(lookup.CellsPerSide(), 128);

    std::mt19937 random(5);
    // The range goes 100 units past the terrain on each side, so points outside the grid are tried
    // as well.
    std::uniform_real_distribution<float> coordinate(-100, size + 100);
    std::uniform_real_distribution<float> height(-400, 400);
    veList<veTriangleHit> found;
    for (int sample = 0; sample < 2000; ++sample) {
        float x = coordinate(random), y = coordinate(random);
        // The same list is passed for every sample, so the call has to replace its contents;
        // leftovers would break the count below.
        lookup.TrianglesUnder(x, y, found);
        std::vector<veTriangleHit> scanned;
        veTriangleHit hit;
        for (int t = 0; t < lookup.NumTriangles(); ++t)
            if (lookup.PointInTriangle(t, x, y, hit)) scanned.push_back(hit);
        ASSERT_EQ(found.Num(), int(scanned.size())) << x << " " << y;
        // Compared position by position, so the lookup must list triangles by ascending number, as
        // the scan does.
        for (int i = 0; i < found.Num(); ++i) ASSERT_TRUE(SameHit(found[i], scanned[size_t(i)]));

        // Start heights lie between 200 and 1000 and end heights between -1000 and -200, while the
        // terrain stays within 200 of zero. Each segment thus runs from above the field to below
        // it, and misses come from its sideways course.
        veVec3 start(x, y, height(random) + 600), end(coordinate(random), coordinate(random), height(random) - 600);
        veTriangleHit traced, best;
        bool hitFound = lookup.Trace(start, end, traced);
        bool scanHit = false;
        // The strict comparison keeps the triangle with the lowest number when two are hit at the
        // same fraction, as on a shared edge. Trace has to settle such ties the same way.
        for (int t = 0; t < lookup.NumTriangles(); ++t)
            if (lookup.SegmentHitsTriangle(t, start, end, hit) && (!scanHit || hit.fraction < best.fraction)) {
                best = hit;
                scanHit = true;
            }
        ASSERT_EQ(hitFound, scanHit);
        if (hitFound) {
            ASSERT_TRUE(SameHit(traced, best)) << traced.triangle << " " << best.triangle;
        }
    }
}

// The vertical segment fixes x and y, so the hit must keep them; its height is left unchecked
// because it depends on the jittered mesh.
TEST_F(RootNodeTest, TraceGivesTheInterpolatedTerrainVertex) {
    const float size = 4096;
    arRootNode root;
    UseHeightfield(root, 16, size);
    veTerrainVertex vertex;
    ASSERT_TRUE(root.GetTerrain().Trace(veVec3(1000, 3000, 1000), veVec3(1000, 3000, -1000), vertex));
    EXPECT_FLOAT_EQ(vertex.position[0], 1000);
    EXPECT_FLOAT_EQ(vertex.position[1], 3000);
    // The texture coordinates were mapped from above, t flipped by the host.
    EXPECT_NEAR(vertex.st[0], 1000 / size, 1e-5f);
    EXPECT_NEAR(vertex.st[1], 1 - 3000 / size, 1e-5f);
    EXPECT_GT(vertex.normal[2], 0.5f);
    // The segment passes just outside the corner at the origin and must miss; the lookup may not
    // clamp it to the nearest border cell and report a hit there.
    EXPECT_FALSE(root.GetTerrain().Trace(veVec3(-10, -10, 1000), veVec3(-10, -10, -1000), vertex));
}

}  // namespace
