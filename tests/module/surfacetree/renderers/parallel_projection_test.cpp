// arParallelProjection: the projected texture coordinates of the image
// renderer's parallel UV types.
#include <gtest/gtest.h>

#include <cmath>

#include "surfacetree/renderers/ar_parallel_projection.h"

using namespace arSurfaceTree;

namespace {

// Bounds of 400 by 200 by 50, off centre and different on each axis, so that a mixed-up axis or a
// forgotten offset shows in the result.
const veVec3 mins(-100, -50, 10), maxs(300, 150, 60);

// Builds a projection over the shared bounds and projects one point; the scale defaults to 1, so
// results are plain fractions of the bounds.
veVec2 Project(arParallelProjection::Kind kind, float angle, float x, float y, float z, veVec2 scale = veVec2(1, 1)) {
    const float position[3] = {x, y, z};
    return arParallelProjection(kind, angle, scale, mins, maxs).Coordinates(position);
}

TEST(ParallelProjectionTest, TopDownSpansTheBoundsWithNorthUp) {
    struct Case {
        float x, y;
        veVec2 expected;
    };
    // u = (x + 100) / 400 and v = (150 - y) / 200, so v grows southwards. For (0, 100) that gives
    // 100 / 400 = 0.25 and 50 / 200 = 0.25.
    const Case cases[] = {{-100, 150, {0, 0}}, {300, -50, {1, 1}}, {100, 50, {0.5f, 0.5f}}, {0, 100, {0.25f, 0.25f}}};
    for (const Case& c : cases) {
        veVec2 st = Project(arParallelProjection::TOP_DOWN, 0, c.x, c.y, 20);
        EXPECT_FLOAT_EQ(st.x, c.expected.x) << c.x << " " << c.y;
        EXPECT_FLOAT_EQ(st.y, c.expected.y) << c.x << " " << c.y;
    }
    // The scale multiplies the coordinate, so the centre's 0.5 becomes 0.5 * 4 = 2 and 0.5 * 2 =
    // 1.
    veVec2 scaled = Project(arParallelProjection::TOP_DOWN, 0, 100, 50, 20, veVec2(4, 2));
    EXPECT_FLOAT_EQ(scaled.x, 2);
    EXPECT_FLOAT_EQ(scaled.y, 1);
}

TEST(ParallelProjectionTest, AnglesAreReducedByWholeTurns) {
    EXPECT_FLOAT_EQ(arParallelProjection::ReduceAngle(370), 10);
    EXPECT_FLOAT_EQ(arParallelProjection::ReduceAngle(-90), 270);
    // A full turn becomes 0, not 360: the reduced range includes 0 and excludes 360.
    EXPECT_FLOAT_EQ(arParallelProjection::ReduceAngle(360), 0);
    EXPECT_FLOAT_EQ(arParallelProjection::ReduceAngle(359.5f), 359.5f);
    // Angles a whole turn apart must also project alike, not just reduce alike; x varies because
    // at these angles it contributes to u.
    for (float x : {-100.0f, 0.0f, 250.0f}) {
        veVec2 ten = Project(arParallelProjection::SIDE, 10, x, 20, 30);
        veVec2 turned = Project(arParallelProjection::SIDE, 370, x, 20, 30);
        EXPECT_NEAR(turned.x, ten.x, 1e-5f);
        EXPECT_NEAR(Project(arParallelProjection::SIDE, -90, x, 20, 30).x,
                    Project(arParallelProjection::SIDE, 270, x, 20, 30).x, 1e-5f);
    }
}

TEST(ParallelProjectionTest, SideRunsAlongThePlaneWithTheTopHighest) {
    // Looking along +x, the plane x = 0 crosses the rectangle from y = -50
    // (the viewer's right, u = 1) to y = 150 (left, u = 0).
    veVec2 right = Project(arParallelProjection::SIDE, 0, 200, -50, 60);
    // With u = (150 - y) / 200 and v = (60 - z) / 50, the point y = 50, z = 35 gives 0.5 for both.
    // The three points have unrelated x values, since depth along the view must not matter.
    veVec2 middle = Project(arParallelProjection::SIDE, 0, -80, 50, 35);
    veVec2 left = Project(arParallelProjection::SIDE, 0, 0, 150, 10);
    EXPECT_NEAR(right.x, 1, 1e-6f);
    EXPECT_NEAR(middle.x, 0.5f, 1e-6f);
    EXPECT_NEAR(left.x, 0, 1e-6f);
    EXPECT_FLOAT_EQ(right.y, 0);
    EXPECT_FLOAT_EQ(middle.y, 0.5f);
    EXPECT_FLOAT_EQ(left.y, 1);
    // Looking along -y (90 degrees), the viewer's right is -x.
    EXPECT_NEAR(Project(arParallelProjection::SIDE, 90, -100, 0, 35).x, 1, 1e-6f);
    // At 90 degrees u = (300 - x) / 400, so x = -100 gives 1 and x = 300 gives 0.
    EXPECT_NEAR(Project(arParallelProjection::SIDE, 90, 300, 0, 35).x, 0, 1e-6f);
}

TEST(ParallelProjectionTest, PlaneMissingTheRectangleGivesZero) {
    // The plane passes through the origin, perpendicular to the view. At 30 degrees it is about y
    // = 1.73x, which is already at 866 where the rectangle starts at x = 500, above its top edge
    // of 700.
    const veVec3 away(500, 500, 0), farther(900, 700, 100);
    arParallelProjection projection(arParallelProjection::SIDE, 30, veVec2(1, 1), away, farther);
    EXPECT_FALSE(projection.Crosses());
    const float position[3] = {700, 600, 50};
    // Without a crossing there is no span to measure u along, so it is fixed at 0.
    EXPECT_EQ(projection.Coordinates(position).x, 0);
}

TEST(ParallelProjectionTest, PlaneThroughCornersStaysFinite) {
    // At 315 degrees the plane x = -y passes through two corners of a square
    // centred on the origin; each corner ends two edges.
    const veVec3 low(-100, -100, 0), high(100, 100, 10);
    // The edges meet the plane four times but at only two distinct points. Taking the same corner
    // twice would give a span of zero length and a division by zero.
    arParallelProjection projection(arParallelProjection::SIDE, 315, veVec2(1, 1), low, high);
    EXPECT_TRUE(projection.Crosses());
    for (float x : {-100.0f, -30.0f, 0.0f, 70.0f, 100.0f}) {
        const float position[3] = {x, -x, 5};  // on the plane
        float u = projection.Coordinates(position).x;
        EXPECT_TRUE(std::isfinite(u));
        // Along the diagonal u moves by 0.5 from the centre to a corner, so x = -30 lies 30 / 200
        // = 0.15 away from 0.5. The absolute values leave open which corner is u = 0.
        EXPECT_NEAR(std::fabs(u - 0.5f), std::fabs(x) / 200, 1e-5f);
    }
}

TEST(ParallelProjectionTest, FlatTerrainHasNoHeightToDivideBy) {
    const veVec3 low(0, 0, 5), high(100, 100, 5);
    // The point lies at the one height there is, so an unguarded v would be 0 / 0, which is not a
    // number; the expected value is 1, the bottom of the image.
    const float position[3] = {50, 50, 5};
    veVec2 st = arParallelProjection(arParallelProjection::SIDE, 0, veVec2(1, 1), low, high).Coordinates(position);
    EXPECT_TRUE(std::isfinite(st.y));
    EXPECT_FLOAT_EQ(st.y, 1);
}

}  // namespace
