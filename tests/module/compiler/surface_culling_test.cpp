// Culling the terrain into blocks and areas by texel rectangles, and laying
// areas flat in texture space.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "compiler/ar_surface_culling.h"

namespace {

using arSurfaceTree::arTexelRect;

// Shared by Vertex, which divides by it, and by the CullSurface calls, which turn st back into
// texels. As a power of two it divides without rounding: texel 4096 becomes exactly 0.5, so the
// cases lying on a border really lie on it.
constexpr int resolution = 8192;

veTerrainVertex Vertex(float sTexel, float tTexel, float x = 0, float y = 0) {
    veTerrainVertex vertex{};
    vertex.position[0] = x;
    vertex.position[1] = y;
    // Any height but 0 will do: the flattening test expects z to end up 0, which would prove
    // nothing if it started there.
    vertex.position[2] = 7;
    vertex.st[0] = sTexel / resolution;
    vertex.st[1] = tTexel / resolution;
    return vertex;
}

// One triangle whose texel rectangle is [s0, s1] x [t0, t1].
veSurface Triangle(float s0, float t0, float s1, float t1) {
    // The right angle sits at (s0, t0) and no vertex lies at (s1, t1), but the three corners still
    // span the whole rectangle.
    veTerrainVertex corners[] = {Vertex(s0, t0), Vertex(s1, t0), Vertex(s0, t1)};
    uint32_t indexes[] = {0, 1, 2};
    veSurface surface;
    surface.Append(corners, 3, indexes, 3);
    return surface;
}

struct CullCase {
    const char* what;
    float s0, t0, s1, t1;  // the triangle's texel rectangle
    bool inFirstBlock;     // s and t in [0, 4096]
    bool inSecondBlock;    // s in [4096, 8192], t in [0, 4096]
};

// The two regions share the border s = 4096, so a triangle that reaches it counts in both, while
// one ending at 4095.9 counts only in the first. The last two rows expect a triangle with a
// non-finite coordinate to be dropped, even where its other corners lie inside the first region.
const CullCase cullCases[] = {
    {"inside the first", 100, 100, 200, 200, true, false},
    {"inside the second", 5000, 100, 6000, 200, false, true},
    {"ending on the border", 4000, 100, 4096, 200, true, true},
    {"starting on the border", 4096, 100, 4200, 200, true, true},
    {"ending just short of the border", 4000, 100, 4095.9f, 200, true, false},
    {"straddling the border", 4000, 100, 4200, 200, true, true},
    {"on the far corner", 4096, 4096, 4300, 4300, true, true},
    {"below both", 100, 4097, 5000, 4200, false, false},
    {"left of the Broadmap", -300, 100, -1, 200, false, false},
    {"not a number", NAN, 100, 200, 200, false, false},
    {"infinite", 100, 100, INFINITY, 200, false, false},
};

class Culling : public ::testing::TestWithParam<CullCase> {};

TEST_P(Culling, TexelRectangleTouchesTheRegionBordersIncluded) {
    const CullCase& c = GetParam();
    veSurface source = Triangle(c.s0, c.t0, c.s1, c.t1);
    veSurface culled;
    arSurfaceTree::CullSurface(source, resolution, arTexelRect::Square(0, 0, 4096), culled);
    EXPECT_EQ(c.inFirstBlock ? 1 : 0, culled.NumTriangles());
    // The second cull reuses the surface that still holds the first result. CullSurface must
    // therefore replace its output: for "ending on the border" appending would give 2 triangles
    // here, not 1.
    arSurfaceTree::CullSurface(source, resolution, arTexelRect::Square(4096, 0, 4096), culled);
    EXPECT_EQ(c.inSecondBlock ? 1 : 0, culled.NumTriangles());
}

INSTANTIATE_TEST_SUITE_P(Cases, Culling, ::testing::ValuesIn(cullCases), [](const auto& info) {
    std::string name = info.param.what;
    // GoogleTest accepts only letters, digits and underscores in these names, so "not a number"
    // becomes "not_a_number". The cast is needed because isalnum is undefined for negative char
    // values.
    for (char& c : name) c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(Culling, SharedVerticesAreTakenOnceAndRenumbered) {
    // Two triangles in the region share vertices 0 and 3; the one between
    // them in the list lies outside.
    veTerrainVertex vertices[] = {Vertex(0, 0, 10),     Vertex(100, 0, 11),   Vertex(0, 100, 12),  Vertex(100, 100, 13),
                                  Vertex(900, 900, 14), Vertex(950, 900, 15), Vertex(900, 950, 16)};
    // Traced: 3, 1, 0 are met first and become 0, 1, 2. Triangle 4, 5, 6 starts at texel 900,
    // beyond 512, and is dropped. Then 0, 2, 3 become 2, 3, 0, with vertex 2 as the only new one.
    uint32_t indexes[] = {3, 1, 0, 4, 5, 6, 0, 2, 3};
    veSurface source;
    source.Append(vertices, 7, indexes, 9);

    veSurface culled;
    arSurfaceTree::CullSurface(source, resolution, arTexelRect{0, 0, 512, 512}, culled);
    ASSERT_EQ(2, culled.NumTriangles());
    ASSERT_EQ(4, culled.NumVertices());
    std::vector<float> xs;
    for (const veTerrainVertex& vertex : culled.Vertices()) xs.push_back(vertex.position[0]);
    EXPECT_EQ((std::vector<float>{13, 11, 10, 12}), xs) << "vertices in the order first used, copied unchanged";
    std::vector<uint32_t> culledIndexes(culled.Indexes().begin(), culled.Indexes().end());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 3, 0}), culledIndexes);
}

TEST(Culling, AreasLieFlatInTextureSpaceAndBoundTheirVerticesAsLoaded) {
    veTerrainVertex vertices[] = {Vertex(0, 0, -5, 40), Vertex(2048, 0, 30, 20), Vertex(0, 4096, 10, 90)};
    uint32_t indexes[] = {0, 1, 2};
    veSurface area;
    area.Append(vertices, 3, indexes, 3);
    // The bounds start inside out, so the first vertex replaces all four. They are laid out as min
    // x, min y, max x, max y and must come from the positions as loaded, before flattening
    // overwrites them.
    float bounds[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    arSurfaceTree::FlattenArea(area, veVec3(-100, 0, 0), veVec3(100, 1000, 50), bounds);

    EXPECT_EQ((std::vector<float>{-5, 20, 30, 90}), std::vector<float>(bounds, bounds + 4));
    // x = minX + (maxX - minX) s, y = minY + (1 - t)(maxY - minY), z = 0.
    const float expected[3][2] = {{-100, 1000}, {-50, 1000}, {-100, 500}};
    // For vertex 1, s = 2048 / 8192 = 0.25 and x = -100 + 200 * 0.25 = -50. For vertex 2, t = 0.5
    // and y = 0 + 0.5 * 1000 = 500.
    for (int i = 0; i < 3; ++i) {
        const veTerrainVertex& vertex = area.Vertices()[i];
        EXPECT_FLOAT_EQ(expected[i][0], vertex.position[0]) << i;
        EXPECT_FLOAT_EQ(expected[i][1], vertex.position[1]) << i;
        EXPECT_EQ(0.0f, vertex.position[2]) << i;
    }
}

}  // namespace
