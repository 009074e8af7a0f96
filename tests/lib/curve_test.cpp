// veCurve_CubicBezier against an independent evaluation: de Casteljau's
// repeated linear interpolation for the value, finite differences of it for
// the derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib/ve_curve.h"
#include "lib/ve_vector.h"

namespace {

// The difference is taken in float, but the product with u and the sum are formed in double before
// each component is rounded back to float.
veVec3 Lerp(const veVec3& a, const veVec3& b, double u) {
    return veVec3(float(a.x + (b.x - a.x) * u), float(a.y + (b.y - a.y) * u), float(a.z + (b.z - a.z) * u));
}

// De Casteljau at u in [0, 1] of the segment's four points.
veVec3 DeCasteljau(std::vector<veVec3> points, double u) {
    // Each level overwrites the points with one interpolant fewer: four points take 3, 2 and then
    // 1 steps. Working upwards in place is correct because points[i + 1] still holds the previous
    // level's value when points[i] is written. For x values 0, 1, 2, 3 and u = 0.5 the levels are
    // 0.5, 1.5, 2.5, then 1, 2, then 1.5. The vector must not be empty, or size() - 1 wraps.
    for (size_t level = points.size() - 1; level > 0; --level)
        for (size_t i = 0; i < level; ++i) points[i] = Lerp(points[i], points[i + 1], u);
    return points[0];
}

void ExpectNear(const veVec3& actual, const veVec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Times and values pair up by index. Neighbouring segments share an end point, so n segments take
// 3n + 1 entries: 4 for one, 7 for two.
struct CurveCase {
    const char* label;
    std::vector<float> times;
    std::vector<veVec3> values;
};

class CurveTest : public testing::TestWithParam<CurveCase> {
protected:
    veCurve_CubicBezier<veVec3> Curve() const {
        veCurve_CubicBezier<veVec3> curve;
        for (size_t i = 0; i < GetParam().values.size(); ++i) curve.AddValue(GetParam().times[i], GetParam().values[i]);
        return curve;
    }
    // The segment holding time x and u within it, by the times alone.
    static size_t Segment(const CurveCase& c, float x, double& u) {
        // Moves on three entries at a time while a further whole segment exists. With times 0 to
        // 6, x = 4.5 gives start 3 and u = (4.5 - 3) / 3 = 0.5, while x = 3 stays in the first
        // segment with u = 1.
        size_t start = 0;
        while (start + 6 < c.values.size() && x > c.times[start + 3]) start += 3;
        // The two inner times play no part: with times 2, 3, 4, 6 the time x = 4 is u = 0.5.
        u = (double(x) - c.times[start]) / (double(c.times[start + 3]) - c.times[start]);
        return start;
    }
};

TEST_P(CurveTest, ValuesFollowDeCasteljau) {
    const CurveCase& c = GetParam();
    veCurve_CubicBezier<veVec3> curve = Curve();
    ASSERT_TRUE(curve.IsValid());
    // Repeated float addition may step past the last time without sampling it, so the segment ends
    // get their own check below.
    for (float x = c.times.front(); x <= c.times.back(); x += (c.times.back() - c.times.front()) / 40) {
        double u;
        size_t start = Segment(c, x, u);
        std::vector<veVec3> points(c.values.begin() + long(start), c.values.begin() + long(start) + 4);
        ExpectNear(curve.GetCurrentValue(x), DeCasteljau(points, u), 2e-3f);
    }
    // The curve passes through the ends of every segment.
    for (size_t i = 0; i < c.values.size(); i += 3) ExpectNear(curve.GetCurrentValue(c.times[i]), c.values[i], 1e-3f);
}

TEST_P(CurveTest, DerivativesAreThoseOfTheValueOverTime) {
    const CurveCase& c = GetParam();
    veCurve_CubicBezier<veVec3> curve = Curve();
    float duration = c.times.back() - c.times.front();
    float h = duration * 0.01f;  // a cubic's central differences err only by h² f''' / 6
    for (int step = 1; step < 10; ++step) {
        // The samples lie at 0.137, 0.237 up to 0.937 of the duration. With h at 0.01 of it, x - h
        // and x + h stay inside the curve and on one side of the joint at 0.5 in TwoSegments;
        // differences taken across a joint would mix two cubics.
        float x = c.times.front() + duration * (float(step) + 0.37f) / 10;
        veVec3 before = curve.GetCurrentValue(x - h), here = curve.GetCurrentValue(x),
               after = curve.GetCurrentValue(x + h);
        // Central difference, (after - before) / 2h.
        veVec3 slope = (after - before) * (0.5f / h);
        veVec3 bend = (after - here * 2 + before) * (1 / (h * h));
        // The tolerance grows with the derivative's length, and the added 1 keeps it from
        // vanishing where the derivative is near zero.
        float scale = curve.GetCurrentFirstDerivative(x).Length() + 1;
        ExpectNear(curve.GetCurrentFirstDerivative(x), slope, 2e-3f * scale);
        // Dividing by h² magnifies the float rounding of the three values, hence a much wider
        // tolerance than for the slope.
        ExpectNear(curve.GetCurrentSecondDerivative(x), bend,
                   0.05f * (curve.GetCurrentSecondDerivative(x).Length() + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveTest,
                         testing::Values(
                             // The times a road segment uses.
                             CurveCase{
                                 "RoadSegment",
                                 {0, 1 / 3.0f, 2 / 3.0f, 1},
                                 {veVec3(0, 0, 0), veVec3(100, 0, 0), veVec3(200, 300, 10), veVec3(300, 300, 20)}},
                             // Times that do not start at 0 or span 1 scale the derivatives.
                             CurveCase{"ShiftedAndStretched",
                                       {2, 3, 4, 6},
                                       {veVec3(-5, 1, 0), veVec3(4, 9, 2), veVec3(9, -3, 1), veVec3(12, 2, -4)}},
                             CurveCase{"TwoSegments",
                                       {0, 1, 2, 3, 4, 5, 6},
                                       {veVec3(0, 0, 0), veVec3(1, 2, 0), veVec3(3, 2, 0), veVec3(4, 0, 0),
                                        veVec3(5, -2, 0), veVec3(7, -2, 1), veVec3(8, 0, 2)}}),
                         [](const testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.label); });

TEST(CurveTest, FewerThanFourValuesAreNoCurve) {
    veCurve_CubicBezier<veVec3> curve;
    // The curve must stay invalid after one, two and three values and turn valid with the fourth,
    // which completes a segment.
    for (int i = 0; i < 3; ++i) {
        curve.AddValue(float(i), veVec3(float(i), 0, 0));
        EXPECT_FALSE(curve.IsValid());
    }
    curve.AddValue(3, veVec3(3, 0, 0));
    EXPECT_TRUE(curve.IsValid());
}

}  // namespace
