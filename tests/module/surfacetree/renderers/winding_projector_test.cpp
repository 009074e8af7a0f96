// The winding projector on a flat terrain: the surface it cuts out (its
// extent parallel and from a point, the side of the polygon it keeps, the
// image's coordinates generated or taken from the mesh, welded corners), and
// on real GL the squares it paints into areas, the areas it leaves alone and
// the join of a decal across an area border.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gl/ar_gl_table.h"
#include "module/surfacetree/renderers/renderer_test_support.h"
#include "support/memory_file.h"
#include "support/terrain_obj.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_winding_projector.h"
#include "tool/ar_surface_tree_system.h"

using namespace arSurfaceTree;

namespace {

// A flat terrain at height 0, 1024 units square in quads of 64, mapped from
// above: s = x / 1024, t = 1 - y / 1024.
constexpr float terrainSize = 1024;

// An area a quarter of the Broadmap wide, 4 units per texel at 64 texels:
// x from 256 to 512, y from 768 (row 0, its north edge) down to 512.
const float quarterArea[4] = {0.25f, 0.25f, 0.5f, 0.5f};
int Column(float x) { return int(std::floor((x - 256) / 4)); }
int Row(float y) { return int(std::floor((768 - y) / 4)); }

// A square on texel borders: columns 10 to 39 and rows 12 to 41 of the area.
constexpr float west = 296, east = 416, south = 600, north = 720;

std::string Point(int index, float x, float y, float z, float s, float t) {
    return "projectionWindingVertex" + std::to_string(index) + " ( " + std::to_string(x) + " " + std::to_string(y) +
           " " + std::to_string(z) + " " + std::to_string(s) + " " + std::to_string(t) + " )\n";
}

// The square at height z, counter-clockwise from the south-west corner
// (clockwise from the north-west one), the first point at (s0, t0).
std::string Square(float z, bool clockwise = false, float s0 = 0, float t0 = 0) {
    if (clockwise)
        return "projectionWindingCount 4\n" + Point(0, west, north, z, s0, t0) + Point(1, east, north, z, 1, 0) +
               Point(2, east, south, z, 1, 1) + Point(3, west, south, z, 0, 1);
    return "projectionWindingCount 4\n" + Point(0, west, south, z, s0, t0) + Point(1, east, south, z, 1, 0) +
           Point(2, east, north, z, 1, 1) + Point(3, west, north, z, 0, 1);
}

std::string Origin(float x, float y, float z) {
    return "projectionOrigin ( " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " )\n";
}

// Area of the surface seen from above, and its box.
float AreaFromAbove(const arProjectedSurface& surface) {
    float total = 0;
    const auto& vertices = surface.Vertices();
    const auto& indexes = surface.Indexes();
    for (int i = 0; i + 2 < indexes.Num(); i += 3) {
        const veVec3& a = vertices[int(indexes[i])].position;
        const veVec3& b = vertices[int(indexes[i + 1])].position;
        const veVec3& c = vertices[int(indexes[i + 2])].position;
        total += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return total;
}

class WindingProjectorTest : public twRendererTest {
protected:
    void SetUp() override {
        twRendererTest::SetUp();
        std::vector<float> lines;
        for (float at = 0; at <= terrainSize; at += 64) lines.push_back(at);
        WriteFile("models/flat.obj", TerrainObj(
                                         lines, lines, [](float, float) { return 0.0f; }, terrainSize));
        WriteFile("models/terrain.mtl", TerrainMtl());
        root = std::make_unique<arRootNode>();
        root->ModelName().Set("models/flat.obj");
        ASSERT_TRUE(root->GetTerrain().HasGeometry());
        UseTree(*root);
        // Columns grow red, rows grow green: the image's orientation shows.
        WriteImage("textures/axes.tga", 64, 64, [](int x, int y) { return twRGB{uint8_t(4 * x), uint8_t(4 * y), 0}; });
        WriteImage("textures/blue.tga", 8, 8, [](int, int) { return twRGB{0, 0, 255}; });
        WriteImage("textures/wide.tga", 640, 8, [](int x, int) { return twRGB{uint8_t(x * 255 / 639), 0, 0}; });
        console.Clear();
    }
    void TearDown() override {
        UseTree(EmptyTree());
        root.reset();
        twRendererTest::TearDown();
    }

    static std::unique_ptr<arWindingProjector> Projector(const std::string& image, const std::string& block) {
        return ReadRenderer<arWindingProjector>("{ " + ImageKeyword("diffuse", image) + " }\n{ " + block + " }");
    }
    // The projector's surface as built on the test's terrain, in place.
    const arProjectedSurface& Built(arWindingProjector& projector) {
        projector.UpdateGeometry(root->GetTerrain(), false, true);
        return projector.Surface();
    }
    void SetArea(const float area[4]) { std::copy(area, area + 4, targets.rectangle); }

    // The first texel of the accumulated output that is painted where the
    // square from (firstColumn, firstRow) to (lastColumn, lastRow) says it is
    // not, or not painted where it says it is; texels on the square's border
    // may be either. "" when there is none.
    static std::string PaintedOutside(const twPixels& pixels, int firstColumn, int firstRow, int lastColumn,
                                      int lastRow) {
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x) {
                bool painted = !(pixels.At(x, y, 0) == 255 && pixels.At(x, y, 1) == 128 && pixels.At(x, y, 2) == 0);
                bool inside = x > firstColumn && x < lastColumn && y > firstRow && y < lastRow;
                bool outside = x < firstColumn || x > lastColumn || y < firstRow || y > lastRow;
                if ((inside && !painted) || (outside && painted))
                    return "texel (" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                           (painted ? "painted" : "not painted");
            }
        return "";
    }

    std::unique_ptr<arRootNode> root;
};

// --- the surface ---

TEST_F(WindingProjectorTest, AParallelProjectorCutsOutItsSquareWhateverTheOrderOfItsPoints) {
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        // The polygon floats 50 above the ground it paints.
        auto projector =
            Projector("textures/blue.tga", Origin(356, 660, 400) + Square(50, clockwise) + "projectionIsParallel");
        const arProjectedSurface& surface = Built(*projector);
        ASSERT_GT(surface.NumTriangles(), 0);
        EXPECT_NEAR(AreaFromAbove(surface), (east - west) * (north - south), 0.5f);
        EXPECT_NEAR(surface.GetMins().x, west, 0.11f);
        EXPECT_NEAR(surface.GetMaxs().x, east, 0.11f);
        EXPECT_NEAR(surface.GetMins().y, south, 0.11f);
        EXPECT_NEAR(surface.GetMaxs().y, north, 0.11f);
        EXPECT_EQ(surface.GetMaxs().z, 0);
    }
}

TEST_F(WindingProjectorTest, APointProjectorWidensItsPolygonOverTheGroundBelow) {
    // From 300 above the ground through a polygon at 60, the footprint grows
    // by 300 / 240 about the origin.
    auto projector = Projector("textures/blue.tga", Origin(356, 660, 300) + Square(60));
    const arProjectedSurface& surface = Built(*projector);
    EXPECT_NEAR(surface.GetMins().x, 356 - 75, 0.2f);
    EXPECT_NEAR(surface.GetMaxs().x, 356 + 75, 0.2f);
    EXPECT_NEAR(surface.GetMins().y, 660 - 75, 0.2f);
    EXPECT_NEAR(surface.GetMaxs().y, 660 + 75, 0.2f);
    EXPECT_NEAR(AreaFromAbove(surface), 150 * 150, 1);
}

TEST_F(WindingProjectorTest, GroundOnTheOriginsSideOfThePolygonIsLeftOut) {
    struct Case {
        const char* label;
        float polygonHeight;
        bool parallel;
        bool painted;
    };
    for (const Case& c : {Case{"polygon above the ground", 50, false, true}, Case{"on it", 0, false, true},
                          Case{"within 0.1 below it", -0.09f, true, true}, Case{"below it", -50, false, false},
                          Case{"below it, parallel", -50, true, false}}) {
        auto projector = Projector("textures/blue.tga", Origin(356, 660, 400) + Square(c.polygonHeight) +
                                                            (c.parallel ? "projectionIsParallel" : ""));
        EXPECT_EQ(Built(*projector).NumTriangles() > 0, c.painted) << c.label;
    }
}

TEST_F(WindingProjectorTest, AnOriginAtOrBelowThePolygonMovesAboveItsCentreAndIsSavedSo) {
    auto projector = Projector("textures/blue.tga", Square(20));  // the origin stays at ( 0 0 0 )
    EXPECT_GT(Built(*projector).NumTriangles(), 0);
    EXPECT_EQ(projector->Origin().Get(), veVec3(356, 660, 20 + arWindingProjector::originLift));
    EXPECT_NE(SavedText(*projector).find("projectionOrigin ( 356 660 276 )"), std::string::npos);

    auto level = Projector("textures/blue.tga", Origin(1, 2, 20) + Square(20));
    Built(*level);
    EXPECT_EQ(level->Origin().Get(), veVec3(356, 660, 276)) << "at the polygon's lowest point";
    auto above = Projector("textures/blue.tga", Origin(1, 2, 20.5f) + Square(20));
    Built(*above);
    EXPECT_EQ(above->Origin().Get(), veVec3(1, 2, 20.5f));
}

TEST_F(WindingProjectorTest, TheImagesCoordinatesFollowTheFirstThreePoints) {
    // s grows from p0 to p1 (west to east), t falls from p1 to p2 (south to
    // north), both from p0's (0.5, 0.25).
    auto projector = Projector("textures/blue.tga", Square(0, false, 0.5f, 0.25f) + "projectionIsParallel");
    const arProjectedSurface& surface = Built(*projector);
    for (const arProjectedVertex& vertex : surface.Vertices()) {
        float s = 0.5f + (vertex.position.x - west) / (east - west);
        float t = 1 - ((vertex.position.y - south) / (north - south) + 0.25f);
        ASSERT_NEAR(vertex.projected.x, s, 1e-4) << vertex.position.x << ", " << vertex.position.y;
        ASSERT_NEAR(vertex.projected.y, t, 1e-4) << vertex.position.x << ", " << vertex.position.y;
        ASSERT_EQ(vertex.projected.w, 1);
    }
}

TEST_F(WindingProjectorTest, CoordinatesFromTheMeshSpanTheirRangeOverTheSurface) {
    auto projector =
        Projector("textures/blue.tga", Square(0, true) + "projectionIsParallel projectionTexCoordsFromMesh");
    const arProjectedSurface& surface = Built(*projector);
    float lowS = west / terrainSize, highS = east / terrainSize;
    float lowT = 1 - north / terrainSize, highT = 1 - south / terrainSize;
    for (const arProjectedVertex& vertex : surface.Vertices()) {
        ASSERT_NEAR(vertex.projected.x, (vertex.meshST.x - lowS) / (highS - lowS), 1e-3);
        ASSERT_NEAR(vertex.projected.y, (vertex.meshST.y - lowT) / (highT - lowT), 1e-3);
    }
}

TEST_F(WindingProjectorTest, CornersSharedByPiecesAreWelded) {
    auto projector = Projector("textures/blue.tga", Origin(356, 660, 400) + Square(50) + "projectionIsParallel");
    const arProjectedSurface& surface = Built(*projector);
    const auto& vertices = surface.Vertices();
    for (int i = 0; i < vertices.Num(); ++i)
        for (int j = i + 1; j < vertices.Num(); ++j)
            ASSERT_GT((vertices[i].position - vertices[j].position).Length(), 0.01f) << i << " and " << j;
    // The square cut from 64-unit quads: 4 x 4 crossings of the grid lines
    // with its border and inside it, and 8 where the quads' diagonals cross
    // its border. Each is shared by the pieces around it.
    EXPECT_EQ(vertices.Num(), 24);
    EXPECT_GT(surface.Indexes().Num(), 3 * vertices.Num());
}

// --- drawing ---

TEST_F(WindingProjectorTest, PaintsExactlyItsSquareTheImageUpright) {
    struct Case {
        const char* label;
        std::string block;
    };
    for (const Case& c : {Case{"parallel", Origin(356, 660, 400) + Square(0) + "projectionIsParallel"},
                          Case{"from a point", Origin(356, 660, 400) + Square(0)},
                          Case{"parallel from above", Origin(356, 660, 400) + Square(70) + "projectionIsParallel"}}) {
        SCOPED_TRACE(c.label);
        ClearTargets();
        auto projector = Projector("textures/axes.tga", c.block);
        SetArea(quarterArea);
        ASSERT_TRUE(projector->Draw(targets));
        twPixels pixels = ReadAccumulation();
        Look(targets.outputAttachment, std::string("projector_") + c.label);
        EXPECT_EQ(PaintedOutside(pixels, Column(west), Row(north), Column(east), Row(south)), "");
        // Red grows eastwards across the square, green southwards: the
        // image's top row lies along the polygon's north edge.
        for (int y = Row(north) + 1; y < Row(south); y += 7)
            for (int x = Column(west) + 1; x < Column(east); x += 3) {
                float s = (x + 0.5f - Column(west)) / 30, t = (y + 0.5f - Row(north)) / 30;
                ASSERT_NEAR(pixels.At(x, y, 0), 4 * std::clamp(s * 64 - 0.5f, 0.0f, 63.0f), 4) << x << ", " << y;
                ASSERT_NEAR(pixels.At(x, y, 1), 4 * std::clamp(t * 64 - 0.5f, 0.0f, 63.0f), 4) << x << ", " << y;
            }
    }
    EXPECT_TRUE(console.warnings.empty());
}

TEST_F(WindingProjectorTest, APointProjectionFromAbovePaintsItsWidenedFootprint) {
    auto projector = Projector("textures/blue.tga", Origin(356, 660, 300) + Square(60));
    SetArea(quarterArea);
    ASSERT_TRUE(projector->Draw(targets));
    EXPECT_EQ(PaintedOutside(ReadAccumulation(), Column(356 - 75), Row(660 + 75), Column(356 + 75), Row(660 - 75)), "");
}

TEST_F(WindingProjectorTest, AnAreaTheSurfaceMissesIsLeftAlone) {
    auto projector = Projector("textures/blue.tga", Origin(356, 660, 400) + Square(0) + "projectionIsParallel");
    const float elsewhere[4] = {0.5f, 0.5f, 0.75f, 0.75f};
    SetArea(elsewhere);
    int merge = targets.mergeDestination, output = targets.outputAttachment;
    EXPECT_TRUE(projector->Draw(targets));
    EXPECT_EQ(targets.mergeDestination, merge);
    EXPECT_EQ(targets.outputAttachment, output);
    EXPECT_EQ(PaintedOutside(ReadAccumulation(), 64, 64, 64, 64), "") << "nothing painted";
}

TEST_F(WindingProjectorTest, ADecalAcrossAnAreaBorderJoinsWithoutASeam) {
    // x from 400 to 640 crosses the border at 512 between two areas.
    std::string block = Origin(520, 660, 400) + "projectionWindingCount 4\n" + Point(0, 400, 600, 0, 0, 0) +
                        Point(1, 640, 600, 0, 1, 0) + Point(2, 640, 720, 0, 1, 1) + Point(3, 400, 720, 0, 0, 1) +
                        "projectionIsParallel";
    auto projector = Projector("textures/axes.tga", block);
    SetArea(quarterArea);
    ASSERT_TRUE(projector->Draw(targets));
    twPixels left = ReadAccumulation();
    ClearTargets();
    const float next[4] = {0.5f, 0.25f, 0.75f, 0.5f};
    SetArea(next);
    ASSERT_TRUE(projector->Draw(targets));
    twPixels right = ReadAccumulation();
    for (int y = Row(720) + 1; y < Row(600); ++y) {
        int inside = int(left.At(63, y, 0)) - int(left.At(62, y, 0));
        int across = int(right.At(0, y, 0)) - int(left.At(63, y, 0));
        EXPECT_NEAR(across, inside, 2) << y;
        EXPECT_EQ(right.At(0, y, 1), left.At(63, y, 1)) << y;
    }
}

TEST_F(WindingProjectorTest, AnImageWiderThanAnAreasFramebufferIsCompositedInTheScratchTarget) {
    auto projector = Projector("textures/wide.tga", Origin(356, 660, 400) + Square(0) + "projectionIsParallel");
    SetArea(quarterArea);
    framebuffer->SelectColorAttachment(0);
    gl.glClearColor(0, 1, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(projector->Draw(targets));
    twPixels composite = ReadAttachment(0);
    EXPECT_EQ(composite.At(5, 5, 1), 255) << "the area's own composite attachment is untouched";
    twPixels pixels = ReadAccumulation();
    EXPECT_EQ(PaintedOutside(pixels, Column(west), Row(north), Column(east), Row(south)), "");
    // All 640 columns across the square: red rises evenly.
    int row = Row(660);
    for (int x = Column(west) + 1; x < Column(east); ++x) {
        float s = (x + 0.5f - Column(west)) / 30;
        ASSERT_NEAR(pixels.At(x, row, 0), s * 255, 4) << x;
    }
}

// Every path of the draw gives back what it turned on (ar_node_visual.h).
TEST_F(WindingProjectorTest, DrawsOnEveryPathKeepingTheGLContract) {
    struct Case {
        const char* label;
        const char* keywords;
        int destination;
        uint32_t flags;
    };
    WriteImage("textures/grey.tga", 4, 4, [](int, int) { return twRGB{128, 128, 128}; });
    int white = WhiteTexture();
    for (const Case& c :
         {Case{"a GL blend", "", DESTINATION_DIFFUSE, 0}, Case{"addNormals", "", DESTINATION_LOCAL, 0},
          Case{"a height-aware blend", "blend \"heightmap\"", DESTINATION_LOCAL, 0},
          Case{"addHeightMaps", "", DESTINATION_HEIGHTMAP, 0},
          Case{"no blend, outlined", "blend \"add\"", DESTINATION_SURFACE_TYPE, RENDER_FLAG_DEBUG_LINES},
          Case{"the scratch composite", "", DESTINATION_DIFFUSE, 0}}) {
        std::string image = std::string(c.label) == "the scratch composite" ? "textures/wide.tga" : "textures/grey.tga";
        std::string images;
        for (const char* slot : {"heightmap", "diffuse", "local", "distribution"}) images += ImageKeyword(slot, image);
        auto projector = ReadRenderer<arWindingProjector>("{ " + images + c.keywords + " }\n{ " +
                                                          Origin(356, 660, 400) + Square(0) + " }");
        targets.destination = c.destination;
        targets.flags = c.flags;
        SetArea(quarterArea);
        EXPECT_TRUE(projector->Draw(targets)) << c.label;
        EXPECT_TRUE(KeepsTheContract(ReadGLState(), white)) << c.label;
    }
    EXPECT_TRUE(console.warnings.empty());
}

TEST_F(WindingProjectorTest, DebugOutputOutlinesTheSurfacesTriangles) {
    WriteImage("textures/black.tga", 8, 8, [](int, int) { return twRGB{0, 0, 0}; });
    auto countWhite = [this](uint32_t flags) {
        ClearTargets();
        auto projector = Projector("textures/black.tga", Origin(356, 660, 400) + Square(0) + "projectionIsParallel");
        targets.flags = flags;
        SetArea(quarterArea);
        EXPECT_TRUE(projector->Draw(targets));
        twPixels pixels = ReadAccumulation();
        int white = 0;
        for (int y = Row(north); y <= Row(south); ++y)
            for (int x = Column(west); x <= Column(east); ++x)
                white += pixels.At(x, y, 0) == 255 && pixels.At(x, y, 1) == 255 && pixels.At(x, y, 2) == 255;
        return white;
    };
    EXPECT_EQ(countWhite(0), 0);
    // The square's border and the cut quads' edges and diagonals: well over
    // its perimeter of 120 texels.
    EXPECT_GT(countWhite(RENDER_FLAG_DEBUG_LINES), 200);
}

TEST_F(WindingProjectorTest, TheLocalImageGoesThroughAddNormalsOnlyInsideTheSquare) {
    WriteImage("textures/tilted.tga", 8, 8, [](int, int) { return twRGB{218, 128, 218}; });
    auto projector = ReadRenderer<arWindingProjector>("{ " + ImageKeyword("local", "textures/tilted.tga") + " }\n{ " +
                                                      Origin(356, 660, 400) + Square(0) + "projectionIsParallel }");
    targets.destination = DESTINATION_LOCAL;
    SetArea(quarterArea);
    ASSERT_TRUE(projector->Draw(targets));
    twPixels pixels = ReadAccumulation();
    // Inside, the layer's normal replaces the flat one below (alpha 1).
    EXPECT_NEAR(pixels.At(25, 25, 0), 218, 3);
    EXPECT_NEAR(pixels.At(25, 25, 2), 218, 3);
    EXPECT_EQ(pixels.At(5, 25, 0), 128);
    EXPECT_EQ(pixels.At(5, 25, 2), 255);
    EXPECT_EQ(pixels.At(25, 50, 0), 128);
}

}  // namespace
