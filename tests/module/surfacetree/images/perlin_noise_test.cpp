// The seeded random numbers and the noise functions under the generators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "surfacetree/images/ar_noise_random.h"
#include "surfacetree/images/ar_perlin_noise.h"

using arSurfaceTree::arNoiseRandom;
using arSurfaceTree::arPerlinNoise;

namespace {

// Tests seeded random numbers and the Perlin noise built on them: first the lookup tables, then
// lattice noise, tiling noise and turbulence. Each test constructs its own generators from fixed
// seeds, so no state passes from one test to the next. Exact comparisons are used where the result
// must be a fixed value or match a second call, and bounds where only the range matters.
constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float NotANumber = std::numeric_limits<float>::quiet_NaN();

TEST(NoiseRandom, FollowsTheWindowsRuntimeSequence) {
    // srand(1) followed by rand() five times on the Windows C runtime.
    arNoiseRandom random(1);
    for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(random.Next(), expected);
}

// Drawing from a third generator between the pairs would put first and second at different places
// if the instances shared one sequence.
TEST(NoiseRandom, InstancesDoNotDisturbEachOther) {
    arNoiseRandom first(7), second(7), other(99);
    for (int i = 0; i < 100; ++i) {
        other.Next();
        EXPECT_EQ(first.Next(), second.Next());
    }
}

TEST(PerlinNoise, TablesHoldAShuffledPermutationAndUnitGradientsRepeatedPastTheEnd) {
    arPerlinNoise noise(1234);
    std::vector<bool> seen(arPerlinNoise::B, false);
    // B lookups that mark all B slots leave no room for a duplicate. The index needs every entry
    // to lie in [0, B).
    for (int i = 0; i < arPerlinNoise::B; ++i) seen[noise.Permutation(i)] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), arPerlinNoise::B);
    int unmoved = 0;
    for (int i = 0; i < arPerlinNoise::B; ++i) unmoved += noise.Permutation(i) == i;
    // A random shuffle leaves about one entry in place on average, whereas an unshuffled table
    // would count B.
    EXPECT_LT(unmoved, 16);
    // i runs to B + 1, so the highest index compared is 2B + 1: a full second period and two
    // entries more.
    for (int i = 0; i < arPerlinNoise::B + 2; ++i) {
        EXPECT_EQ(noise.Permutation(arPerlinNoise::B + i), noise.Permutation(i));
        EXPECT_EQ(noise.Gradient2(arPerlinNoise::B + i), noise.Gradient2(i));
    }
    for (int i = 0; i < arPerlinNoise::TableSize; ++i) EXPECT_NEAR(noise.Gradient2(i).Length(), 1.0f, 1e-6f) << i;
}

TEST(PerlinNoise, ADegenerateGradientStaysZero) {
    // Seed 1599 is the first whose gradient draws are both zero (entry 80).
    arPerlinNoise noise(1599);
    EXPECT_EQ(noise.Gradient2(80), veVec2(0, 0));
    for (int i = 0; i < arPerlinNoise::TableSize; ++i) {
        veVec2 g = noise.Gradient2(i);
        ASSERT_TRUE(std::isfinite(g.x) && std::isfinite(g.y)) << i;
    }
}

TEST(PerlinNoise, NoiseVanishesOnLatticePointsOnly) {
    arPerlinNoise noise(1234);
    for (float x : {-3.0f, 0.0f, 1.0f, 17.0f, 255.0f, 256.0f})
        for (float y : {-1.0f, 0.0f, 2.0f, 300.0f}) EXPECT_EQ(noise.Noise(x, y), 0.0f);
    int nonZero = 0;
    // i = 70 gives (26, 43) up to rounding, a lattice point, so not all 100 samples can be
    // expected to differ from 0.
    for (int i = 0; i < 100; ++i) nonZero += noise.Noise(i * 0.37f + 0.1f, i * 0.61f + 0.3f) != 0;
    EXPECT_GT(nonZero, 90);
}

TEST(PerlinNoise, TilingNoiseJoinsAcrossTheEdgesOfTheUnitSquare) {
    arPerlinNoise noise(1234);
    // At 3.5 the square spans three and a half lattice cells, so the edges cannot join through the
    // lattice alone.
    for (float f : {1.0f, 2.0f, 3.5f, 8.0f, 37.25f}) {
        for (float t : {0.0f, 0.125f, 0.3f, 0.77f}) {
            EXPECT_EQ(noise.TilingNoise(1.0f, t, f), noise.TilingNoise(0.0f, t, f)) << f << " " << t;
            EXPECT_EQ(noise.TilingNoise(t, 1.0f, f), noise.TilingNoise(t, 0.0f, f)) << f << " " << t;
        }
    }
}

TEST(PerlinNoise, TurbulenceAtOrAboveItsLimitIsItsStartingValue) {
    arPerlinNoise noise(1234);
    // Resolution 256: the limit is 256 / 12 = 21.
    EXPECT_EQ(noise.Turbulence(0.3f, 0.6f, 21.0f, 256), -0.5f);
    EXPECT_EQ(noise.Turbulence(0.3f, 0.6f, 32.0f, 256), -0.5f);
    // (0.3, 0.6) times 20 would be the lattice point (6, 12), where noise vanishes; these
    // coordinates give (6.2, 11.4).
    EXPECT_NE(noise.Turbulence(0.31f, 0.57f, 20.0f, 256), -0.5f);
    // Integer division makes these limits 0, −5 and 0, all below frequency 1.
    for (int resolution : {0, -64, 11}) EXPECT_EQ(noise.Turbulence(0.3f, 0.6f, 1.0f, resolution), -0.5f);
}

TEST(PerlinNoise, UnusableFrequenciesAddNoNoise) {
    arPerlinNoise noise(1234);
    // Zero divides by 0, and zero or a negative frequency would make turbulence
    // double forever; an extreme one overflows or underflows f².
    for (float f : {0.0f, -0.0f, -1.0f, -Infinity, Infinity, NotANumber, 1e30f, 1e-30f})
        EXPECT_EQ(noise.TilingNoise(0.3f, 0.6f, f), 0.0f) << f;
    for (float f : {0.0f, -0.0f, -1.0f, -Infinity, Infinity, NotANumber})
        EXPECT_EQ(noise.Turbulence(0.3f, 0.6f, f, 1024), -0.5f) << f;
    // A tiny positive frequency still reaches the limit by doubling.
    float tiny = noise.Turbulence(0.3f, 0.6f, 1e-30f, 1024);
    // 107 doublings take 1e-30 past the limit of 1024 / 12 = 85. A NaN would fail both bounds.
    EXPECT_GE(tiny, -1.0f);
    EXPECT_LE(tiny, 1.0f);
}

}  // namespace
