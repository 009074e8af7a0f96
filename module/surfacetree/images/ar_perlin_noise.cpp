#include "surfacetree/images/ar_perlin_noise.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "surfacetree/images/ar_noise_random.h"

namespace arSurfaceTree {

namespace {

constexpr int LatticeOffset = 0x1000;
constexpr float TurbulenceStart = -0.5f;

// One gradient component from one draw: −1 to 255/256 in steps of 1/256.
float DrawComponent(arNoiseRandom& random) {
    return float(random.Next() % (2 * arPerlinNoise::B) - arPerlinNoise::B) / arPerlinNoise::B;
}

// Draws the components of v and scales it to unit length. All its draws can be 0
// (for the 2D gradients about one seed in a thousand, the first is 1599): such
// a gradient stays 0 instead of becoming 0/0.
template <int Size>
void DrawGradient(arNoiseRandom& random, float (&v)[Size]) {
    float squares = 0;
    for (float& component : v) {
        component = DrawComponent(random);
        squares += component * component;
    }
    float length = std::sqrt(squares);
    if (length == 0) return;
    for (float& component : v) component = component / length;
}

// The lattice cells either side of one coordinate and the offsets into them.
struct LatticeStep {
    int cell0, cell1;
    float offset0, offset1;
};

LatticeStep Locate(float coordinate) {
    float t = coordinate + LatticeOffset;
    float whole = std::trunc(t);
    // A float of magnitude 2^31 or more is a multiple of 256, so its cell is 0;
    // converting it to int would be undefined.
    int cell = std::fabs(whole) < 2147483648.0f ? int(whole) & (arPerlinNoise::B - 1) : 0;
    float offset = t - whole;
    return {cell, (cell + 1) & (arPerlinNoise::B - 1), offset, float(offset - 1.0)};
}

// The smoothstep weight, evaluated partly in double as Perlin's published noise
// does: the images depend on its rounding.
float SCurve(float t) { return float(t * t * (3.0 - 2.0 * t)); }

float Lerp(float t, float a, float b) { return a + t * (b - a); }

bool IsUsableFrequency(float frequency) { return frequency > 0 && std::isnormal(frequency * frequency); }

}  // namespace

arPerlinNoise::arPerlinNoise(uint32_t seed) {
    arNoiseRandom random(seed);
    for (int i = 0; i < B; ++i) {
        p[i] = i;
        g1[i] = DrawComponent(random);
        DrawGradient(random, g2[i]);
        DrawGradient(random, g3[i]);
    }
    for (int i = 0; i < B; ++i) std::swap(p[i], p[random.Next() & (B - 1)]);
    for (int i = 0; i < B + 2; ++i) {
        p[B + i] = p[i];
        g1[B + i] = g1[i];
        std::copy(std::begin(g2[i]), std::end(g2[i]), g2[B + i]);
        std::copy(std::begin(g3[i]), std::end(g3[i]), g3[B + i]);
    }
}

float arPerlinNoise::Noise(float x, float y) const {
    LatticeStep sx = Locate(x), sy = Locate(y);
    int i = p[sx.cell0], j = p[sx.cell1];
    const float* q00 = g2[p[i + sy.cell0]];
    const float* q10 = g2[p[j + sy.cell0]];
    const float* q01 = g2[p[i + sy.cell1]];
    const float* q11 = g2[p[j + sy.cell1]];
    float wx = SCurve(sx.offset0), wy = SCurve(sy.offset0);
    float a = Lerp(wx, sx.offset0 * q00[0] + sy.offset0 * q00[1], sx.offset1 * q10[0] + sy.offset0 * q10[1]);
    float b = Lerp(wx, sx.offset0 * q01[0] + sy.offset1 * q01[1], sx.offset1 * q11[0] + sy.offset1 * q11[1]);
    return Lerp(wy, a, b);
}

float arPerlinNoise::TilingNoise(float u, float v, float frequency) const {
    if (!IsUsableFrequency(frequency)) return 0;
    float f = frequency, x = u * f, y = v * f;
    return (Noise(x, y) * (f - x) * (f - y) + Noise(x - f, y) * x * (f - y) + Noise(x - f, y - f) * x * y +
            Noise(x, y - f) * (f - x) * y) /
           (f * f);
}

float arPerlinNoise::Turbulence(float u, float v, float frequency, int effectiveResolution) const {
    if (!(frequency > 0)) return TurbulenceStart;
    float limit = float(effectiveResolution / 12);
    float sum = TurbulenceStart;
    for (float f = frequency; f < limit; f *= 2) sum += std::fabs(TilingNoise(u, v, f)) / f;
    return std::clamp(sum, -1.0f, 1.0f);
}

}  // namespace arSurfaceTree
