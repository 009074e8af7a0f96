// The road programs of base/ on real GL: small known composites and normals
// below, drawn with the attributes and parameters the road hands them, the
// pixels compared with values computed here.
#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>

#include "api/host_decls.h"
#include "gl/ar_gl_table.h"
#include "program_fixture.h"

namespace twPrograms {
namespace {

constexpr float degreesToRadians = 0.0174532924f;

using Vector = std::array<float, 3>;

Vector Cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vector Normalised(const Vector& v) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / length, v[1] / length, v[2] / length};
}
Vector Decoded(const Texel& texel) { return {Unit(texel[0]) * 2 - 1, Unit(texel[1]) * 2 - 1, Unit(texel[2]) * 2 - 1}; }
// below + (layer - below) × alpha, renormalised and encoded with below's alpha.
Texel Mixed(const Vector& layer, const Texel& below, float alpha) {
    Vector under = Decoded(below), mixed;
    for (int i = 0; i < 3; ++i) mixed[size_t(i)] = under[size_t(i)] + (layer[size_t(i)] - under[size_t(i)]) * alpha;
    return EncodedNormal(mixed[0], mixed[1], mixed[2], below[3]);
}

void SetLocal(unsigned target, int index, float x, float y, float z, float w) {
    gl.glProgramLocalParameter4fARB(target, GLuint(index), x, y, z, w);
}

// Normals leaning every way with a distribution that grows across, and normals below.
const Image roadImage = MakeImage(
    [](int x, int y) { return EncodedNormal((x - 3.5f) * 0.25f, (3.5f - y) * 0.2f, 1, uint8_t(20 + 30 * x)); });
const Image belowImage = MakeImage([](int x, int y) { return EncodedNormal(0.3f, -0.2f + 0.05f * y, 1, 200); });

class RoadPrograms : public ProgramTest {};

// --- following ---

struct twFrameCase {
    const char* label;
    Vector tangent;
    float handedness;
    Vector normal;
};

void PrintTo(const twFrameCase& c, std::ostream* os) { *os << c.label; }

class RoadFollowing : public RoadPrograms, public testing::WithParamInterface<twFrameCase> {
protected:
    // The road image's normal in the strip's frame (tangent, bitangent = w N × T,
    // normal), seen in the Broadmap's tangent space: x along s (flattened x),
    // y against t (flattened y runs with t), mixed with the normal below.
    static Image Expected(const twFrameCase& c) {
        Vector tangent = Normalised(c.tangent), bitangent = Cross(c.normal, tangent);
        for (float& component : bitangent) component *= c.handedness;
        return MakeImage([&](int x, int y) {
            const Texel& road = roadImage[size_t(y * side + x)];
            Vector n = Decoded(road);
            Vector flat{n[0] * tangent[0] + n[1] * bitangent[0], n[0] * tangent[1] + n[1] * bitangent[1], n[2]};
            Vector layer = Normalised({flat[0], -flat[1], flat[2]});
            return Mixed(layer, belowImage[size_t(y * side + x)], Unit(road[3]));
        });
    }
};

TEST_P(RoadFollowing, TurnsTheRoadsNormalsIntoTheBroadmapAndMixesThemBelow) {
    const twFrameCase& c = GetParam();
    BindImage(0, roadImage);
    BindImage(1, belowImage);
    StandardSetUp(Program("tilewright/roads/following"));
    // The quad is the area itself: its positions are the area's coordinates.
    SetLocal(GL_VERTEX_PROGRAM_ARB, 0, 0, 0, 0, 0);
    SetLocal(GL_VERTEX_PROGRAM_ARB, 1, 1, 1, 0, 0);
    const float tangent[4] = {c.tangent[0], c.tangent[1], c.tangent[2], c.handedness};
    gl.glVertexAttrib4fvARB(9, tangent);
    gl.glVertexAttrib3fvARB(10, c.normal.data());
    DrawQuad({{0, 0, 0, 1, 1}});
    EXPECT_TRUE(ImagesNear(ReadBack(), Expected(c), 2));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, RoadFollowing,
    testing::Values(twFrameCase{"AlongTheFlattenedX", {1, 0, 0}, 1, {0, 0, 1}},
                    twFrameCase{"TurnedAQuarter", {0, 1, 0}, 1, {0, 0, 1}},
                    twFrameCase{"MirroredAndSlanted", {0.6f, 0.8f, 0}, -1, {0, 0, 1}},
                    // A strip wound the other way: normal and handedness both flip, the frame stays.
                    twFrameCase{"FlippedNormalAndHandedness", {1, 0, 0}, -1, {0, 0, -1}},
                    // Interpolated tangents are a little short; the frame is renormalised.
                    twFrameCase{"ShortTangent", {0.7f, 0, 0}, 1, {0, 0, 1}}),
    [](const testing::TestParamInfo<twFrameCase>& info) { return std::string(info.param.label); });

// --- tiling ---

// A tile of distinct colours, and across the road a distribution in its alpha
// that differs from the tile's own alpha.
const Image tileImage = MakeImage([](int x, int y) {
    return Texel{uint8_t(30 * x + 5), uint8_t(255 - 25 * y), uint8_t(60 + 10 * (x + y)), uint8_t(250 - 30 * x)};
});

// One normal everywhere, for rotations that sample between texel centres.
const Image uniformTileImage =
    MakeImage([](int x, int) { return EncodedNormal(0.6f, 0.3f, 0.75f, uint8_t(40 + 25 * x)); });

struct twTilingCase {
    const char* label;
    const Image* tile;
    bool local;
    float scaleX, scaleY;
    float rotation;
};

void PrintTo(const twTilingCase& c, std::ostream* os) { *os << c.label; }

// The road's coordinates over the quad: s across (along the quad's x) from 0
// to 1, t along (the quad's y) from 0 to 3 repetitions.
constexpr float roadRepetitions = 3;

class RoadTiling : public RoadPrograms, public testing::WithParamInterface<twTilingCase> {
protected:
    static Image Expected(const twTilingCase& c) {
        float angle = c.rotation * degreesToRadians, sine = std::sin(angle), cosine = std::cos(angle);
        return MakeImage([&](int x, int y) {
            auto [s, t] = Turn(Centre(x) * c.scaleX, Centre(y) * c.scaleY, c.rotation);
            const Texel& tile = Sample(*c.tile, s, t);
            float alpha = Unit(Sample(*c.tile, Centre(x), Centre(y) * roadRepetitions)[3]);
            if (!c.local) return Texel{tile[0], tile[1], tile[2], Byte(alpha)};
            Vector n = Decoded(tile);
            Vector turned{cosine * n[0] - sine * n[1], sine * n[0] + cosine * n[1], n[2]};
            return Mixed(turned, belowImage[size_t(y * side + x)], alpha);
        });
    }
};

TEST_P(RoadTiling, TilesTheImageOverTheBroadmapUnderTheDistributionAlongTheRoad) {
    const twTilingCase& c = GetParam();
    BindImage(0, *c.tile);
    BindImage(1, belowImage);
    StandardSetUp(Program("tilewright/roads/tiling"));
    float angle = c.rotation * degreesToRadians;
    SetLocal(GL_VERTEX_PROGRAM_ARB, 0, c.scaleX, c.scaleY, 0, 0);
    SetLocal(GL_VERTEX_PROGRAM_ARB, 1, std::sin(angle), std::cos(angle), std::sin(angle), std::cos(angle));
    SetLocal(GL_VERTEX_PROGRAM_ARB, 2, 0, 0, 0, 0);
    SetLocal(GL_VERTEX_PROGRAM_ARB, 3, 1, 1, 0, 0);
    SetLocal(GL_FRAGMENT_PROGRAM_ARB, 0, c.local ? -1 : 1, 0, 0, 0);
    static const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (const auto& corner : corners) {
        const float road[4] = {corner[0], corner[1] * roadRepetitions, 0, 1};
        gl.glVertexAttrib4fvARB(9, road);
        gl.glMultiTexCoord2fARB(GL_TEXTURE0_ARB, corner[0], corner[1]);
        glVertex2f(corner[0], corner[1]);
    }
    glEnd();
    EXPECT_TRUE(ImagesNear(ReadBack(), Expected(c), 2));
}

INSTANTIATE_TEST_SUITE_P(Cases, RoadTiling,
                         testing::Values(twTilingCase{"Colour", &tileImage, false, 1, 1, 0},
                                         twTilingCase{"ColourScaledAndTurned", &tileImage, false, 3, 1, 90},
                                         twTilingCase{"LocalKeepsUnturnedNormals", &tileImage, true, 1, 1, 0},
                                         twTilingCase{"LocalTurnsNormalsWithTheTile", &tileImage, true, 1, 3, 90},
                                         twTilingCase{"LocalTurnedByThirtyDegrees", &uniformTileImage, true, 1, 1, 30}),
                         [](const testing::TestParamInfo<twTilingCase>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
}  // namespace twPrograms
