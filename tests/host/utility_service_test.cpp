// Resampling with the B-spline filter, and normals and tangents of triangle lists.
#include <gtest/gtest.h>

#include <cmath>

#include "support/test_host.h"

namespace {

// Exercises the host's twUtilityService on inputs whose results can be worked out by hand. The
// resampling tests feed it constant images, a sharp step and requests it must refuse. The vector
// tests build a 3 x 3 terrain with MakeGrid, let DeriveSurfaceVectors write normals and tangents
// into the vertices in place, and compare them through ExpectVector.
class UtilityTest : public testing::Test {
protected:
    twUtilityService& Utility() { return test.Host().utility; }
    twTestHost test;
};

TEST_F(UtilityTest, AConstantImageStaysConstantAtOneAndFourBytes) {
    for (int bytes : {1, 4}) {
        std::vector<uint8_t> source(size_t(7 * 5 * bytes));
        // Each channel gets its own constant, 77, 117, 157 and 197 for four bytes, so mixed-up
        // channels would show, as would filter weights that do not add up to one.
        for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(77 + 40 * (i % size_t(bytes)));
        // One larger size, one smaller and the source's own.
        for (auto [width, height] : {std::pair{16, 11}, std::pair{3, 2}, std::pair{7, 5}}) {
            std::vector<uint8_t> destination(size_t(width * height * bytes));
            ASSERT_TRUE(
                Utility().ResampleImage("bspline", source.data(), 7, 5, destination.data(), width, height, bytes));
            for (size_t i = 0; i < destination.size(); ++i)
                ASSERT_EQ(destination[i], 77 + 40 * (i % size_t(bytes))) << bytes << " bytes, " << width << " wide";
        }
    }
}

TEST_F(UtilityTest, AStepBecomesAMonotoneRamp) {
    const int sourceWidth = 16;
    std::vector<uint8_t> step(sourceWidth * 2);
    for (int x = 0; x < sourceWidth; ++x) step[size_t(x)] = step[size_t(sourceWidth + x)] = x < 8 ? 0 : 255;
    // 64 enlarges the 16 texels and 9 shrinks them.
    for (int width : {64, 9}) {
        std::vector<uint8_t> ramp(size_t(width * 2));
        ASSERT_TRUE(Utility().ResampleImage("bspline", step.data(), sourceWidth, 2, ramp.data(), width, 2, 1));
        EXPECT_LE(ramp.front(), 1);
        EXPECT_GE(ramp[size_t(width - 1)], 254);
        int between = 0;
        for (int x = 1; x < width; ++x) {
            EXPECT_GE(ramp[size_t(x)], ramp[size_t(x - 1)]) << "at " << x << " of " << width;
            // Adds 1 for a texel clearly off both ends of the step.
            between += ramp[size_t(x)] > 5 && ramp[size_t(x)] < 250;
        }
        EXPECT_GE(between, 2) << "the step is smoothed, not kept sharp";
    }
}

TEST_F(UtilityTest, RequestsItCannotServeAreRefused) {
    uint8_t pixels[16] = {};
    // One bad argument per call: an unknown filter, a zero width, five bytes per texel and a null
    // filter name.
    std::string warnings = CaptureStderr([&] {
        EXPECT_FALSE(Utility().ResampleImage("lanczos", pixels, 2, 2, pixels, 2, 2, 1));
        EXPECT_FALSE(Utility().ResampleImage("bspline", pixels, 2, 2, pixels, 0, 2, 1));
        EXPECT_FALSE(Utility().ResampleImage("bspline", pixels, 2, 2, pixels, 1, 1, 5));
        EXPECT_FALSE(Utility().ResampleImage(nullptr, pixels, 2, 2, pixels, 1, 1, 1));
    });
    EXPECT_NE(warnings.find("unknown filter 'lanczos'"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("cannot scale 2 x 2 to 0 x 2 at 1 bytes per texel"), std::string::npos) << warnings;
}

// A 3 x 3 grid over x, y in 0..10 at height z(x, y), with s along x and t against y
// (or mirrored: s against x) as on a flattened terrain.
struct twGrid {
    std::vector<veTerrainVertex> vertices;
    std::vector<uint32_t> indices;
};

// Any callable that takes x and y can serve as the height. Vertices go in row by row, so the one
// at (column, row) has index row * 3 + column, which the triangles below rely on.
template <typename Height>
twGrid MakeGrid(Height height, bool mirrored) {
    twGrid grid;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // Zeroed, so a normal or tangent found later was written by DeriveSurfaceVectors.
            veTerrainVertex vertex{};
            float x = 5.0f * column, y = 5.0f * row;
            vertex.position[0] = x;
            vertex.position[1] = y;
            vertex.position[2] = height(x, y);
            vertex.st[0] = mirrored ? 1.0f - x / 10 : x / 10;
            vertex.st[1] = 1.0f - y / 10;
            grid.vertices.push_back(vertex);
        }
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t column = 0; column < 2; ++column) {
            // Both triangles run counterclockwise seen from above, which goes with normals that
            // point up. The first cell gives 0, 1, 4 and 0, 4, 3.
            uint32_t a = row * 3 + column, b = a + 1, c = a + 4, d = a + 3;
            grid.indices.insert(grid.indices.end(), {a, b, c, a, c, d});
        }
    return grid;
}

// The length of expected decides how much is compared: three values for a normal, four for a
// tangent with its handedness.
void ExpectVector(const float* actual, std::vector<float> expected, const char* what) {
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << "[" << i << "]";
}

// The cross product of normal and tangent is (0, 1, 0) here, the direction in which t = 1 - y / 10
// falls; handedness +1 stands for that case.
TEST_F(UtilityTest, AFlatGridHasTheGridsAxesAndHandednessPlusOne) {
    twGrid grid = MakeGrid([](float, float) { return 3.0f; }, false);
    Utility().DeriveSurfaceVectors(grid.vertices.data(), 9, grid.indices.data(), int(grid.indices.size()));
    for (const veTerrainVertex& vertex : grid.vertices) {
        ExpectVector(vertex.normal, {0, 0, 1}, "normal");
        ExpectVector(vertex.tangent, {1, 0, 0, 1}, "tangent");
    }
}

// s now grows towards -x, so the tangent turns round and its cross product with the normal becomes
// (0, -1, 0). Multiplying by the handedness -1 brings that back to +y, as in the unmirrored grid.
TEST_F(UtilityTest, AMirroredMappingHasHandednessMinusOne) {
    twGrid grid = MakeGrid([](float, float) { return 0.0f; }, true);
    Utility().DeriveSurfaceVectors(grid.vertices.data(), 9, grid.indices.data(), int(grid.indices.size()));
    for (const veTerrainVertex& vertex : grid.vertices) ExpectVector(vertex.tangent, {-1, 0, 0, -1}, "tangent");
}

TEST_F(UtilityTest, ASlopeTiltsNormalAndTangentTogether) {
    twGrid grid = MakeGrid([](float x, float) { return x; }, false);  // rises 45 degrees along x
    Utility().DeriveSurfaceVectors(grid.vertices.data(), 9, grid.indices.data(), int(grid.indices.size()));
    // For z = x the normal runs along (-1, 0, 1) and the tangent along (1, 0, 1). Scaled to length
    // one, their components are h, about 0.707, and the two stay perpendicular.
    float h = std::sqrt(0.5f);
    for (const veTerrainVertex& vertex : grid.vertices) {
        ExpectVector(vertex.normal, {-h, 0, h}, "normal");
        ExpectVector(vertex.tangent, {h, 0, h, 1}, "tangent");
    }
}

TEST_F(UtilityTest, UnusedVerticesAndBadIndicesGetDefaultsNotACrash) {
    twGrid grid = MakeGrid([](float, float) { return 0.0f; }, false);
    grid.vertices.push_back(veTerrainVertex{});           // used by no triangle
    grid.indices.insert(grid.indices.end(), {0, 1, 99});  // beyond the vertices
    std::string warnings = CaptureStderr([&] {
        Utility().DeriveSurfaceVectors(grid.vertices.data(), 10, grid.indices.data(), int(grid.indices.size()));
    });
    // The 24 + 3 indices are nine triangles, and just the one with index 99 is dropped. Vertex 0,
    // which that triangle also names, keeps the normal from its good triangles.
    EXPECT_NE(warnings.find("skipped 1 triangles"), std::string::npos) << warnings;
    ExpectVector(grid.vertices[9].normal, {0, 0, 1}, "normal");
    ExpectVector(grid.vertices[9].tangent, {1, 0, 0, 1}, "tangent");
    ExpectVector(grid.vertices[0].normal, {0, 0, 1}, "normal");
    // An empty list with null pointers must be accepted without reading through them.
    Utility().DeriveSurfaceVectors(nullptr, 0, nullptr, 0);
}

}  // namespace
