// arTriangleGrid: the triangles a projected draw walks for an area must be
// exactly those the whole model's walk would draw, in the model's order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "lib/ve_surface.h"
#include "surfacetree/renderers/ar_triangle_grid.h"

using namespace arSurfaceTree;

namespace {

// Builds a fixed pseudo-random terrain surface and checks a triangle grid against a plain walk
// over the same surface. Each area is answered twice, by the grid and by testing every triangle's
// s/t bounding box, and the two lists must match in content and order. The second test checks two
// of the grid's bounds, and that the grid disowns both another surface with equal contents and its
// own surface once that has grown. Expected values are computed from the generated surface, so
// none are written down here.
veTerrainVertex Vertex(float s, float t, float z = 0) {
    veTerrainVertex vertex{};
    vertex.position[0] = s * 100;
    vertex.position[1] = -t * 100;
    vertex.position[2] = z;
    vertex.st[0] = s;
    vertex.st[1] = t;
    return vertex;
}

// Small and large triangles scattered over [-0.2, 1.2]², some spanning many
// cells, one a sliver along a cell line, one with a coordinate that is not a number.
veSurface ScatteredTriangles() {
    // The seed is fixed and the unsigned product wraps, so every call in a run builds the same
    // triangles. The top 24 bits over 2^24 give a float in [0, 1).
    std::vector<veTerrainVertex> vertices;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 600; ++i) {
        float s = next() * 1.4f - 0.2f, t = next() * 1.4f - 0.2f;
        // Every fiftieth triangle, 12 of the 600, reaches up to 0.6 from its first corner instead
        // of 0.02.
        float size = i % 50 == 0 ? 0.6f : 0.02f;
        vertices.push_back(Vertex(s, t, next()));
        vertices.push_back(Vertex(s + next() * size, t + next() * size));
        vertices.push_back(Vertex(s - next() * size, t + next() * size));
    }
    vertices.push_back(Vertex(0.5f, 0.1f));
    vertices.push_back(Vertex(0.5f, 0.9f));
    vertices.push_back(Vertex(0.5f, 0.5f));
    vertices.push_back(Vertex(std::numeric_limits<float>::quiet_NaN(), 0.3f));
    vertices.push_back(Vertex(0.4f, 0.3f));
    vertices.push_back(Vertex(0.4f, 0.4f));
    std::vector<uint32_t> indexes(vertices.size());
    for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = uint32_t(i);
    veSurface surface;
    surface.Append(vertices.data(), int(vertices.size()), indexes.data(), int(indexes.size()));
    return surface;
}

// The walk over every triangle that the grid replaces.
std::vector<int> EveryTriangleTouching(const veSurface& surface, const float area[4]) {
    std::vector<int> firsts;
    // Entries are offsets into the index list, not triangle numbers: the 600 scattered triangles
    // start at 0 to 1797, the sliver at 1800 and the last one at 1803.
    for (int first = 0; first + 2 < surface.NumIndexes(); first += 3) {
        const float* st[3];
        for (int corner = 0; corner < 3; ++corner)
            st[corner] = surface.Vertices()[int(surface.Indexes()[first + corner])].st;
        float lowS = std::min({st[0][0], st[1][0], st[2][0]}), highS = std::max({st[0][0], st[1][0], st[2][0]});
        float lowT = std::min({st[0][1], st[1][1], st[2][1]}), highT = std::max({st[0][1], st[1][1], st[2][1]});
        // The comparisons are strict, so a shared edge counts as touching: the area that is the
        // single point 0.5, 0.5 still gets the sliver. Comparisons with NaN are false, so the
        // triangle with the NaN corner is judged by t alone.
        if (highS < area[0] || lowS > area[2] || highT < area[1] || lowT > area[3]) continue;
        firsts.push_back(first);
    }
    return firsts;
}

TEST(TriangleGridTest, AnAreaGetsExactlyTheTrianglesTheWholeWalkWouldDrawInModelOrder) {
    veSurface surface = ScatteredTriangles();
    arTriangleGrid grid(surface);
    const float areas[][4] = {
        {0, 0, 1, 1},           {0.25f, 0.25f, 0.3125f, 0.3125f},  {0.5f, 0.5f, 0.5f, 0.5f},
        {-1, -1, -0.5f, -0.5f}, {0.9f, 0.05f, 1.5f, 0.2f},         {0.49f, 0.0f, 0.51f, 1.0f},
        {1.1f, 1.1f, 2, 2},     {0.0625f, 0.75f, 0.125f, 0.8125f},
    };
    // Reused for all areas, so the grid has to replace its contents. No corner has t below -0.2,
    // hence the area ending at -0.5 expects an empty list, and leftovers would show.
    std::vector<int> firsts;
    for (const auto& area : areas) {
        grid.TrianglesTouching(area, firsts);
        EXPECT_EQ(firsts, EveryTriangleTouching(surface, area)) << area[0] << " " << area[1] << " " << area[2];
    }
}

TEST(TriangleGridTest, HoldsTheModelsBoundsAndKnowsWhenTheModelChanged) {
    veSurface surface = ScatteredTriangles();
    arTriangleGrid grid(surface);
    veVec3 mins(1e30f, 1e30f, 1e30f), maxs(-1e30f, -1e30f, -1e30f);
    for (const veTerrainVertex& vertex : surface.Vertices())
        for (int axis = 0; axis < 3; ++axis) {
            // fmin and fmax return the other operand when one is NaN, which keeps the NaN corner
            // out of the expected bounds.
            mins[axis] = std::fmin(mins[axis], vertex.position[axis]);
            maxs[axis] = std::fmax(maxs[axis], vertex.position[axis]);
        }
    EXPECT_EQ(grid.GetMaxs().z, maxs.z);
    EXPECT_EQ(grid.GetMins().y, mins.y);
    EXPECT_TRUE(grid.Describes(surface));

    // Same contents in another object: equal counts and vertices are not enough for a match.
    veSurface other = ScatteredTriangles();
    EXPECT_FALSE(grid.Describes(other));
    const veTerrainVertex more[3] = {Vertex(0, 0), Vertex(1, 0), Vertex(0, 1)};
    const uint32_t moreIndexes[3] = {0, 1, 2};
    surface.Append(more, 3, moreIndexes, 3);
    EXPECT_FALSE(grid.Describes(surface));
}

}  // namespace
