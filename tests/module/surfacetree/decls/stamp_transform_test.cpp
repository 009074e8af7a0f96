// The stamp transform: its scale k, the pixel bounds of the stamp's footprint,
// the normal matrix, and the stamps that cannot be placed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "surfacetree/decls/ar_imprint.h"
#include "surfacetree/decls/ar_stamp_transform.h"

using namespace arSurfaceTree;

namespace {

struct twTransformCase {
    const char* label;
    veVec2 origin;
    float angle, scale, stampScale;
    int diffuseWidth;
    float rectangle[4];
    float k;
    arPixelRect bounds;
};

void PrintTo(const twTransformCase& c, std::ostream* os) { *os << c.label; }

class StampTransform : public testing::TestWithParam<twTransformCase> {
protected:
    static arStampTransform Make(const twTransformCase& c) {
        arImprint stamp;
        stamp.origin = c.origin;
        stamp.angle = c.angle;
        stamp.scale = c.scale;
        arStampArea area;
        for (int i = 0; i < 4; ++i) area.rectangle[i] = c.rectangle[i];
        area.size = 512;
        area.stampScale = c.stampScale;
        return arStampTransform(stamp, area, c.diffuseWidth);
    }
};

TEST_P(StampTransform, ScaleAndPixelBounds) {
    const twTransformCase& c = GetParam();
    arStampTransform transform = Make(c);
    EXPECT_FLOAT_EQ(transform.K(), c.k);
    ASSERT_TRUE(transform.IsInvertible());
    arPixelRect bounds = transform.PixelBounds();
    EXPECT_EQ(bounds.x0, c.bounds.x0);
    EXPECT_EQ(bounds.y0, c.bounds.y0);
    EXPECT_EQ(bounds.x1, c.bounds.x1);
    EXPECT_EQ(bounds.y1, c.bounds.y1);

    // The stamp's texture centre lies at its origin.
    float u = (c.origin.x - c.rectangle[0]) / (c.rectangle[2] - c.rectangle[0]);
    float v = (c.origin.y - c.rectangle[1]) / (c.rectangle[3] - c.rectangle[1]);
    for (int row = 0; row < 2; ++row) {
        const veVec4& r = transform.Row(row);
        EXPECT_NEAR(r.x * u + r.y * v + r.w, 0.5f, 1e-5f) << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StampTransform,
    testing::Values(
        // 256 texels on a 512 target: half the area, one texel per pixel.
        twTransformCase{
            "HalfTheAreaOneTexelPerPixel", {0.5f, 0.5f}, 0, 1, 0, 256, {0, 0, 1, 1}, 2, {128, 128, 384, 384}},
        twTransformCase{
            "ANegativeStampScaleLeavesK", {0.5f, 0.5f}, 0, 1, -3, 256, {0, 0, 1, 1}, 2, {128, 128, 384, 384}},
        twTransformCase{"AStampScaleDividesK", {0.5f, 0.5f}, 0, 1, 2, 256, {0, 0, 1, 1}, 1, {0, 0, 512, 512}},
        twTransformCase{
            "AScaleAboveOneEnlarges", {0.5f, 0.5f}, 0, 4, 0, 256, {0, 0, 1, 1}, 0.5f, {-256, -256, 768, 768}},
        twTransformCase{"AZeroScaleLeavesK", {0.5f, 0.5f}, 0, 0, 0, 64, {0, 0, 1, 1}, 8, {224, 224, 288, 288}},
        // A turned square's corners reach out by half its diagonal: 128 sqrt 2.
        twTransformCase{"TurnedByFortyFiveDegrees", {0.5f, 0.5f}, 45, 1, 0, 256, {0, 0, 1, 1}, 2, {74, 74, 437, 437}},
        twTransformCase{"TurnedByNinetyDegrees", {0.25f, 0.5f}, 90, 1, 0, 128, {0, 0, 1, 1}, 4, {64, 192, 192, 320}},
        // The area is the second of a row of four over the map: the stamp at the
        // map's 0.3 lies at 0.2 of the area, 64 texels wide.
        twTransformCase{"AnAreaOfTheMap", {0.3f, 0.1f}, 0, 1, 0, 64, {0.25f, 0, 0.5f, 0.25f}, 8, {70, 172, 134, 236}},
        // Straddling the area's left border: the bounds run below 0.
        twTransformCase{
            "AcrossTheLeftBorder", {0.25f, 0.125f}, 0, 1, 0, 64, {0.25f, 0, 0.5f, 0.25f}, 8, {-32, 224, 32, 288}},
        twTransformCase{
            "OutsideTheArea", {0.9f, 0.9f}, 0, 1, 0, 64, {0.25f, 0, 0.5f, 0.25f}, 8, {1299, 1811, 1363, 1875}}));

TEST(StampTransformBounds, OnlyStampsWhoseBoundsTouchTheTargetDraw) {
    const arPixelRect target{0, 0, 512, 512};
    struct {
        arPixelRect bounds;
        bool touches;
    } cases[] = {
        {{128, 128, 384, 384}, true},     {{-32, 224, 32, 288}, true}, {{-64, 0, -1, 10}, false},
        {{512, 0, 600, 10}, true},        {{513, 0, 600, 10}, false},  {{0, -90, 10, -1}, false},
        {{-100, -100, 1000, 1000}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bounds.Touches(target), c.touches)
            << c.bounds.x0 << " " << c.bounds.y0 << " " << c.bounds.x1 << " " << c.bounds.y1;
}

TEST(StampTransformNormals, TheNormalMatrixTurnsTheStampsFrameIntoTheArea) {
    arImprint stamp;
    stamp.origin = veVec2(0.5f, 0.5f);
    stamp.angle = 90;
    stamp.scale = 3;  // the matrix is a pure turn, whatever k is
    arStampArea area;
    arStampTransform transform(stamp, area, 64);
    veVec2 turn[2];
    transform.NormalMatrix(turn);
    EXPECT_NEAR(turn[0].x, 0, 1e-6f);
    EXPECT_NEAR(turn[0].y, -1, 1e-6f);
    EXPECT_NEAR(turn[1].x, 1, 1e-6f);
    EXPECT_NEAR(turn[1].y, 0, 1e-6f);

    // At 90 degrees the stamp's s grows with the area's y (its t direction).
    // A stamp normal leaning towards +s, (1, 0), must therefore lean towards
    // +t in the area, and its y, which grows against t, becomes -1. The
    // programs apply the matrix to (nx, -ny) and flip y back.
    EXPECT_GT(transform.Row(0).y, 0.0f);
    veVec2 flipped(1, 0);
    veVec2 areaNormal(turn[0] * flipped, -(turn[1] * flipped));
    EXPECT_NEAR(areaNormal.x, 0, 1e-6f);
    EXPECT_NEAR(areaNormal.y, -1, 1e-6f);
}

TEST(StampTransformSingular, StampsWithoutAFootprintCannotBeInverted) {
    const float infinity = std::numeric_limits<float>::infinity();
    struct {
        const char* label;
        float angle, scale;
        int diffuseWidth;
    } cases[] = {
        {"AScaleBeyondFloatRange", 0, infinity, 64},  // k becomes 0
        {"ADiffuseWidthOfZero", 0, 1, 0},             // k is infinite
        {"AnInfiniteAngle", infinity, 1, 64},
    };
    for (const auto& c : cases) {
        arImprint stamp;
        stamp.angle = c.angle;
        stamp.scale = c.scale;
        arStampTransform transform(stamp, arStampArea(), c.diffuseWidth);
        EXPECT_FALSE(transform.IsInvertible()) << c.label;
    }
    // A tiny scale is no singularity: the stamp covers the area with its centre.
    arImprint tiny;
    tiny.scale = 1e30f;
    arStampTransform transform(tiny, arStampArea(), 64);
    ASSERT_TRUE(transform.IsInvertible());
    EXPECT_TRUE(transform.PixelBounds().Touches({0, 0, 512, 512}));
}

}  // namespace
