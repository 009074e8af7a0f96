#pragma once
// Noise that repeats. Every function samples a unit square (u, v in [0, 1)) with
// a whole number of lattice cells per unit, so a pattern tiles without seams; a
// terrain simply never reaches the repeat. The same seed gives the same values
// on every run: lattice points are hashed, nothing is drawn from a generator.
#include <cstdint>

// Gradient noise with `period` cells per unit; about -1 to 1.
float GradientNoise(float u, float v, int period, uint32_t seed);

// Octaves of gradient noise: the first with `period` cells per unit, each next
// one with twice as many at half the weight. Normalised to about -1 to 1.
float FractalNoise(float u, float v, int period, int octaves, uint32_t seed);

// Octaves of folded noise: 1 on sharp crests, falling to 0 between them.
float RidgedNoise(float u, float v, int period, int octaves, uint32_t seed);

// Distances, in cells, from (u, v) to the nearest and the second nearest of one
// scattered point per cell of a `period` × `period` grid, and a value in [0, 1)
// that is the same all over the nearest point's region. Region borders lie where
// the two distances are equal.
struct twCellDistances {
    float nearest;
    float second;
    float region;
};
twCellDistances CellularNoise(float u, float v, int period, uint32_t seed);

// A value in [0, 1) for one pixel: white noise for grains and glints.
float PixelNoise(int x, int y, uint32_t seed);

// A smooth ramp from 0 at edge0 to 1 at edge1 (edge1 may lie below edge0), for
// shaping noise into patches and borders.
float SmoothStep(float edge0, float edge1, float x);
