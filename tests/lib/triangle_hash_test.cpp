// veTriangleHash: point and segment lookups against scans of every triangle,
// on a generated hilly terrain and on small hand-made surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lib/ve_triangle_hash.h"
#include "support/heightfield_mesh.h"

namespace {

veTriangleHash HashOf(const twHeightfieldMesh& mesh, int cellsPerSide = 128) {
    return veTriangleHash(mesh.Positions(), mesh.Stride(), mesh.NumVertices(), mesh.indexes.data(), mesh.NumIndexes(),
                          cellsPerSide);
}

// Copies the hits into a std::vector in the order the hash returns them, which ExpectSameHits goes
// on to compare.
std::vector<veTriangleHit> IndexedUnder(const veTriangleHash& hash, float x, float y) {
    veList<veTriangleHit> hits;
    hash.TrianglesUnder(x, y, hits);
    return {hits.begin(), hits.end()};
}

// Tries every triangle in ascending order with the hash's own PointInTriangle. Comparing with it
// therefore tests which triangles the grid offers and in what order, not the point rule itself;
// ExpectBetweenClearCases checks that.
std::vector<veTriangleHit> ScannedUnder(const veTriangleHash& hash, float x, float y) {
    std::vector<veTriangleHit> hits;
    veTriangleHit hit;
    for (int t = 0; t < hash.NumTriangles(); t++)
        if (hash.PointInTriangle(t, x, y, hit)) hits.push_back(hit);
    return hits;
}

// The strict comparison keeps the first of several hits at the same fraction, so ties go to the
// lowest triangle number and Trace has to settle them the same way. A negative triangle number
// means nothing has been hit yet.
bool ScannedTrace(const veTriangleHash& hash, const veVec3& start, const veVec3& end, veTriangleHit& best) {
    best = {};
    veTriangleHit hit;
    for (int t = 0; t < hash.NumTriangles(); t++)
        if (hash.SegmentHitsTriangle(t, start, end, hit) && (best.triangle < 0 || hit.fraction < best.fraction))
            best = hit;
    return best.triangle >= 0;
}

// Equality is exact, without a tolerance: the grid may choose which triangles are tested but must
// not change the arithmetic of a hit.
void ExpectSameHit(const veTriangleHit& a, const veTriangleHit& b) {
    EXPECT_EQ(a.triangle, b.triangle);
    EXPECT_EQ(a.weights, b.weights);
    EXPECT_EQ(a.fraction, b.fraction);
}

void ExpectSameHits(const std::vector<veTriangleHit>& a, const std::vector<veTriangleHit>& b) {
    // A fatal failure returns from this helper, so the loop below cannot index past the shorter
    // list. It does not end the calling test.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) ExpectSameHit(a[i], b[i]);
}

// Three successive indexes form a triangle, so corner k of triangle t is index 3 * t + k. The mesh
// is read directly, without going through the hash.
veVec3 Corner(const twHeightfieldMesh& mesh, int triangle, int k) {
    const float* p = mesh.vertices[mesh.indexes[size_t(3 * triangle + k)]].position;
    return {p[0], p[1], p[2]};
}

// An independent check of the point rule in double precision: triangles that
// clearly contain the point must be found, and nothing clearly outside.
void ExpectBetweenClearCases(const twHeightfieldMesh& mesh, float x, float y, const std::vector<veTriangleHit>& hits) {
    // Points whose smallest weight is within this distance of zero count as lying on an edge, and
    // either answer is accepted for them.
    const double tolerance = 1e-9;
    for (int t = 0; t < mesh.NumTriangles(); t++) {
        veVec3 a = Corner(mesh, t, 0), b = Corner(mesh, t, 1), c = Corner(mesh, t, 2);
        // Twice the signed area of the triangle formed by the point, p and q. Its sign tells on
        // which side of the edge from p to q the point lies.
        auto cross = [&](const veVec3& p, const veVec3& q) {
            return (double(p.x) - x) * (double(q.y) - y) - (double(p.y) - y) * (double(q.x) - x);
        };
        double area = cross(a, b) + cross(b, c) + cross(c, a);
        // Each product divided by the total is the weight of the opposite corner, and the division
        // cancels the sign of the winding. For corners (0, 0), (1, 0), (0, 1) and the point (0.25,
        // 0.25) the weights are 0.5, 0.25 and 0.25, so least is 0.25 and the point is inside. A
        // negative value puts it outside.
        double least = std::min({cross(b, c), cross(c, a), cross(a, b)}) / area;
        bool found = std::any_of(hits.begin(), hits.end(), [&](const veTriangleHit& h) { return h.triangle == t; });
        if (std::fabs(least) > tolerance) {
            EXPECT_EQ(found, least > 0) << "triangle " << t << " at " << x << ", " << y;
        }
    }
}

// The weights reproduce the point and lie on the surface.
void ExpectWeightsReproduce(const veTriangleHash& hash, float x, float y, const veTriangleHit& hit) {
    veVec3 at = hash.HitPosition(hit);
    EXPECT_NEAR(at.x, x, 2e-3);
    EXPECT_NEAR(at.y, y, 2e-3);
    EXPECT_NEAR(hit.weights.x + hit.weights.y + hit.weights.z, 1.0f, 1e-5);
    for (int k = 0; k < 3; k++) {
        // The range has no tolerance, so a point on an edge must not come back with a weight
        // slightly below zero.
        EXPECT_GE(hit.weights[k], 0.0f);
        EXPECT_LE(hit.weights[k], 1.0f);
    }
}

class TerrainLookup : public ::testing::Test {
protected:
    // The terrain is built once for the whole suite and shared by its tests, so no test may change
    // it.
    static void SetUpTestSuite() { mesh = new twHeightfieldMesh(twMakeHeightfield(200)); }
    static void TearDownTestSuite() { delete mesh; }

    // Points exactly on vertices, on edge midpoints and somewhere along edges,
    // from every part of the grid, jittered and regular.
    static std::vector<veVec3> PointsOnEdges(int count) {
        // The fixed seed gives the same points on each run, so a reported gap can be found again.
        std::mt19937 random(11);
        std::uniform_int_distribution<int> triangleOf(0, mesh->NumTriangles() - 1);
        std::uniform_real_distribution<float> along(0, 1);
        std::vector<veVec3> points;
        for (int i = 0; i < count; i++) {
            int t = triangleOf(random), k = i % 3;
            // The modulo closes the triangle: edge 2 runs from corner 2 back to corner 0. Since k
            // follows i, the three edges take turns.
            veVec3 a = Corner(*mesh, t, k), b = Corner(*mesh, t, (k + 1) % 3);
            points.push_back(a);
            // Rounding to float can put this point slightly beside the true edge. That is the hard
            // case, because both neighbours might then reject it.
            points.push_back(a + (b - a) * 0.5f);
            points.push_back(a + (b - a) * along(random));
        }
        return points;
    }

    static twHeightfieldMesh* mesh;
};
// A static data member that is not inline needs this one definition outside the class;
// SetUpTestSuite fills it in.
twHeightfieldMesh* TerrainLookup::mesh = nullptr;

TEST_F(TerrainLookup, RandomPointsFindTheScannedTrianglesWithWeightsThatReproduceThePoint) {
    veTriangleHash hash = HashOf(*mesh);
    std::mt19937 random(5);
    // Widens the range by 5% of the terrain's size on each side, so that some points miss.
    float reach = (mesh->high - mesh->low) * 0.05f;
    std::uniform_real_distribution<float> coordinate(mesh->low - reach, mesh->high + reach);
    int inside = 0;
    for (int i = 0; i < 2000; i++) {
        float x = coordinate(random), y = coordinate(random);
        std::vector<veTriangleHit> hits = IndexedUnder(hash, x, y);
        ExpectSameHits(hits, ScannedUnder(hash, x, y));
        // The double-precision check runs for the first 300 points; the comparison with the scan
        // runs for all 2000.
        if (i < 300) ExpectBetweenClearCases(*mesh, x, y, hits);
        for (const veTriangleHit& hit : hits) ExpectWeightsReproduce(hash, x, y, hit);
        // The borders are inclusive, because triangles are closed and contain their own edges.
        bool onTerrain = x >= mesh->low && x <= mesh->high && y >= mesh->low && y <= mesh->high;
        EXPECT_EQ(!hits.empty(), onTerrain) << x << ", " << y;
        inside += onTerrain;
    }
    // About 1 / 1.1² of the points, some 1650 of 2000, should fall on the terrain. The bound makes
    // sure the loop did not mostly compare empty lists.
    EXPECT_GT(inside, 1400);
}

TEST_F(TerrainLookup, PointsOnEdgesAndVerticesAlwaysFindATriangle) {
    veTriangleHash hash = HashOf(*mesh);
    for (const veVec3& p : PointsOnEdges(600)) {
        std::vector<veTriangleHit> hits = IndexedUnder(hash, p.x, p.y);
        // A point on a shared edge belongs to both triangles, so at least one must accept it
        // however the arithmetic rounds.
        EXPECT_FALSE(hits.empty()) << "gap at " << p.x << ", " << p.y;
        ExpectSameHits(hits, ScannedUnder(hash, p.x, p.y));
        for (const veTriangleHit& hit : hits) {
            ExpectWeightsReproduce(hash, p.x, p.y, hit);
            // The point was interpolated along the edge itself, so the surface height found there
            // has to agree with it.
            EXPECT_NEAR(hash.HitPosition(hit).z, p.z, 0.05f);
        }
    }
}

TEST_F(TerrainLookup, VerticalTracesHitWhatThePointLookupFinds) {
    veTriangleHash hash = HashOf(*mesh);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(mesh->low, mesh->high);
    // Each step of PointsOnEdges gives three points, so these are 600, and the loop below adds 400
    // random ones.
    std::vector<veVec3> points = PointsOnEdges(200);
    for (int i = 0; i < 400; i++) points.push_back({coordinate(random), coordinate(random), 0});
    for (const veVec3& p : points) {
        veTriangleHit hit, scanned;
        ASSERT_TRUE(hash.Trace({p.x, p.y, 2000}, {p.x, p.y, -2000}, hit)) << "gap at " << p.x << ", " << p.y;
        ASSERT_TRUE(ScannedTrace(hash, {p.x, p.y, 2000}, {p.x, p.y, -2000}, scanned));
        ExpectSameHit(hit, scanned);
        // Seen from above, a vertical trace is a point. The triangle it hits must be among those
        // under that point, and with identical weights, so the segment and point rules may not
        // round differently.
        std::vector<veTriangleHit> under = IndexedUnder(hash, p.x, p.y);
        auto same = std::find_if(under.begin(), under.end(),
                                 [&](const veTriangleHit& h) { return h.triangle == hit.triangle; });
        ASSERT_NE(same, under.end());
        EXPECT_EQ(same->weights, hit.weights);
        // The trace falls from 2000 to -2000, so its height at a fraction f is 2000 - 4000 * f; a
        // fraction of 0.5 means height 0.
        EXPECT_NEAR(2000 - 4000 * hit.fraction, hash.HitPosition(hit).z, 0.05f);
    }
}

TEST_F(TerrainLookup, SlantedAndLongTracesFindTheNearestScannedHit) {
    veTriangleHash hash = HashOf(*mesh);
    std::mt19937 random(9);
    float size = mesh->high - mesh->low;
    std::uniform_real_distribution<float> coordinate(mesh->low - 0.1f * size, mesh->high + 0.1f * size);
    std::uniform_real_distribution<float> unit(-1, 1);
    // A named way of making segments. The makers capture the generator and distributions by
    // reference and draw from one sequence, so adding or moving a kind changes the segments of
    // those after it.
    struct Kind {
        const char* name;
        std::function<std::pair<veVec3, veVec3>()> make;
    };
    std::vector<Kind> kinds = {
        {"dropped at an angle",
         [&] {
             veVec3 start(coordinate(random), coordinate(random), 1500);
             return std::make_pair(start, start + veVec3(unit(random) * 800, unit(random) * 800, -3000));
         }},
        {"across the map through the hills",
         [&] {
             veVec3 start(coordinate(random), coordinate(random), unit(random) * 300);
             return std::make_pair(start, veVec3(coordinate(random), coordinate(random), unit(random) * 300));
         }},
        {"upwards from below",
         [&] {
             veVec3 start(coordinate(random), coordinate(random), -1000);
             return std::make_pair(start, start + veVec3(unit(random) * 200, unit(random) * 200, 2500));
         }},
        {"above the hills",
         [&] {
             // Both ends lie between heights 450 and 500, so the whole segment does too. This kind
             // covers traces that cross much of the grid and find nothing.
             veVec3 start(coordinate(random), coordinate(random), 450);
             return std::make_pair(start, veVec3(coordinate(random), coordinate(random), 500));
         }},
    };
    for (const Kind& kind : kinds) {
        int hits = 0;
        for (int i = 0; i < 250; i++) {
            auto [start, end] = kind.make();
            veTriangleHit hit, scanned;
            bool found = hash.Trace(start, end, hit);
            // Compares hits and misses alike, so a trace that finds something where the scan does
            // not fails as well.
            ASSERT_EQ(found, ScannedTrace(hash, start, end, scanned)) << kind.name;
            if (!found) continue;
            hits++;
            ExpectSameHit(hit, scanned);
            // The same place reached in two ways: along the segment by fraction, and on the
            // triangle by weights. They agree only if both values describe one hit.
            veVec3 along = start + (end - start) * hit.fraction;
            veVec3 onSurface = hash.HitPosition(hit);
            EXPECT_NEAR((along - onSurface).Length(), 0, 0.05f) << kind.name;
        }
        if (std::string(kind.name) == "above the hills") {
            EXPECT_EQ(hits, 0);
        } else {
            // Demands real hits from each of the other kinds, as agreement on misses alone would
            // prove little.
            EXPECT_GT(hits, 60) << kind.name;
        }
    }
}

// The grid size changes the speed, never the answers.
TEST(TriangleHashGrid, AnyCellCountGivesTheScannedAnswers) {
    twHeightfieldMesh mesh = twMakeHeightfield(24, 10, 0.15f, 4);
    std::mt19937 random(2);
    std::uniform_real_distribution<float> coordinate(mesh.low - 5, mesh.high + 5);
    std::uniform_real_distribution<float> height(-400, 400);
    // A request for 0 cells is raised to 1, where one cell covers the whole surface. At 1000 per
    // side the mesh of this test has far more cells than triangles, so most triangles span several
    // cells.
    for (int cells : {0, 1, 3, 50, 1000}) {
        veTriangleHash hash = HashOf(mesh, cells);
        EXPECT_EQ(hash.CellsPerSide(), std::max(cells, 1));
        for (int i = 0; i < 300; i++) {
            float x = coordinate(random), y = coordinate(random);
            ExpectSameHits(IndexedUnder(hash, x, y), ScannedUnder(hash, x, y));
            veVec3 start(x, y, height(random)), end(coordinate(random), coordinate(random), height(random));
            veTriangleHit hit, scanned;
            ASSERT_EQ(hash.Trace(start, end, hit), ScannedTrace(hash, start, end, scanned)) << cells;
            // A miss leaves triangle negative, so weights and fractions are compared only after a
            // hit.
            if (hit.triangle >= 0) ExpectSameHit(hit, scanned);
        }
    }
}

// Triangles that each cover the whole surface would list every one in every
// cell; the grid gets coarser instead, and the answers stay the scanned ones.
TEST(TriangleHashGrid, TrianglesSpanningTheSurfaceMakeTheGridCoarser) {
    const int count = 6000;  // at 128 cells per side, 6000 × 16384 pairs: above the limit
    std::vector<veVec3> positions;
    for (int i = 0; i < count; i++) {
        // Heights repeat every 50 triangles, so many triangles coincide exactly. A trace then
        // meets ties at the same fraction, which must go to the lowest number as in ScannedTrace.
        // Even and odd triangles cover the two halves of the square on either side of one
        // diagonal.
        float z = float(i % 50);
        if (i % 2 == 0)
            positions.insert(positions.end(), {{0, 0, z}, {1000, 0, z}, {0, 1000, z}});
        else
            positions.insert(positions.end(), {{1000, 1000, z}, {0, 1000, z}, {1000, 0, z}});
    }
    std::vector<uint32_t> indexes(positions.size());
    for (size_t i = 0; i < indexes.size(); i++) indexes[i] = uint32_t(i);
    veTriangleHash hash(&positions[0].x, int(sizeof(veVec3)), int(positions.size()), indexes.data(),
                        int(indexes.size()));
    EXPECT_EQ(hash.NumTriangles(), count);
    // Halving the cells per side quarters the pairs: 6000 × 16384 is about 98 million and 6000 ×
    // 4096 about 25 million. One halving is enough, and it must not go on to 32.
    EXPECT_EQ(hash.CellsPerSide(), 64);  // 6000 × 4096 pairs fit
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-10, 1010);
    for (int i = 0; i < 20; i++) {
        float x = coordinate(random), y = coordinate(random);
        ExpectSameHits(IndexedUnder(hash, x, y), ScannedUnder(hash, x, y));
        // The layers lie between 0 and 49, so a segment from 60 to -10 passes all their heights
        // and has to pick the first one it meets.
        veVec3 start(x, y, 60), end(coordinate(random), coordinate(random), -10);
        veTriangleHit hit, scanned;
        ASSERT_EQ(hash.Trace(start, end, hit), ScannedTrace(hash, start, end, scanned));
        if (hit.triangle >= 0) ExpectSameHit(hit, scanned);
    }
}

// Hand-made surfaces: packed positions (12-byte stride).
struct SmallSurface {
    std::vector<veVec3> positions;
    std::vector<uint32_t> indexes;
    // Passes the positions as plain floats starting at the first x, which relies on veVec3 being
    // three floats with nothing between them. There must be at least one position, since element 0
    // is read.
    veTriangleHash Build() const {
        return veTriangleHash(&positions[0].x, int(sizeof(veVec3)), int(positions.size()), indexes.data(),
                              int(indexes.size()));
    }
};

// The unit square at z = 0 as triangles 0 (0, 1, 2) and 1 (0, 2, 3), sharing
// the diagonal from (0, 0) to (1, 1); the second wound the other way round.
SmallSurface UnitSquare() { return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 3, 2}}; }

// Keeps the order of the hits, so the expected lists also check that triangles come in ascending
// order.
std::vector<int> TrianglesAt(const veTriangleHash& hash, float x, float y) {
    std::vector<int> found;
    for (const veTriangleHit& hit : IndexedUnder(hash, x, y)) found.push_back(hit.triangle);
    return found;
}

TEST(TriangleHashEdges, ClosedTrianglesShareTheirEdgesAndVertices) {
    // The surface is a temporary that is gone after this statement, so the hash may not go on
    // referring to its arrays.
    veTriangleHash hash = UnitSquare().Build();
    struct Case {
        float x, y;
        std::vector<int> triangles;
    };
    // The edges are closed on both sides: a point on the diagonal belongs to both triangles, one
    // on an outer edge to a single triangle. NAN fails every ordered comparison and has no defined
    // conversion to an integer, so it has to be turned away before a cell is worked out.
    std::vector<Case> cases = {
        {0.75f, 0.25f, {0}},   // inside the first
        {0.25f, 0.75f, {1}},   // inside the second (other winding)
        {0.5f, 0.5f, {0, 1}},  // on the shared diagonal
        {0, 0, {0, 1}},        // on a shared corner
        {1, 0, {0}},           // a corner of one only
        {0.5f, 0, {0}},        // on an outer edge
        {0, 0.5f, {1}},        // on the other's outer edge
        {1, 1, {0, 1}},        // the far shared corner
        {1.0001f, 0.5f, {}},   // just outside
        {-0.5f, -0.5f, {}},    // off the surface
        {NAN, 0.5f, {}},       // not a number
    };
    for (const Case& c : cases) EXPECT_EQ(TrianglesAt(hash, c.x, c.y), c.triangles) << c.x << ", " << c.y;

    veList<veTriangleHit> hits;
    hash.TrianglesUnder(0, 0, hits);
    ASSERT_EQ(hits.Num(), 2);
    // Both triangles list vertex 0 first, so at that corner the full weight stands in first place
    // for both, whatever their winding.
    EXPECT_EQ(hits[0].weights, veVec3(1, 0, 0));  // the corner's own weight
    EXPECT_EQ(hits[1].weights, veVec3(1, 0, 0));
    // The same list is passed again and must be refilled, not added to; otherwise hits[0] would
    // still hold the corner's weights.
    hash.TrianglesUnder(0.5f, 0.5f, hits);
    // Triangle 0 has its corners 0 and 2 at the ends of the diagonal, so the middle takes half of
    // each and nothing of corner 1.
    EXPECT_EQ(hits[0].weights, veVec3(0.5f, 0, 0.5f));
}

TEST(TriangleHashEdges, ATraceThroughASharedEdgeGoesToTheLowerTriangle) {
    for (bool swapped : {false, true}) {
        SmallSurface square = UnitSquare();
        // Moving the first three indexes to the end exchanges the two triangles. The answer stays
        // 0 both times, so the tie is settled by number and not by shape or winding.
        if (swapped) std::rotate(square.indexes.begin(), square.indexes.begin() + 3, square.indexes.end());
        veTriangleHash hash = square.Build();
        veTriangleHit hit;
        ASSERT_TRUE(hash.Trace({0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, hit));
        EXPECT_EQ(hit.triangle, 0);
        EXPECT_EQ(hit.fraction, 0.5f);
    }
}

TEST(TriangleHashEdges, TraceEnds) {
    veTriangleHash hash = UnitSquare().Build();
    struct Case {
        const char* what;
        veVec3 start, end;
        bool hits;
        float fraction;
    };
    // Both ends of a segment count, giving fractions 0 and 1. From -1 up to 3 the surface is
    // crossed after 1 of 4 units, at 0.25. The far start meets it halfway, at (0.5, 0.25, 0). A
    // segment in the plane has no single crossing and one without length has no direction, so
    // neither hits.
    std::vector<Case> cases = {
        {"ends on the surface", {0.3f, 0.6f, 2}, {0.3f, 0.6f, 0}, true, 1},
        {"starts on the surface", {0.3f, 0.6f, 0}, {0.3f, 0.6f, -2}, true, 0},
        {"stops short", {0.3f, 0.6f, 2}, {0.3f, 0.6f, 0.5f}, false, 0},
        {"from below", {0.3f, 0.6f, -1}, {0.3f, 0.6f, 3}, true, 0.25f},
        {"starts far outside the bounds", {-99, -99, 50}, {100, 99.5f, -50}, true, 0.5f},
        {"passes beside", {2, 0.5f, 1}, {2, 0.5f, -1}, false, 0},
        {"lies in the surface's plane", {-1, 0.5f, 0}, {2, 0.5f, 0}, false, 0},
        {"has no length", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, false, 0},
        {"is not a number", {NAN, 0.5f, 1}, {0.5f, 0.5f, -1}, false, 0},
    };
    for (const Case& c : cases) {
        veTriangleHit hit;
        ASSERT_EQ(hash.Trace(c.start, c.end, hit), c.hits) << c.what;
        // In the rows that miss, the fraction is only a filler and is not compared.
        if (c.hits) {
            EXPECT_FLOAT_EQ(hit.fraction, c.fraction) << c.what;
        }
    }
}

TEST(TriangleHashEdges, UnusableTrianglesAreNeverFound) {
    SmallSurface surface = UnitSquare();
    surface.positions.push_back({0.5f, 0.5f, NAN});  // 4
    surface.positions.push_back({2, 2, 0});          // 5
    // Unusable triangles keep their numbers, so the good one is found as 4 and not renumbered to
    // 0. The 16 indexes make five triangles, and the one left over is dropped. With six positions,
    // the indexes 9 and 7 lie past the end.
    surface.indexes = {
        0, 0, 2,  // 0: repeated corner
        0, 5, 2,  // 1: corners on one line
        0, 1, 9,  // 2: index past the vertices
        0, 1, 4,  // 3: a corner that is not a number
        0, 1, 2,  // 4: the one good triangle
        7,        // an incomplete triangle
    };
    veTriangleHash hash = surface.Build();
    EXPECT_EQ(hash.NumTriangles(), 5);
    EXPECT_EQ(TrianglesAt(hash, 0.6f, 0.4f), std::vector<int>{4});
    EXPECT_EQ(TrianglesAt(hash, 1, 1), std::vector<int>{4});
    veTriangleHit hit;
    // Asking for an unusable triangle directly must fail as well, without reading the vertex that
    // index 9 would name.
    for (int t = 0; t < 4; t++) EXPECT_FALSE(hash.PointInTriangle(t, 0.6f, 0.4f, hit)) << t;
    ASSERT_TRUE(hash.Trace({0.6f, 0.4f, 1}, {0.6f, 0.4f, -1}, hit));
    EXPECT_EQ(hit.triangle, 4);
    // Crosses height 0 halfway, at (0.6, 0.4), so a slanted trace is held to the same rule as the
    // vertical one.
    ASSERT_TRUE(hash.Trace({0.2f, 0.4f, 1}, {1, 0.4f, -1}, hit));  // slanted
    EXPECT_EQ(hit.triangle, 4);
}

TEST(TriangleHashEdges, AVerticalWallIsHitOnlyFromTheSide) {
    // A flat top at z = 1 for x <= 1, a wall down to z = 0 at x = 1, a flat bottom beyond.
    SmallSurface cliff = {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}},
                          {0, 1, 2, 0, 2, 3, 1, 4, 7, 1, 7, 2, 4, 5, 6, 4, 6, 7}};
    // By index order, triangles 0 and 1 are the top, 2 and 3 the wall, 4 and 5 the bottom. Seen
    // from above the wall has no area, so a point lookup cannot give weights for it.
    veTriangleHash hash = cliff.Build();
    EXPECT_EQ(TrianglesAt(hash, 1, 0.5f), (std::vector<int>{0, 5}));  // top and bottom meet; the wall is not
    veTriangleHit hit;
    ASSERT_TRUE(hash.Trace({3, 0.4f, 0.5f}, {0, 0.4f, 0.5f}, hit));
    // Either half of the wall is accepted. Going from x = 3 to x = 0, the wall at x = 1 is reached
    // after 2 of 3 units.
    EXPECT_TRUE(hit.triangle == 2 || hit.triangle == 3);
    EXPECT_FLOAT_EQ(hit.fraction, 2.0f / 3.0f);
    EXPECT_NEAR(hash.HitPosition(hit).z, 0.5f, 1e-6);
    // Falling from 2 to -1 the trace meets the top after 1 of 3 units and the bottom after 2, so
    // the nearer top wins. The wall is parallel to the trace and gives no hit.
    ASSERT_TRUE(hash.Trace({1, 0.5f, 2}, {1, 0.5f, -1}, hit));  // straight down the wall's line: the top
    EXPECT_EQ(hit.triangle, 0);
    EXPECT_FLOAT_EQ(hit.fraction, 1.0f / 3.0f);
}

TEST(TriangleHashEdges, AnEmptySurfaceFindsNothing) {
    std::vector<veVec3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<uint32_t> indexes = {0, 1, 2};
    // Each entry lacks something different, and all must end up as the same empty hash. They are
    // also moved or copied as the vector grows, so an empty hash has to survive that too.
    std::vector<veTriangleHash> empties;
    empties.emplace_back();
    empties.emplace_back(nullptr, 12, 0, nullptr, 0);
    empties.emplace_back(&positions[0].x, 12, 3, indexes.data(), 0);  // no indexes
    empties.emplace_back(&positions[0].x, 12, 0, indexes.data(), 3);  // no vertices
    empties.emplace_back(&positions[0].x, 0, 3, indexes.data(), 3);   // no stride
    for (const veTriangleHash& hash : empties) {
        veList<veTriangleHit> hits;
        veTriangleHit hit;
        EXPECT_EQ(hash.TrianglesUnder(0.2f, 0.2f, hits), 0);
        EXPECT_FALSE(hash.Trace({0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, hit));
        // Triangle 0 does not exist here, so the number has to be checked before anything is read.
        EXPECT_FALSE(hash.PointInTriangle(0, 0.2f, 0.2f, hit));
    }
}

}  // namespace
