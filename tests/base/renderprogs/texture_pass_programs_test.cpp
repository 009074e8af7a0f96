// The texture pass's programs of base/ on real GL: each renders small known
// images, with the texture units and parameters the passes hand it, and the
// pixels are compared with values computed here.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "api/host_decls.h"
#include "gl/ar_gl_table.h"
#include "program_fixture.h"

namespace twPrograms {
namespace {

constexpr float degreesToRadians = 0.0174532924f;

// Three distinct grey-scale images; green and blue differ from red so that a
// program reading another channel shows.
Texel Grey(int red) { return {uint8_t(red), uint8_t(255 - red), 0, 255}; }
const Image distributionImage = MakeImage([](int x, int y) { return Grey(9 + 31 * x + 3 * y); });
const Image patternImage = MakeImage([](int x, int y) { return Grey(255 - 20 * y - 7 * x); });
const Image maskImage = MakeImage([](int x, int y) { return Grey(100 + 20 * x); });

void SetLocal(unsigned target, int index, float x, float y, float z, float w) {
    gl.glProgramLocalParameter4fARB(target, GLuint(index), x, y, z, w);
}

class TexturePassPrograms : public ProgramTest {};

// --- generateDistribution ---

struct twDistributionCase {
    const char* label;
    float opacity;
    bool invert, pattern, mask;
    float rampWidth;
    float maskRotation, patternRotation;
};

void PrintTo(const twDistributionCase& c, std::ostream* os) { *os << c.label; }

class GenerateDistribution : public TexturePassPrograms, public testing::WithParamInterface<twDistributionCase> {
protected:
    static Image Expected(const twDistributionCase& c) {
        return MakeImage([&](int x, int y) {
            auto [s0, t0] = Turn(Centre(x), Centre(y), c.maskRotation);
            float d = Unit(Sample(distributionImage, s0, t0)[0]);
            if (c.invert) d = 1 - d;
            if (c.pattern) {
                auto [s1, t1] = Turn(Centre(x), Centre(y), c.patternRotation);
                d *= Unit(Sample(patternImage, s1, t1)[0]);
            }
            if (c.mask) d *= Unit(Sample(maskImage, Centre(x), Centre(y))[0]);
            float lower = 0.5f - c.rampWidth / 2;
            uint8_t byte = Byte(std::clamp((d - lower) / c.rampWidth, 0.0f, 1.0f) * c.opacity);
            return Texel{byte, byte, byte, byte};
        });
    }
};

TEST_P(GenerateDistribution, CombinesItsImagesThroughTheRamp) {
    const twDistributionCase& c = GetParam();
    // The pattern and mask are bound whether or not their switches use them, as
    // for the heightmap destination, which ignores a pattern it has.
    BindImage(0, distributionImage);
    BindImage(1, patternImage);
    BindImage(2, maskImage);
    StandardSetUp(Program("tilewright/generateDistribution"));
    float m = c.maskRotation * degreesToRadians, p = c.patternRotation * degreesToRadians;
    SetLocal(GL_VERTEX_PROGRAM_ARB, 0, std::sin(m), std::cos(m), std::sin(p), std::cos(p));
    SetLocal(GL_FRAGMENT_PROGRAM_ARB, 0, c.opacity, c.invert ? -1 : 1, c.pattern ? -1 : 1, c.mask ? -1 : 1);
    SetLocal(GL_FRAGMENT_PROGRAM_ARB, 1, 0.5f - c.rampWidth / 2, 1 / c.rampWidth, 0.5f + c.rampWidth / 2, 0);
    DrawQuad({{0, 0, 0, 1, 1}, {1, 0, 0, 1, 1}, {2, 0, 0, 1, 1}});
    EXPECT_TRUE(ImagesNear(ReadBack(), Expected(c), c.rampWidth < 1 ? 2 : 1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GenerateDistribution,
    testing::Values(twDistributionCase{"TheDistributionAlone", 1, false, false, false, 1, 0, 0},
                    twDistributionCase{"Inverted", 1, true, false, false, 1, 0, 0},
                    twDistributionCase{"TimesPatternAndMask", 1, false, true, true, 1, 0, 0},
                    twDistributionCase{"InvertedBeforeThePattern", 1, true, true, false, 1, 0, 0},
                    twDistributionCase{"NarrowRampAroundTheMiddle", 1, false, false, false, 0.25f, 0, 0},
                    twDistributionCase{"OpacityAfterTheRamp", 0.5f, false, true, false, 0.5f, 0, 0},
                    twDistributionCase{"MaskAndPatternTurnedApart", 1, false, true, true, 1, 90, 180}),
    [](const testing::TestParamInfo<twDistributionCase>& info) { return std::string(info.param.label); });

// --- mergeDistribution ---

TEST_F(TexturePassPrograms, MergeDistributionMultipliesTheMergeSoFarByTheNext) {
    BindImage(0, distributionImage);
    BindImage(1, patternImage);
    StandardSetUp(Program("tilewright/mergeDistribution"));
    // As the merge step draws it: coordinates on unit 0 only.
    DrawQuad({{0, 0, 0, 1, 1}});
    Image expected = MakeImage([](int x, int y) {
        size_t i = size_t(y * side + x);
        uint8_t byte = Byte(Unit(distributionImage[i][0]) * Unit(patternImage[i][0]));
        return Texel{byte, byte, byte, byte};
    });
    EXPECT_TRUE(ImagesNear(ReadBack(), expected, 1));
}

// --- distributionToAlpha ---

// Normals leaning every way, and one normal everywhere.
const Image normalImage =
    MakeImage([](int x, int y) { return EncodedNormal((x - 3.5f) * 0.2f, (y - 3.5f) * 0.15f, 1); });
const Image uniformNormalImage = MakeImage([](int, int) { return EncodedNormal(0.6f, 0, 0.8f); });

struct twFinalPassCase {
    const char* label;
    bool local;
    const Image* image;
    Colour colour;
    float scaleX, scaleY;
    float rotation;
};

void PrintTo(const twFinalPassCase& c, std::ostream* os) { *os << c.label; }

class DistributionToAlpha : public TexturePassPrograms, public testing::WithParamInterface<twFinalPassCase> {
protected:
    static Image Expected(const twFinalPassCase& c) {
        return MakeImage([&](int x, int y) {
            auto [s, t] = Turn(Centre(x) * c.scaleX, Centre(y) * c.scaleY, c.rotation);
            Colour image = ToColour(Sample(*c.image, s, t));
            if (c.local) {
                float angle = c.rotation * degreesToRadians, sine = std::sin(angle), cosine = std::cos(angle);
                float nx = image[0] * 2 - 1, ny = image[1] * 2 - 1;
                image[0] = (cosine * nx - sine * ny + 1) / 2;
                image[1] = (sine * nx + cosine * ny + 1) / 2;
            }
            Colour result{image[0] * c.colour[0], image[1] * c.colour[1], image[2] * c.colour[2],
                          Unit(distributionImage[size_t(y * side + x)][0])};
            return ToTexel(result);
        });
    }
};

TEST_P(DistributionToAlpha, GivesTheImageWithTheDistributionAsAlpha) {
    const twFinalPassCase& c = GetParam();
    BindImage(0, distributionImage);
    BindImage(1, *c.image);
    StandardSetUp(Program("tilewright/distributionToAlpha"));
    float angle = c.rotation * degreesToRadians, k = c.local ? -1.0f : 1.0f;
    SetLocal(GL_VERTEX_PROGRAM_ARB, 0, c.scaleX, c.scaleY, 0, 0);
    SetLocal(GL_VERTEX_PROGRAM_ARB, 1, std::sin(angle), std::cos(angle), 0, 0);
    SetLocal(GL_FRAGMENT_PROGRAM_ARB, 0, k, k, 1, 0);
    glColor4f(c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
    DrawQuad({{0, 0, 0, 1, 1}, {1, 0, 0, 1, 1}});
    EXPECT_TRUE(ImagesNear(ReadBack(), Expected(c), 2));
}

const Colour white{1, 1, 1, 1};

INSTANTIATE_TEST_SUITE_P(
    Cases, DistributionToAlpha,
    testing::Values(twFinalPassCase{"DiffuseTintedByTheColour", false, &normalImage, {1, 0.5f, 0.25f, 1}, 1, 1, 0},
                    twFinalPassCase{"ScaledCoordinatesRepeat", false, &normalImage, white, 3, 1, 0},
                    twFinalPassCase{"DiffuseTurnsItsCoordinatesNotItsColours", false, &normalImage, white, 1, 1, 90},
                    twFinalPassCase{"ScaledBeforeTurned", false, &normalImage, white, 3, 1, 90},
                    twFinalPassCase{"LocalUnturnedKeepsItsNormals", true, &normalImage, white, 1, 1, 0},
                    twFinalPassCase{"LocalTurnsItsNormalsWithTheTexture", true, &normalImage, white, 1, 1, 90},
                    twFinalPassCase{"LocalTurnedByThirtyDegrees", true, &uniformNormalImage, white, 1, 1, 30}),
    [](const testing::TestParamInfo<twFinalPassCase>& info) { return std::string(info.param.label); });

// Lighting stays consistent: the normals of a turned local image are those of its
// turned heights. Heights and normals of one relief go through the final pass
// with the same rotation, and the slope read from the rendered heights must point
// where the rendered normals lean.
TEST_F(TexturePassPrograms, TurnedNormalsAgreeWithTheTurnedRelief) {
    // Height rises by a along s and by b along t; x runs along s and y against t,
    // so the normal leans (-a, b) (per texel, any scale).
    const float a = 0.08f, b = 0.03f;
    Image heights = MakeImage([&](int x, int y) { return Grey(int(std::lround((0.2f + a * x + b * y) * 255))); });
    Image normals = MakeImage([&](int, int) { return EncodedNormal(-a, b, 0.1f); });
    const float rotation = 90;
    auto render = [&](const Image& image, float k) {
        BindImage(0, MakeImage([](int, int) { return Grey(255); }));
        BindImage(1, image);
        StandardSetUp(Program("tilewright/distributionToAlpha"));
        float angle = rotation * degreesToRadians;
        SetLocal(GL_VERTEX_PROGRAM_ARB, 0, 1, 1, 0, 0);
        SetLocal(GL_VERTEX_PROGRAM_ARB, 1, std::sin(angle), std::cos(angle), 0, 0);
        SetLocal(GL_FRAGMENT_PROGRAM_ARB, 0, k, k, 1, 0);
        DrawQuad({{0, 0, 0, 1, 1}, {1, 0, 0, 1, 1}});
        return ReadBack();
    };
    Image turnedHeights = render(heights, 1), turnedNormals = render(normals, -1);
    for (int y = 1; y < side - 1; ++y)
        for (int x = 1; x < side - 1; ++x) {
            auto height = [&](int i, int j) { return float(turnedHeights[size_t(j * side + i)][0]); };
            float alongS = height(x + 1, y) - height(x - 1, y), alongT = height(x, y + 1) - height(x, y - 1);
            const Texel& normal = turnedNormals[size_t(y * side + x)];
            float leanX = Unit(normal[0]) * 2 - 1, leanY = Unit(normal[1]) * 2 - 1;
            // The lean (x, y) is parallel to (-dh/ds, dh/dt) and points the same way.
            float cross = leanX * alongT - leanY * -alongS, dot = leanX * -alongS + leanY * alongT;
            EXPECT_GT(dot, 0) << x << ", " << y;
            EXPECT_LT(std::abs(std::atan2(cross, dot)), 0.1f) << x << ", " << y;
        }
}

// --- surfaceTypeMaskToAlpha and detailTextureMaskToAlpha ---

// Distributions on both sides of one half.
const Image thresholdImage = MakeImage([](int x, int y) {
    static const int values[] = {0, 64, 127, 128, 129, 200, 254, 255};
    return Grey(values[(x + y) % 8]);
});

struct twMaskCase {
    const char* label;
    const char* program;
    float parameter0, parameter1;
    // The expected pixel for a distribution byte.
    Texel (*expected)(uint8_t distribution);
};

void PrintTo(const twMaskCase& c, std::ostream* os) { *os << c.label; }

class MaskPrograms : public TexturePassPrograms, public testing::WithParamInterface<twMaskCase> {};

TEST_P(MaskPrograms, WriteTheirValueWithTheCoverageAsAlpha) {
    const twMaskCase& c = GetParam();
    BindImage(0, thresholdImage);
    StandardSetUp(Program(c.program));
    SetLocal(GL_FRAGMENT_PROGRAM_ARB, 0, 1, 1, 1, 0);
    SetLocal(GL_FRAGMENT_PROGRAM_ARB, 1, c.parameter0, c.parameter1, 0, 0);
    DrawQuad({{0, 0, 0, 1, 1}, {1, 0, 0, 0, 0}});
    Image expected = MakeImage([&](int x, int y) { return c.expected(thresholdImage[size_t(y * side + x)][0]); });
    EXPECT_TRUE(ImagesNear(ReadBack(), expected, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskPrograms,
    testing::Values(
        // Type index 3 where the distribution passes 0.5.
        twMaskCase{"SurfaceTypeWhereTheThresholdIsPassed", "tilewright/surfaceTypeMaskToAlpha", 0.5f, 3 / 255.0f,
                   [](uint8_t d) {
                       return Texel{3, 0, 0, uint8_t(d > 127 ? 255 : 0)};
                   }},
        // A type missing from the list is index -1: it writes 0 where it passes.
        twMaskCase{"UnknownSurfaceTypeWritesZero", "tilewright/surfaceTypeMaskToAlpha", 0.3f, -1 / 255.0f,
                   [](uint8_t d) {
                       return Texel{0, 0, 0, uint8_t(d > 76 ? 255 : 0)};
                   }},
        twMaskCase{"DetailChannelThatMatches", "tilewright/detailTextureMaskToAlpha", 1, 0,
                   [](uint8_t d) {
                       return Texel{255, 0, 0, d};
                   }},
        twMaskCase{"DetailChannelThatDoesNotMatch", "tilewright/detailTextureMaskToAlpha", 0, 0,
                   [](uint8_t d) {
                       return Texel{0, 0, 0, d};
                   }}),
    [](const testing::TestParamInfo<twMaskCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace twPrograms
