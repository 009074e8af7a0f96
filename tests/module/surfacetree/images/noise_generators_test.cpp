// The texels of the RawNoise, Rocky and Marble generators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "surfacetree/images/noise_generators.h"

using namespace arSurfaceTree;

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float NotANumber = std::numeric_limits<float>::quiet_NaN();
// Zero, negative and non-finite: frequencies and scale factors that add no noise.
const float unusableValues[] = {0.0f, -0.0f, -2.0f, Infinity, -Infinity, NotANumber};

constexpr uint8_t ByteOfOneHalf = 129;
// Rocky with every octave at or above the turbulence limit: each octave is
// −0.5, so with 8 octaves and persistence 0.25 S = −0.5 · (1 − 0.25^8) / 0.75
// = −0.66666, the value is (S + 1) / 2 = 0.16667 and trunc(−255 · 0.16667) =
// −42, whose low 8 bits are 214.
constexpr uint8_t ByteOfRockyAboveLimit = 214;

enum class Kind { RawNoise, Rocky, Marble };
const Kind allKinds[] = {Kind::RawNoise, Kind::Rocky, Kind::Marble};

arNoiseParameters Base(int resolution, uint32_t seed = 1234) {
    arNoiseParameters base;
    base.resolution = resolution;
    base.seed = seed;
    return base;
}

template <typename Parameters>
Parameters With(const arNoiseParameters& base) {
    Parameters parameters;
    static_cast<arNoiseParameters&>(parameters) = base;
    return parameters;
}

// A generator of kind with default parameters over base, octaves and persistence.
std::unique_ptr<arNoisePattern> Make(Kind kind, const arNoiseParameters& base, int octaves = 8,
                                     float persistence = 0.25f) {
    if (kind == Kind::Marble) {
        arMarbleParameters marble = With<arMarbleParameters>(base);
        marble.octaves = octaves;
        marble.persistence = persistence;
        return std::make_unique<arNoisePattern_Marble>(marble);
    }
    arLayeredNoiseParameters layered = With<arLayeredNoiseParameters>(base);
    layered.octaves = octaves;
    layered.persistence = persistence;
    if (kind == Kind::RawNoise) return std::make_unique<arNoisePattern_RawNoise>(layered);
    return std::make_unique<arNoisePattern_Rocky>(layered);
}

uint32_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint32_t hash = 2166136261u;
    for (uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
    return hash;
}

bool AllBytesAre(const std::vector<uint8_t>& bytes, uint8_t value) {
    return !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [&](uint8_t b) { return b == value; });
}

bool AllSamplesFinite(const arNoisePattern& pattern) {
    for (int y = 0; y < pattern.Resolution(); ++y)
        for (int x = 0; x < pattern.Resolution(); ++x)
            if (!std::isfinite(pattern.Sample(x, y))) return false;
    return true;
}

TEST(NoiseImages, ASeedGivesTheSameBytesEveryTime) {
    // Checksums of the 64 × 64 images as computed by the independent float32
    // implementation in noise_reference.py. Seed 1599 draws a zero gradient,
    // which RawNoise meets at this size.
    struct Reference {
        uint32_t seed;
        Kind kind;
        uint32_t checksum;
    };
    const Reference references[] = {
        {1234, Kind::RawNoise, 0x9583adc6u}, {1234, Kind::Rocky, 0x4066f906u}, {1234, Kind::Marble, 0x0ea1730du},
        {1599, Kind::RawNoise, 0xaaa9d051u}, {1599, Kind::Rocky, 0xc982b42du}, {1599, Kind::Marble, 0xd584705au},
    };
    for (const Reference& reference : references) {
        std::vector<uint8_t> image = Make(reference.kind, Base(64, reference.seed))->GenerateImage();
        ASSERT_EQ(image.size(), 64u * 64u);
        EXPECT_EQ(Fnv1a(image), reference.checksum) << reference.seed << " " << int(reference.kind);
        EXPECT_EQ(Make(reference.kind, Base(64, reference.seed))->GenerateImage(), image);
        EXPECT_NE(Make(reference.kind, Base(64, reference.seed + 1))->GenerateImage(), image);
    }
}

TEST(NoiseImages, ARegionHoldsEachTexelsOwnSampleWhateverItsRowCount) {
    // Row counts that the cores share unevenly, or that one thread takes alone.
    auto pattern = Make(Kind::Marble, Base(256));
    for (int height : {1, 31, 97, 250}) {
        const int x = 7, y = 3, width = 5;
        std::vector<uint8_t> region(size_t(width * height));
        pattern->GenerateRegion(x, y, width, height, region.data());
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                ASSERT_EQ(region[size_t(row * width + column)], arNoisePattern::TexelByte(pattern->Sample(x + column, y + row)))
                    << height << " rows, at " << column << ", " << row;
    }
}

TEST(NoiseImages, WithoutOctavesEveryTexelHasTheValueOneHalf) {
    for (Kind kind : allKinds) {
        auto pattern = Make(kind, Base(32), 0);
        EXPECT_EQ(pattern->Sample(5, 7), 0.5f);
        EXPECT_TRUE(AllBytesAre(pattern->GenerateImage(), ByteOfOneHalf)) << int(kind);
    }
}

TEST(NoiseImages, RockyAtOrAboveTheTurbulenceLimitIsUniform) {
    // Resolution 256: the limit is 256 / 12 = 21, so frequency 32 and its octaves are above it.
    arLayeredNoiseParameters rocky = With<arLayeredNoiseParameters>(Base(256));
    rocky.frequency = 32;
    EXPECT_TRUE(AllBytesAre(arNoisePattern_Rocky(rocky).GenerateImage(), ByteOfRockyAboveLimit));
}

TEST(NoiseImages, RawNoiseJoinsItselfWhenTiled) {
    arNoisePattern_RawNoise raw(With<arLayeredNoiseParameters>(Base(64)));
    const int last = raw.Resolution() - 1;
    int largestInnerStep = 0, largestSeamStep = 0;
    std::vector<uint8_t> image = raw.GenerateImage();
    auto at = [&](int x, int y) { return int(image[y * raw.Resolution() + x]); };
    for (int i = 0; i <= last; ++i) {
        // One texel past the right (bottom) edge is the left column (top row) again.
        EXPECT_EQ(raw.Sample(last + 1, i), raw.Sample(0, i)) << i;
        EXPECT_EQ(raw.Sample(i, last + 1), raw.Sample(i, 0)) << i;
        largestSeamStep =
            std::max({largestSeamStep, std::abs(at(last, i) - at(0, i)), std::abs(at(i, last) - at(i, 0))});
        for (int j = 0; j < last; ++j)
            largestInnerStep =
                std::max({largestInnerStep, std::abs(at(j + 1, i) - at(j, i)), std::abs(at(i, j + 1) - at(i, j))});
    }
    EXPECT_LE(largestSeamStep, largestInnerStep);
}

TEST(NoiseImages, TheSeedWithAZeroGradientHasNoNaNTexel) {
    // Seed 1599 draws a gradient of length 0; normalised literally it is NaN,
    // and at 256 × 256 all three generators meet it.
    for (Kind kind : allKinds) EXPECT_TRUE(AllSamplesFinite(*Make(kind, Base(256, 1599)))) << int(kind);
}

TEST(NoiseImages, UnusableFrequenciesAndScaleFactorsAddNoNoise) {
    const arLayeredNoiseParameters layered = With<arLayeredNoiseParameters>(Base(64));
    const arMarbleParameters marble = With<arMarbleParameters>(Base(64));
    arLayeredNoiseParameters oneOctave = layered, steepScale = layered;
    oneOctave.octaves = 1;
    steepScale.scaleFactor = 1000;  // every octave after the first is above the turbulence limit
    arMarbleParameters steepMarble = marble, highMarble = marble;
    steepMarble.scaleFactor.x = 1000;
    highMarble.frequency.x = 1000;
    const std::vector<uint8_t> rawFirstOctave = arNoisePattern_RawNoise(oneOctave).GenerateImage();
    const std::vector<uint8_t> rockyFirstOctave = arNoisePattern_Rocky(steepScale).GenerateImage();
    const std::vector<uint8_t> marbleFirstOctave = arNoisePattern_Marble(steepMarble).GenerateImage();
    const std::vector<uint8_t> marbleAboveLimit = arNoisePattern_Marble(highMarble).GenerateImage();

    for (float value : unusableValues) {
        arLayeredNoiseParameters frequency = layered, scale = layered;
        frequency.frequency = value;
        scale.scaleFactor = value;
        EXPECT_TRUE(AllBytesAre(arNoisePattern_RawNoise(frequency).GenerateImage(), ByteOfOneHalf)) << value;
        EXPECT_TRUE(AllBytesAre(arNoisePattern_Rocky(frequency).GenerateImage(), ByteOfRockyAboveLimit)) << value;
        EXPECT_EQ(arNoisePattern_RawNoise(scale).GenerateImage(), rawFirstOctave) << value;
        EXPECT_EQ(arNoisePattern_Rocky(scale).GenerateImage(), rockyFirstOctave) << value;

        arMarbleParameters marbleFrequency = marble, marbleScale = marble;
        marbleFrequency.frequency.x = value;
        marbleScale.scaleFactor.x = value;
        EXPECT_EQ(arNoisePattern_Marble(marbleFrequency).GenerateImage(), marbleAboveLimit) << value;
        EXPECT_EQ(arNoisePattern_Marble(marbleScale).GenerateImage(), marbleFirstOctave) << value;
    }
}

TEST(NoiseImages, NoParameterMakesANaNTexel) {
    // The band frequency, the turbulence shift and the persistence have no
    // unusable values of their own, but non-finite ones must not reach a texel.
    for (float value : {Infinity, -Infinity, NotANumber, 1e30f, -1e30f}) {
        for (int which = 0; which < 4; ++which) {
            arMarbleParameters marble = With<arMarbleParameters>(Base(32));
            float* targets[] = {&marble.frequency.y, &marble.scaleFactor.y, &marble.scaleFactor.z, &marble.persistence};
            *targets[which] = value;
            EXPECT_TRUE(AllSamplesFinite(arNoisePattern_Marble(marble))) << value << " " << which;
        }
        for (Kind kind : {Kind::RawNoise, Kind::Rocky})
            EXPECT_TRUE(AllSamplesFinite(*Make(kind, Base(32), 8, value))) << value << " " << int(kind);
    }
}

TEST(NoiseShape, DefaultBiasAndGainLeaveTheValueUnchanged) {
    arNoisePattern_RawNoise raw(With<arLayeredNoiseParameters>(Base(1)));
    // Both exponents are 1, so even sums outside [−1, 1] pass through.
    for (float sum : {-1.5f, -1.0f, -0.3f, 0.0f, 0.25f, 0.9f, 1.0f, 1.3f})
        EXPECT_EQ(raw.Shape(sum), (sum + 1.0f) * 0.5f) << sum;
}

TEST(NoiseShape, ExtremeBiasAndGainGiveNoNaN) {
    const float parameters[] = {-1.0f, 0.0f, 0.2f, 0.5f, 0.7f, 1.0f, 2.0f, Infinity, NotANumber};
    const float sums[] = {-Infinity, -3.0f, -1.0f, -0.4f, 0.0f, 0.6f, 1.0f, 3.0f, Infinity};
    for (float bias : parameters) {
        for (float gain : parameters) {
            arNoiseParameters base = Base(1);
            base.bias = bias;
            base.gain = gain;
            arNoisePattern_RawNoise raw(With<arLayeredNoiseParameters>(base));
            for (float sum : sums) EXPECT_FALSE(std::isnan(raw.Shape(sum))) << bias << " " << gain << " " << sum;
        }
    }
}

TEST(NoiseShape, ANegativeBaseIsRaisedToAFractionalPowerAsZero) {
    // Rocky above the turbulence limit with 3 octaves of persistence 1: S = −1.5
    // everywhere, so t = −0.25 and the gain step raises 2t = −0.5 to its exponent.
    arLayeredNoiseParameters rocky = With<arLayeredNoiseParameters>(Base(16));
    rocky.frequency = 1000;
    rocky.octaves = 3;
    rocky.persistence = 1;
    // Gain 0.5: exponent 1, the value stays −0.25 and trunc(63.75) is 63.
    EXPECT_TRUE(AllBytesAre(arNoisePattern_Rocky(rocky).GenerateImage(), 63));
    // Gain 0.7: exponent ln 0.3 / ln 0.5 = 1.74; the base counts as 0.
    rocky.gain = 0.7f;
    arNoisePattern_Rocky fractional(rocky);
    EXPECT_EQ(fractional.Sample(3, 4), 0.0f);
    EXPECT_TRUE(AllBytesAre(fractional.GenerateImage(), 0));
}

TEST(NoiseShape, TexelBytesAreTheLowBitsOfMinus255TimesTheValue) {
    struct Case {
        float value;
        uint8_t byte;
    };
    const Case cases[] = {{1.0f, 1}, {0.5f, 129}, {0.0f, 0},   {1.0f / 256, 0}, {0.25f, 193},  {-0.25f, 63},
                          {2.0f, 2}, {1e20f, 0},  {-1e20f, 0}, {Infinity, 0},   {-Infinity, 0}};
    for (const Case& c : cases) EXPECT_EQ(arNoisePattern::TexelByte(c.value), c.byte) << c.value;
}

TEST(NoiseImages, ARegionHoldsTheSameTexelsAsTheWholeImage) {
    auto rocky = Make(Kind::Rocky, Base(64));
    std::vector<uint8_t> whole = rocky->GenerateImage();
    const int x = 10, y = 20, width = 30, height = 5;
    std::vector<uint8_t> region(width * height);
    rocky->GenerateRegion(x, y, width, height, region.data());
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            ASSERT_EQ(region[row * width + column], whole[(y + row) * 64 + x + column]) << row << " " << column;
}

TEST(NoiseImages, ResolutionsOfZeroOrLessGiveEmptyImages) {
    for (int resolution : {0, -1, -256})
        for (Kind kind : allKinds) EXPECT_TRUE(Make(kind, Base(resolution))->GenerateImage().empty());
}

TEST(NoiseImages, TheReducingSwitchLimitsTheEffectiveResolutionTo256) {
    const arLayeredNoiseParameters rocky = With<arLayeredNoiseParameters>(Base(512));
    arNoisePattern_Rocky full(rocky), reduced(rocky, true);
    EXPECT_EQ(full.EffectiveResolution(), 512);
    EXPECT_EQ(reduced.EffectiveResolution(), 256);
    EXPECT_EQ(reduced.Resolution(), 512);
    // Frequency 32 is below the full limit (42) but above the reduced one (21).
    EXPECT_NE(full.Sample(100, 200), reduced.Sample(100, 200));
}

}  // namespace
