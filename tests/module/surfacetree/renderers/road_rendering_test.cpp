// arRoad on real GL over the flat test terrain (1024 units a side; Broadmap
// s = x / 1024, t = 1 - y / 1024): the bands roads paint, their normals, the
// tiling stages, the masks, and that areas join without seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "api/host_render.h"
#include "api/host_system.h"
#include "gl/ar_gl_table.h"
#include "module/surfacetree/renderers/road_test_support.h"
#include "services/host_services.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_image_source_manager.h"
#include "tool/ar_surface_tree_system.h"

using namespace arSurfaceTree;

namespace {

// The colour the diffuse output is cleared to, and the road's red.
constexpr uint8_t clearGreen = 128;
constexpr uint8_t roadRed = 255;

class RoadRenderingTest : public twRoadTest {
protected:
    void SetArea(float s0, float t0, float s1, float t1) {
        targets.rectangle[0] = s0;
        targets.rectangle[1] = t0;
        targets.rectangle[2] = s1;
        targets.rectangle[3] = t1;
    }
    // The road drawn into the targets' destination; what accumulated there.
    twPixels Draw(arRoad& road) {
        EXPECT_TRUE(road.Draw(targets));
        return ReadAccumulation();
    }
    // The pixel of the area holding Broadmap coordinates (s, t).
    int Column(float s) const {
        return int(std::floor((s - targets.rectangle[0]) / (targets.rectangle[2] - targets.rectangle[0]) * areaSize));
    }
    int Row(float t) const {
        return int(std::floor((t - targets.rectangle[1]) / (targets.rectangle[3] - targets.rectangle[1]) * areaSize));
    }
    static bool IsRoad(const twPixels& pixels, int x, int y) {
        return pixels.At(x, y, 0) == roadRed && pixels.At(x, y, 1) == 0;
    }
    static bool IsUntouched(const twPixels& pixels, int x, int y) {
        return pixels.At(x, y, 0) == 255 && std::abs(pixels.At(x, y, 1) - clearGreen) <= 1;
    }
    // A straight road from west to east at y = 512 (t = 0.5), 64 wide.
    arRoad* EastWestRoad(const std::string& templateName) {
        return LoadRoad(RoadBlock(templateName, Point(0, 512, 0, 64, 300) + Point(1024, 512, 0, 64, 300)));
    }
};

// 2 units a texel: the 64 units of the road are 32 rows, from t = 0.46875 to
// 0.53125, rows 16 to 47.
TEST_F(RoadRenderingTest, AStraightRoadPaintsABandOfItsWidthOnItsLine) {
    arRoad* road = EastWestRoad("test/red");
    ASSERT_NE(road, nullptr);
    SetArea(0.25f, 0.4375f, 0.375f, 0.5625f);
    twPixels pixels = Draw(*road);
    Look(targets.outputAttachment, "road_band");
    for (int x = 0; x < areaSize; ++x) {
        int rows = 0;
        for (int y = 0; y < areaSize; ++y) {
            if (IsRoad(pixels, x, y)) ++rows;
            // Within one texel of the edges either is right; elsewhere exactly one is.
            if (y >= 15 && y <= 16) continue;
            if (y >= 47 && y <= 48) continue;
            bool inside = y > 16 && y < 47;
            ASSERT_EQ(IsRoad(pixels, x, y), inside) << x << ", " << y;
            if (!inside) {
                ASSERT_TRUE(IsUntouched(pixels, x, y)) << x << ", " << y;
            }
        }
        ASSERT_NEAR(rows, 32, 1) << x;
    }
}

// A stage's composite is kept from one area to the next, but not past a
// change of its image: a file rewritten (larger) between two areas paints
// with its new colour in the second.
TEST_F(RoadRenderingTest, AStageImageRewrittenBetweenAreasPaintsItsNewColour) {
    arRoad* road = EastWestRoad("test/red");
    ASSERT_NE(road, nullptr);
    SetArea(0.25f, 0.4375f, 0.375f, 0.5625f);
    ASSERT_TRUE(IsRoad(Draw(*road), areaSize / 2, areaSize / 2));

    WriteImage("textures/road/red.tga", 16, 16, [](int, int) { return twRGB{0, 0, 255}; });
    arSurfaceTree::arImageSourceManager::Get().StartChangeCheckRound();
    ClearTargets();
    SetArea(0.375f, 0.4375f, 0.5f, 0.5625f);
    twPixels pixels = Draw(*road);
    EXPECT_EQ(pixels.At(areaSize / 2, areaSize / 2, 0), 0);
    EXPECT_EQ(pixels.At(areaSize / 2, areaSize / 2, 2), 255);
}

// Samples of the curve at the road's centre line are painted, points well
// beyond its edges are not: the curve evaluated here, by de Casteljau over the
// positions the Bezier is defined by.
TEST_F(RoadRenderingTest, ACurvedRoadFollowsItsBezier) {
    arRoad* road = LoadRoad(RoadBlock("test/red", Point(100, 150, 20, 96, 400) + Point(900, 850, 110, 96, 500)));
    ASSERT_NE(road, nullptr);
    SetArea(0, 0, 1, 1);  // 16 units a texel: the road is 6 texels wide
    twPixels pixels = Draw(*road);
    Look(targets.outputAttachment, "road_curve");
    const arControlPoint& a = road->GetControlPoint(0);
    const arControlPoint& b = road->GetControlPoint(1);
    auto curve = [&](float offset, float u) {
        veVec3 p[4];
        p[0] = a.position - a.axes[arControlPoint::SIDE] * (a.width * 0.5f * offset);
        p[3] = b.position - b.axes[arControlPoint::SIDE] * (b.width * 0.5f * offset);
        p[1] = p[0] + a.axes[arControlPoint::FORWARD] * a.outLength;
        p[2] = p[3] - b.axes[arControlPoint::FORWARD] * b.inLength;
        for (int level = 3; level > 0; --level)
            for (int i = 0; i < level; ++i) p[i] = p[i] + (p[i + 1] - p[i]) * u;
        return p[0];
    };
    for (float u : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        veVec3 centre = curve(0, u);
        EXPECT_TRUE(IsRoad(pixels, Column(centre.x / terrainSize), Row(1 - centre.y / terrainSize))) << u;
        for (float beyond : {-2.2f, 2.2f}) {
            veVec3 outside = curve(beyond, u);
            EXPECT_TRUE(IsUntouched(pixels, Column(outside.x / terrainSize), Row(1 - outside.y / terrainSize)))
                << u << ", " << beyond;
        }
    }
}

TEST_F(RoadRenderingTest, RoadsNeverDrawIntoTheHeightmap) {
    arRoad* road = EastWestRoad("test/red");
    ASSERT_NE(road, nullptr);
    targets.destination = DESTINATION_HEIGHTMAP;
    arRenderTargets before = targets;
    twPixels pixels = Draw(*road);
    EXPECT_EQ(targets.heightmapAttachment, before.heightmapAttachment);
    EXPECT_EQ(targets.mergeDestination, before.mergeDestination);
    EXPECT_TRUE(
        std::all_of(pixels.bytes.begin(), pixels.bytes.end(), [&](uint8_t byte) { return byte == 0 || byte == 255; }));
    for (int y = 0; y < areaSize; ++y)
        for (int x = 0; x < areaSize; ++x) ASSERT_EQ(pixels.At(x, y, 0), 0);
}

TEST_F(RoadRenderingTest, OneControlPointDrawsNothing) {
    arRoad* road = LoadRoad(RoadBlock("test/red", Point(512, 512, 0, 64, 100)));
    ASSERT_NE(road, nullptr);
    SetArea(0.25f, 0.25f, 0.75f, 0.75f);
    twPixels pixels = Draw(*road);
    for (int y = 0; y < areaSize; ++y)
        for (int x = 0; x < areaSize; ++x) ASSERT_TRUE(IsUntouched(pixels, x, y)) << x << ", " << y;
}

TEST_F(RoadRenderingTest, WithoutATreeWithTerrainNothingIsDrawn) {
    arRoad* road = EastWestRoad("test/red");
    ASSERT_NE(road, nullptr);
    UseTree(EmptyTree());
    EXPECT_FALSE(road->Draw(targets));
}

// The local image's normals lean across the road towards its curve 3 (offset
// +1, to the right of the road's heading): south of a road heading east,
// east of one heading north. In the Broadmap's tangent space x is east and y
// is north; the normal (0.71, 0, 0.71) of the image becomes (0, -0.71, 0.71)
// and (0.71, 0, 0.71).
struct LeanCase {
    const char* label;
    float heading;
    uint8_t red, green;
};

void PrintTo(const LeanCase& c, std::ostream* os) { *os << c.label; }

class RoadNormals : public RoadRenderingTest, public testing::WithParamInterface<LeanCase> {};

TEST_P(RoadNormals, LeanAcrossTheRoadInTheBroadmapsFrame) {
    const LeanCase& c = GetParam();
    float angle = c.heading * 0.0174532924f;
    float dx = std::cos(angle) * 400, dy = std::sin(angle) * 400;
    arRoad* road = LoadRoad(RoadBlock(
        "test/ramp", Point(512 - dx, 512 - dy, c.heading, 64, 200) + Point(512 + dx, 512 + dy, c.heading, 64, 200)));
    ASSERT_NE(road, nullptr);
    targets.destination = DESTINATION_LOCAL;
    SetArea(0.4375f, 0.4375f, 0.5625f, 0.5625f);
    twPixels pixels = Draw(*road);
    Look(targets.localAttachment, std::string("road_lean_") + c.label);
    const int centre = areaSize / 2;
    EXPECT_TRUE(TexelNear(pixels, centre, centre, {c.red, c.green, 218}, 3));
    // Beside the road the flat clear colour stays.
    int beside = c.heading == 0 ? pixels.At(centre, 4, 2) : pixels.At(4, centre, 2);
    EXPECT_EQ(beside, 255);
}

INSTANTIATE_TEST_SUITE_P(Headings, RoadNormals,
                         testing::Values(LeanCase{"East", 0, 128, 37}, LeanCase{"North", 90, 218, 128}),
                         [](const testing::TestParamInfo<LeanCase>& info) { return std::string(info.param.label); });

// The ramp image (red = its row, along the road; green = 4 × its column,
// across) 64 wide and 256 long lies along a road 64 wide and 1024 long four
// times, its columns from the road's north edge (curve 0) to its south edge.
TEST_F(RoadRenderingTest, AFollowingStageRepeatsItsImageAlongTheRoad) {
    arRoad* road = EastWestRoad("test/ramp");
    ASSERT_NE(road, nullptr);
    SetArea(0, 0.4375f, 1, 0.5625f);
    twPixels pixels = Draw(*road);
    ASSERT_EQ(road->GetRepetitions(0), 4);
    Look(targets.outputAttachment, "road_ramp");
    for (int x = 0; x < areaSize; ++x) {
        float along = std::fmod(4 * (x + 0.5f) / areaSize, 1.0f);
        if (along < 0.03f || along > 0.97f) continue;  // where the image wraps, both ends mix
        for (int y : {20, 32, 44}) {
            float northing = terrainSize * (1 - (0.4375f + (y + 0.5f) / areaSize * 0.125f));
            float across = (512 + 32 - northing) / 64;
            ASSERT_NEAR(pixels.At(x, y, 0), along * 256 - 0.5f, 4) << x << ", " << y;
            ASSERT_NEAR(pixels.At(x, y, 1), across * 256 - 2, 6) << x << ", " << y;
        }
    }
}

// The bilinear value of a repeating 16 × 16 tile's channel at (u, v), the tile
// made as the test support makes "tile.tga": red 16 x, green 16 y.
float TileAt(float u, float v, int channel) {
    float texel = (channel == 0 ? u : v) * 16 - 0.5f;
    float low = std::floor(texel), f = texel - low;
    auto value = [](float i) { return 16 * float((int(i) % 16 + 16) % 16); };
    return value(low) * (1 - f) + value(low + 1) * f;
}

// The tile lies over the terrain at 16 repetitions across the map, under the
// stage's distribution, which covers the middle half of the road.
TEST_F(RoadRenderingTest, ATilingStageLaysItsTileOverTheTerrainUnderItsDistribution) {
    arRoad* road = EastWestRoad("test/tiled");
    ASSERT_NE(road, nullptr);
    SetArea(0.25f, 0.4375f, 0.375f, 0.5625f);
    twPixels pixels = Draw(*road);
    Look(targets.outputAttachment, "road_tiled");
    for (int x = 2; x < areaSize; x += 5) {
        float s = 0.25f + (x + 0.5f) / areaSize * 0.125f;
        // The middle half, rows 24 to 39; a tile texel's colours away from its wrap.
        for (int y : {26, 30, 33, 37}) {
            float t = 0.4375f + (y + 0.5f) / areaSize * 0.125f;
            float u = std::fmod(s * 16, 1.0f), v = std::fmod(t * 16, 1.0f);
            if (u < 0.04f || u > 0.96f || v < 0.04f || v > 0.96f) continue;
            EXPECT_NEAR(pixels.At(x, y, 0), TileAt(u, v, 0), 5) << x << ", " << y;
            EXPECT_NEAR(pixels.At(x, y, 1), TileAt(u, v, 1), 5) << x << ", " << y;
            EXPECT_NEAR(pixels.At(x, y, 2), 200, 2) << x << ", " << y;
        }
        // The road's outer quarters and beyond keep what lay there.
        for (int y : {4, 18, 45, 60}) EXPECT_TRUE(IsUntouched(pixels, x, y)) << x << ", " << y;
    }
}

// Two areas that overlap by half show the same pixels where they overlap:
// what a road draws does not depend on where an area begins, in either image.
struct SeamCase {
    const char* label;
    int destination;
};

void PrintTo(const SeamCase& c, std::ostream* os) { *os << c.label; }

class RoadSeams : public RoadRenderingTest, public testing::WithParamInterface<SeamCase> {};

TEST_P(RoadSeams, NeighbouringAreasAgreeWhereTheyMeet) {
    // Curved so that the strips and their coordinates cross the areas at a slant.
    arRoad* road = LoadRoad(RoadBlock(
        "test/ramp", Point(0, 480, 10, 64, 300) + Point(512, 530, -5, 64, 200) + Point(1024, 500, 0, 64, 300)));
    ASSERT_NE(road, nullptr);
    targets.destination = GetParam().destination;
    auto drawArea = [&](float s0) {
        ClearTargets();
        SetArea(s0, 0.4375f, s0 + 0.125f, 0.5625f);
        return Draw(*road);
    };
    twPixels west = drawArea(0.4375f), east = drawArea(0.5f);
    int painted = 0;
    for (int y = 0; y < areaSize; ++y)
        for (int x = 0; x < areaSize / 2; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                int a = west.At(x + areaSize / 2, y, channel), b = east.At(x, y, channel);
                ASSERT_NEAR(a, b, 2) << x << ", " << y << ", " << channel;
                if (channel == 1 && a != clearGreen) ++painted;
            }
    EXPECT_GT(painted, 300);
}

INSTANTIATE_TEST_SUITE_P(Images, RoadSeams,
                         testing::Values(SeamCase{"Diffuse", DESTINATION_DIFFUSE},
                                         SeamCase{"Local", DESTINATION_LOCAL}),
                         [](const testing::TestParamInfo<SeamCase>& info) { return std::string(info.param.label); });

// A stage whose blend runs a fragment program (multiply: below × mix(1, s,
// alpha)) darkens what lies below at the same place, wherever the road lies
// over the area: here below is a gradient across the area.
struct MultiplyCase {
    const char* label;
    const char* templateName;
    int firstRow, lastRow;  // rows the stage's distribution covers fully
};

void PrintTo(const MultiplyCase& c, std::ostream* os) { *os << c.label; }

class RoadMultiply : public RoadRenderingTest, public testing::WithParamInterface<MultiplyCase> {
protected:
    // Red grows from 0 at the area's west edge to 255 at its east edge.
    void FillWithGradient() {
        framebuffer->SelectColorAttachment(targets.outputAttachment);
        hostRenderState->SetState(RS_NO_DEPTH);
        gl.glViewport(0, 0, areaSize, areaSize);
        gl.glMatrixMode(GL_PROJECTION);
        gl.glLoadIdentity();
        gl.glOrtho(0, 1, 0, 1, -1, 1);
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadIdentity();
        static const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        gl.glBegin(GL_QUADS);
        for (const auto& corner : corners) {
            gl.glColor4f(corner[0], 1, 0, 1);
            gl.glVertex2fv(corner);
        }
        gl.glEnd();
        hostFramebufferManager->BindDefault();
    }
};

TEST_P(RoadMultiply, DarkensWhatLiesBelowWhereTheRoadIs) {
    const MultiplyCase& c = GetParam();
    arRoad* road = EastWestRoad(c.templateName);
    ASSERT_NE(road, nullptr);
    SetArea(0.25f, 0.4375f, 0.375f, 0.5625f);
    FillWithGradient();
    twPixels below = ReadAccumulation();
    twPixels pixels = Draw(*road);
    for (int x = 0; x < areaSize; x += 3)
        for (int y = 0; y < areaSize; ++y) {
            bool under = y >= c.firstRow && y <= c.lastRow, beside = y < 15 || y > 48;
            if (!under && !beside) continue;
            float factor = under ? 128 / 255.0f : 1;
            ASSERT_NEAR(pixels.At(x, y, 0), below.At(x, y, 0) * factor, 2) << x << ", " << y;
            ASSERT_NEAR(pixels.At(x, y, 1), 255 * factor, 2) << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Stages, RoadMultiply,
                         testing::Values(MultiplyCase{"Following", "test/darkened", 17, 46},
                                         // The tiling stage's distribution is the road's middle half.
                                         MultiplyCase{"Tiling", "test/tiledDarkened", 25, 38}),
                         [](const testing::TestParamInfo<MultiplyCase>& info) {
                             return std::string(info.param.label);
                         });

// Every way a road draws gives back what it changed: no program target on, the
// default framebuffer bound, units 0 to 2 released (white), no vertex array
// left on, and the scratch composite clamping to its edges again.
struct PathCase {
    const char* label;
    const char* templateName;
    int destination;
    uint32_t flags;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

class RoadDrawPaths : public RoadRenderingTest, public testing::WithParamInterface<PathCase> {};

TEST_P(RoadDrawPaths, LeaveGLAsTheContractSays) {
    const PathCase& c = GetParam();
    arRoad* road = EastWestRoad(c.templateName);
    ASSERT_NE(road, nullptr);
    road->CollectSurfaceTypes(*root);
    targets.destination = c.destination;
    targets.flags = c.flags;
    SetArea(0.25f, 0.4375f, 0.375f, 0.5625f);
    ASSERT_TRUE(road->Draw(targets));
    EXPECT_TRUE(console.warnings.empty());

    EXPECT_FALSE(gl.glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_FALSE(gl.glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    GLint framebufferBound = -1;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebufferBound);
    EXPECT_EQ(framebufferBound, 0);
    for (GLenum array : {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY}) EXPECT_FALSE(gl.glIsEnabled(array)) << array;
    auto getAttribute =
        reinterpret_cast<PFNGLGETVERTEXATTRIBIVARBPROC>(hostPlatform->GetGLProcAddress("glGetVertexAttribivARB"));
    ASSERT_NE(getAttribute, nullptr);
    for (GLuint attribute : {9u, 10u}) {
        GLint enabled = 1;
        getAttribute(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &enabled);
        EXPECT_EQ(enabled, 0) << attribute;
    }
    hostRenderState->SelectTextureUnit(0);
    hostImageService->UnbindTexture();
    GLint white = 0;
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &white);
    for (int unit = 1; unit < 3; ++unit) {
        hostRenderState->SelectTextureUnit(unit);
        GLint bound = 0;
        gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_TRUE(bound == white || bound == 0) << unit;
    }
    hostRenderState->SelectTextureUnit(0);
    veFramebuffer* scratch = Context().LargeScratchFramebuffer();
    scratch->GetColorTexture(2)->Bind();
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
        GLint mode = 0;
        gl.glGetTexParameteriv(GL_TEXTURE_2D, wrap, &mode);
        EXPECT_EQ(mode, GL_CLAMP_TO_EDGE) << wrap;
    }
    hostImageService->UnbindTexture();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RoadDrawPaths,
    testing::Values(PathCase{"FollowingDiffuse", "test/ramp", DESTINATION_DIFFUSE, 0},
                    PathCase{"FollowingLocalOutlined", "test/ramp", DESTINATION_LOCAL, RENDER_FLAG_DEBUG_LINES},
                    PathCase{"TilingDiffuse", "test/tiled", DESTINATION_DIFFUSE, 0},
                    PathCase{"TilingLocal", "test/tiled", DESTINATION_LOCAL, 0},
                    PathCase{"FragmentProgramBlendThroughTheLayer", "test/darkened", DESTINATION_DIFFUSE, 0},
                    PathCase{"SurfaceTypeOutlined", "test/tiled", DESTINATION_SURFACE_TYPE, RENDER_FLAG_DEBUG_LINES}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.label); });

// The surface-type map gets the stage's type index (red, divided by 255) where
// the road lies; the tree's list holds it after the gathering.
TEST_F(RoadRenderingTest, TheSurfaceTypeMapGetsTheStagesTypeIndex) {
    arRoad* road = EastWestRoad("test/red");
    ASSERT_NE(road, nullptr);
    root->SurfaceTypeNames().Append("Grass");
    road->CollectSurfaceTypes(*root);
    ASSERT_EQ(root->SurfaceTypeNames().Num(), 2);
    targets.destination = DESTINATION_SURFACE_TYPE;
    framebuffer->SelectColorAttachment(targets.outputAttachment);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    SetArea(0.25f, 0.4375f, 0.375f, 0.5625f);
    twPixels pixels = Draw(*road);
    EXPECT_TRUE(TexelNear(pixels, 10, 32, {1}, 0));
    EXPECT_TRUE(TexelNear(pixels, 10, 4, {0}, 0));
}

// The detail mask gets the distribution in the channel the flags select, when
// the stage's detail texture is that channel of the tree's list.
struct DetailCase {
    const char* label;
    uint32_t flags;
    bool listed;
    uint8_t red;
};

void PrintTo(const DetailCase& c, std::ostream* os) { *os << c.label; }

class RoadDetailMask : public RoadRenderingTest, public testing::WithParamInterface<DetailCase> {};

TEST_P(RoadDetailMask, HoldsTheRoadInItsDetailTexturesChannel) {
    const DetailCase& c = GetParam();
    arRoad* road = EastWestRoad("test/red");
    ASSERT_NE(road, nullptr);
    if (c.listed) road->CollectDetailTextures(*root);
    targets.destination = DESTINATION_DETAIL_MASK;
    targets.flags = c.flags;
    framebuffer->SelectColorAttachment(targets.outputAttachment);
    gl.glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    SetArea(0.25f, 0.4375f, 0.375f, 0.5625f);
    twPixels pixels = Draw(*road);
    EXPECT_TRUE(TexelNear(pixels, 10, 32, {c.red}, 1));
    EXPECT_TRUE(TexelNear(pixels, 10, 4, {128}, 1));
}

INSTANTIATE_TEST_SUITE_P(Channels, RoadDetailMask,
                         testing::Values(DetailCase{"ItsChannel", 0x4, true, 255},
                                         DetailCase{"AnotherChannel", 0x8, true, 0},
                                         DetailCase{"NoChannelSelected", 0, true, 0},
                                         // A detail texture the tree does not use is not drawn.
                                         DetailCase{"NotInTheTreesList", 0x4, false, 128}),
                         [](const testing::TestParamInfo<DetailCase>& info) { return std::string(info.param.label); });

}  // namespace
