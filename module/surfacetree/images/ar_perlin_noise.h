#pragma once
// arPerlinNoise: the tables of Perlin's gradient noise (B = 256), seeded from a
// seed, and the three noise functions the generators build on: plain gradient
// noise, noise that tiles over the unit square, and turbulence.
//
// The tables are filled by drawing from arNoiseRandom in a fixed order; every
// generated image depends on that order. Only the permutation and the 2D
// gradients are read; the 1D and 3D gradients are filled all the same, because
// drawing them is part of the order.
#include <cstdint>

#include "lib/ve_vector.h"

namespace arSurfaceTree {

class arPerlinNoise {
public:
    static constexpr int B = 256;
    static constexpr int TableSize = B + B + 2;

    // Fills the tables from seed.
    explicit arPerlinNoise(uint32_t seed);

    // Gradient noise at (x, y): 0 on every lattice point, smooth in between.
    float Noise(float x, float y) const;

    // Noise over texture coordinates u, v in [0, 1) at frequency f that joins
    // itself across u = 0/1 and v = 0/1. 0 when f is not a usable frequency
    // (zero, negative, not finite, or so extreme that f² is not a normal float).
    float TilingNoise(float u, float v, float frequency) const;

    // −0.5 plus |TilingNoise| / f over f = frequency, 2·frequency, 4·frequency
    // ... while f < effectiveResolution / 12, clamped to [−1, 1]. −0.5 when
    // frequency is already at the limit, and when it is zero, negative or not
    // a number (it would never reach the limit).
    float Turbulence(float u, float v, float frequency, int effectiveResolution) const;

    // Entry i (0 to TableSize − 1) of the permutation and of the 2D gradients.
    int Permutation(int i) const { return p[i]; }
    veVec2 Gradient2(int i) const { return {g2[i][0], g2[i][1]}; }

private:
    int32_t p[TableSize];
    float g1[TableSize];
    float g2[TableSize][2];
    float g3[TableSize][3];
};

}  // namespace arSurfaceTree
