// veWinding and vePlane: the plane, bounds and centre of polygons, clipping by
// planes through, on and beside them with and without epsilon, degenerate
// polygons, and the fan of triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lib/ve_winding.h"

namespace {

// The unit square at height z, counter-clockwise seen from above, with s = x
// and t = y at its corners.
veWinding UnitSquare(float z = 0) { return {{0, 0, z, 0, 0}, {1, 0, z, 1, 0}, {1, 1, z, 1, 1}, {0, 1, z, 0, 1}}; }

veWinding Triangle() { return {{0, 0, 0, 0, 0}, {2, 0, 0, 1, 0}, {0, 2, 0, 0, 1}}; }

// Area of a convex polygon seen along z.
float AreaFromAbove(const veWinding& winding) {
    float twice = 0;
    for (int i = 0; i < winding.NumPoints(); ++i) {
        const veVec5& a = winding[i];
        const veVec5& b = winding[(i + 1) % winding.NumPoints()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

TEST(WindingPlane, FollowsTheOrderOfThePointsAndPassesThroughThem) {
    vePlane plane;
    ASSERT_TRUE(UnitSquare(5).GetPlane(plane));
    EXPECT_EQ(plane.normal, veVec3(0, 0, 1));
    EXPECT_FLOAT_EQ(plane.dist, 5);

    veWinding clockwise = {{0, 0, 5, 0, 0}, {0, 1, 5, 0, 1}, {1, 1, 5, 1, 1}, {1, 0, 5, 1, 0}};
    ASSERT_TRUE(clockwise.GetPlane(plane));
    EXPECT_EQ(plane.normal, veVec3(0, 0, -1));
    EXPECT_FLOAT_EQ(plane.dist, -5);
    EXPECT_FLOAT_EQ(plane.Flipped().Distance(veVec3(3, 3, 7)), 2);

    // A slanted triangle: every point lies on its plane.
    veWinding slanted = {{0, 0, 0, 0, 0}, {4, 0, 4, 0, 0}, {0, 3, 0, 0, 0}};
    ASSERT_TRUE(slanted.GetPlane(plane));
    EXPECT_NEAR(plane.normal.Length(), 1, 1e-6);
    for (int i = 0; i < slanted.NumPoints(); ++i) EXPECT_NEAR(plane.Distance(slanted[i].ToVec3()), 0, 1e-5) << i;
}

TEST(WindingPlane, DegeneratePolygonsHaveNone) {
    const vePlane untouched(veVec3(1, 2, 3), 4);
    const std::vector<std::pair<std::string, veWinding>> cases = {
        {"empty", veWinding()},
        {"one point", {{1, 1, 1, 0, 0}}},
        {"two points", {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}}},
        {"points on a line", {{0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {3, 3, 3, 0, 0}}},
        {"a repeated point", {{0, 0, 0, 0, 0}, {5, 0, 0, 0, 0}, {5, 0, 0, 1, 1}}},
        {"a sliver far thinner than long", {{0, 0, 0, 0, 0}, {1000, 0, 0, 0, 0}, {500, 0.001f, 0, 0, 0}}},
    };
    for (const auto& [label, winding] : cases) {
        vePlane plane = untouched;
        EXPECT_FALSE(winding.GetPlane(plane)) << label;
        EXPECT_EQ(plane.normal, untouched.normal) << label;
    }
}

TEST(WindingShape, BoundsAndCentre) {
    veWinding winding = {{-2, 1, 3, 0, 0}, {4, -1, 3, 0, 0}, {4, 5, 9, 0, 0}};
    veVec3 mins, maxs;
    winding.GetBounds(mins, maxs);
    EXPECT_EQ(mins, veVec3(-2, -1, 3));
    EXPECT_EQ(maxs, veVec3(4, 5, 9));
    veVec3 center = winding.GetCenter();
    EXPECT_FLOAT_EQ(center.x, 2);
    EXPECT_FLOAT_EQ(center.y, 5.0f / 3);
    EXPECT_FLOAT_EQ(center.z, 5);

    veWinding().GetBounds(mins, maxs);
    EXPECT_GT(mins.x, maxs.x) << "empty bounds";
    EXPECT_EQ(veWinding().GetCenter(), veVec3(0, 0, 0));
}

struct ClipCase {
    const char* label;
    vePlane plane;
    float epsilon;
    bool remains;
    int points;
    float area;  // of the triangle (x 0 to 2, y 0 to 2, area 2) seen from above
};

class WindingClip : public testing::TestWithParam<ClipCase> {};

TEST_P(WindingClip, KeepsThePartInFront) {
    const ClipCase& c = GetParam();
    veWinding winding = Triangle();
    EXPECT_EQ(winding.ClipInPlace(c.plane, c.epsilon), c.remains);
    EXPECT_EQ(winding.NumPoints(), c.points);
    EXPECT_NEAR(AreaFromAbove(winding), c.area, 1e-5);
    for (int i = 0; i < winding.NumPoints(); ++i) {
        // Every point is in front or within epsilon, and s, t still follow x, y.
        EXPECT_GE(c.plane.Distance(winding[i].ToVec3()), -c.epsilon - 1e-5f) << i;
        EXPECT_NEAR(winding[i].s, winding[i].x / 2, 1e-6) << i;
        EXPECT_NEAR(winding[i].t, winding[i].y / 2, 1e-6) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Triangle, WindingClip,
    testing::Values(
        // x >= 1 cuts the corner (1..2, 0..1) off: a triangle of area 0.5.
        ClipCase{"ThroughKeepingACorner", vePlane(veVec3(1, 0, 0), 1), 0, true, 3, 0.5f},
        // x <= 1 keeps a quadrilateral of area 1.5.
        ClipCase{"ThroughKeepingAQuad", vePlane(veVec3(-1, 0, 0), -1), 0, true, 4, 1.5f},
        // Through a corner (the line x = y): two halves of area 1.
        ClipCase{"ThroughACorner", vePlane(veVec3(0.70710677f, -0.70710677f, 0), 0), 0, true, 3, 1},
        ClipCase{"OnIt", vePlane(veVec3(0, 0, 1), 0), 0.1f, true, 3, 2},
        ClipCase{"BesideInFront", vePlane(veVec3(1, 0, 0), -5), 0.1f, true, 3, 2},
        ClipCase{"BesideBehind", vePlane(veVec3(1, 0, 0), 5), 0.1f, false, 0, 0},
        ClipCase{"TouchingFromBehind", vePlane(veVec3(-1, 0, 0), 0), 0.1f, false, 0, 0},
        ClipCase{"TouchingFromInFront", vePlane(veVec3(1, 0, 0), 0), 0.1f, true, 3, 2},
        // A corner 0.05 behind the plane x >= 1.95 ... within epsilon 0.1 the
        // plane only reaches the corner at x = 2: nothing of it is cut.
        ClipCase{"WithinEpsilonKeptWhole", vePlane(veVec3(-1, 0, 0), -1.95f), 0.1f, true, 3, 2},
        // ... but without epsilon the tip beyond x = 1.95 goes.
        ClipCase{"BeyondEpsilonCut", vePlane(veVec3(-1, 0, 0), -1.95f), 0, true, 4, 2 - 0.05f * 0.05f / 2}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.label); });

TEST(WindingClip, CrossingsOnAnAxisPlaneLieExactlyOnIt) {
    veWinding winding = {{0.1f, 0, 0, 0, 0}, {0.7f, 0.3f, 0, 0, 0}, {0.2f, 0.9f, 0, 0, 0}};
    ASSERT_TRUE(winding.ClipInPlace(vePlane(veVec3(-1, 0, 0), -0.3f), 0));
    int onPlane = 0;
    for (int i = 0; i < winding.NumPoints(); ++i) onPlane += winding[i].x == 0.3f;
    EXPECT_EQ(onPlane, 2);
}

TEST(WindingClip, SuccessiveClipsCutASquareToItsQuarter) {
    veWinding winding = UnitSquare();
    EXPECT_TRUE(winding.ClipInPlace(vePlane(veVec3(1, 0, 0), 0.5f), 0.01f));
    EXPECT_TRUE(winding.ClipInPlace(vePlane(veVec3(0, 1, 0), 0.5f), 0.01f));
    EXPECT_NEAR(AreaFromAbove(winding), 0.25f, 1e-6);
    // Clipping what is left by a plane it lies behind leaves nothing, and
    // nothing stays nothing.
    EXPECT_FALSE(winding.ClipInPlace(vePlane(veVec3(-1, 0, 0), 0), 0.01f));
    EXPECT_FALSE(winding.ClipInPlace(vePlane(veVec3(1, 0, 0), -10), 0.01f));
    EXPECT_EQ(winding.NumPoints(), 0);
}

TEST(WindingFan, TrianglesShareTheFirstPoint) {
    veWinding pentagon;
    for (int i = 0; i < 5; ++i)
        pentagon.AddPoint(veVec5(std::cos(i * 1.2566371f), std::sin(i * 1.2566371f), 0, float(i), 0));
    std::vector<std::vector<float>> fan;
    pentagon.ForEachFanTriangle([&](const veVec5& a, const veVec5& b, const veVec5& c) {
        fan.push_back({a.s, b.s, c.s});
    });
    EXPECT_EQ(fan, (std::vector<std::vector<float>>{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}));

    int triangles = 0;
    veWinding segment = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
    segment.ForEachFanTriangle([&](const veVec5&, const veVec5&, const veVec5&) { ++triangles; });
    EXPECT_EQ(triangles, 0);
}

}  // namespace
