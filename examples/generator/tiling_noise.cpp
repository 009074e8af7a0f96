/*
 * Computes repeatable noise from integer hashes of lattice cells, with no state beyond a constant
 * table of directions. Coordinates are scaled by the period and their cell indices wrapped before
 * hashing, so opposite edges of the unit square see the same lattice values. The fractal and
 * ridged variants sum octaves of the gradient noise, while the cellular one measures distances to
 * hashed points.
 */
#include "tiling_noise.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Each step can be undone (xor with a shifted copy, multiplication by an odd number), so different
// inputs never collide here. Zero maps to zero.
uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// The remainder of a negative index is negative in C++, hence the second step: Wrap(-1, 8) goes
// from -1 to 7.
int Wrap(int index, int period) { return ((index % period) + period) % period; }

// The two lattice lines around a coordinate, wrapped at the period: wrapping is
// what makes every pattern tile.
struct LatticePair {
    uint32_t low, high;
};

LatticePair WrappedPair(int index, int period) {
    int low = Wrap(index, period);
    return {uint32_t(low), uint32_t(low + 1 == period ? 0 : low + 1)};
}

// Nesting the hashes makes the order of x and y count, so cells (1, 2) and (2, 1) are not tied to
// each other.
uint32_t HashCell(uint32_t x, uint32_t y, uint32_t seed) { return Mix(x ^ Mix(y ^ Mix(seed))); }

struct Direction {
    float x, y;
};

// Built on the first call and shared afterwards. The half step keeps the directions off the axes.
const std::array<Direction, 256>& Gradients() {
    static const std::array<Direction, 256> table = [] {
        std::array<Direction, 256> directions{};
        for (size_t i = 0; i < directions.size(); ++i) {
            double angle = 2 * M_PI * (double(i) + 0.5) / double(directions.size());
            directions[i] = {float(std::cos(angle)), float(std::sin(angle))};
        }
        return directions;
    }();
    return table;
}

// Slope and curvature are zero at t = 0 and t = 1, so neighbouring cells join without visible
// creases.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float GradientNoise(float u, float v, int period, uint32_t seed) {
    float x = u * float(period), y = v * float(period);
    float cellX = std::floor(x), cellY = std::floor(y);
    LatticePair columns = WrappedPair(int(cellX), period), rows = WrappedPair(int(cellY), period);
    float dx = x - cellX, dy = y - cellY;
    // This is HashCell taken apart: the seed and row hashes are computed once and shared by the
    // corners that need them.
    uint32_t seedHash = Mix(seed);
    uint32_t lowRow = Mix(rows.low ^ seedHash), highRow = Mix(rows.high ^ seedHash);
    auto corner = [&](uint32_t column, uint32_t rowHash, float ox, float oy) {
        const Direction& g = Gradients()[Mix(column ^ rowHash) & 255u];
        return g.x * (dx - ox) + g.y * (dy - oy);
    };
    float fx = Fade(dx), fy = Fade(dy);
    float south = Lerp(corner(columns.low, lowRow, 0, 0), corner(columns.high, lowRow, 1, 0), fx);
    float north = Lerp(corner(columns.low, highRow, 0, 1), corner(columns.high, highRow, 1, 1), fx);
    return Lerp(south, north, fy) * 1.41421356f;  // unit gradients reach at most 1/sqrt(2)
}

float FractalNoise(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0, weight = 1, total = 0;
    for (int octave = 0; octave < octaves; ++octave) {
        // Doubling the period keeps it whole, so each octave still tiles: period 4 gives 4, 8, 16.
        // The seed offset stops octaves from repeating one pattern. At least one octave is needed,
        // or total stays 0.
        sum += weight * GradientNoise(u, v, period << octave, seed + uint32_t(octave) * 7919u);
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

float RidgedNoise(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0, weight = 1, total = 0;
    for (int octave = 0; octave < octaves; ++octave) {
        // Noise near 0 folds up to a crest of 1. Squaring narrows it: a fold of 0.5 adds only 0.25
        // of the weight.
        float fold = 1 - std::fabs(GradientNoise(u, v, period << octave, seed + uint32_t(octave) * 104729u));
        sum += weight * fold * fold;
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

twCellDistances CellularNoise(float u, float v, int period, uint32_t seed) {
    float x = u * float(period), y = v * float(period);
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    twCellDistances distances{1e9f, 1e9f, 0};
    for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox) {
            // The hash uses the wrapped cell but the point's position the unwrapped one, so
            // distances stay right across the border.
            uint32_t hash = HashCell(uint32_t(Wrap(ix + ox, period)), uint32_t(Wrap(iy + oy, period)), seed);
            float pointX = float(ix + ox) + float(hash & 0xffffu) / 65536.0f;
            float pointY = float(iy + oy) + float(hash >> 16) / 65536.0f;
            float distance = std::hypot(pointX - x, pointY - y);
            if (distance < distances.nearest) {
                distances.second = distances.nearest;
                distances.nearest = distance;
                // 24 bits fit a float exactly, so the result stays below 1.
                distances.region = float(Mix(hash) >> 8) / 16777216.0f;
            } else if (distance < distances.second) {
                distances.second = distance;
            }
        }
    return distances;
}

float PixelNoise(int x, int y, uint32_t seed) {
    return float(Mix(uint32_t(x) ^ Mix(uint32_t(y) ^ Mix(seed))) >> 8) / 16777216.0f;
}

float SmoothStep(float edge0, float edge1, float x) {
    // With edge1 below edge0 both differences change sign: edges 1 and 0 with x = 0.25 give t =
    // 0.75. The edges must differ.
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
