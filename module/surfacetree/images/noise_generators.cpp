#include "surfacetree/images/noise_generators.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

namespace arSurfaceTree {

namespace {

constexpr int ReducedResolution = 256;
constexpr float Pi = 3.1415927f;

// The exponent of Perlin's bias curve for parameter b: t^e maps 0.5 to b.
// b below 0 (and not a number) has no such exponent; it acts as b = 0, whose
// exponent is infinite.
float CurveExponent(float b) {
    float exponent = std::log(b) / std::log(0.5f);
    return std::isnan(exponent) ? std::numeric_limits<float>::infinity() : exponent;
}

// base^exponent; a negative base with a fractional exponent counts as 0, so
// that the result is never NaN.
float Power(float base, float exponent) {
    if (base < 0 && exponent != std::trunc(exponent)) base = 0;
    return std::pow(base, exponent);
}

// The frequency of the next octave. A scale factor that is zero, negative or
// not finite gives frequency 0, so that the octaves using it add no noise.
float NextOctaveFrequency(float frequency, float scaleFactor) {
    return scaleFactor > 0 && std::isfinite(scaleFactor) ? frequency * scaleFactor : 0.0f;
}

// What one octave adds to the sum: nothing when its weighted value is not
// finite (a weight that overflowed, a band phase beyond float range).
float Contribution(float weightedValue) { return std::isfinite(weightedValue) ? weightedValue : 0.0f; }

// The rows a thread of a generation takes at least: fewer are not worth a thread.
constexpr int RowsPerThread = 32;

// Calls rows(first, end) for shares of [0, count) that together cover it, on
// up to as many threads as the machine has cores; a share whose thread cannot
// be started is done on this one.
template <typename Rows>
void ShareRows(int count, const Rows& rows) {
    int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(count / RowsPerThread, 1));
    int share = (count + threads - 1) / threads;
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(threads));
    for (int first = share; first < count; first += share) {
        int end = std::min(count, first + share);
        try {
            helpers.emplace_back(rows, first, end);
        } catch (const std::system_error&) {
            rows(first, end);
        }
    }
    rows(0, std::min(count, share));
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace

arNoisePattern::arNoisePattern(const arNoiseParameters& parameters, bool reduceResolution)
    : resolution(parameters.resolution),
      effectiveResolution(reduceResolution ? std::clamp(parameters.resolution, 0, ReducedResolution)
                                           : parameters.resolution),
      inverseResolution(parameters.resolution > 0 ? 1.0f / float(parameters.resolution) : 0.0f),
      gainExponent(CurveExponent(1.0f - parameters.gain)),
      biasExponent(CurveExponent(parameters.bias)),
      noise(parameters.seed) {}

float arNoisePattern::Sample(int x, int y) const {
    return Shape(LayeredSum(float(x) * inverseResolution, float(y) * inverseResolution));
}

void arNoisePattern::GenerateRegion(int x, int y, int width, int height, uint8_t* texels) const {
    // Every texel is a function of its place alone: the rows are shared out among the cores.
    ShareRows(height, [&](int first, int end) {
        uint8_t* texel = texels + size_t(first) * size_t(std::max(width, 0));
        for (int row = first; row < end; ++row)
            for (int column = 0; column < width; ++column) *texel++ = TexelByte(Sample(x + column, y + row));
    });
}

std::vector<uint8_t> arNoisePattern::GenerateImage() const {
    if (resolution <= 0) return {};
    std::vector<uint8_t> texels(size_t(resolution) * size_t(resolution));
    GenerateRegion(0, 0, resolution, resolution, texels.data());
    return texels;
}

float arNoisePattern::Shape(float sum) const {
    float t = (sum + 1.0f) * 0.5f;
    float gained =
        t < 0.5f ? 0.5f * Power(2.0f * t, gainExponent) : 0.5f * (2.0f - Power(2.0f - 2.0f * t, gainExponent));
    return Power(gained, biasExponent);
}

uint8_t arNoisePattern::TexelByte(float value) {
    float scaled = -255.0f * value;
    // From magnitude 2^31 on every float is a multiple of 256: its low 8 bits
    // are 0, and converting it to int would be undefined. Infinities alike.
    if (!(std::fabs(scaled) < 2147483648.0f)) return 0;
    return uint8_t(int32_t(scaled));
}

arLayeredNoisePattern::arLayeredNoisePattern(const arLayeredNoiseParameters& parameters, bool reduceResolution)
    : arNoisePattern(parameters, reduceResolution), parameters(parameters) {}

float arLayeredNoisePattern::LayeredSum(float u, float v) const {
    float sum = 0, frequency = parameters.frequency, weight = 1;
    for (int octave = 0; octave < parameters.octaves; ++octave) {
        sum += Contribution(OctaveValue(u, v, frequency) * weight);
        frequency = NextOctaveFrequency(frequency, parameters.scaleFactor);
        weight *= parameters.persistence;
    }
    return sum;
}

float arNoisePattern_RawNoise::OctaveValue(float u, float v, float frequency) const {
    return Noise().TilingNoise(u, v, frequency);
}

float arNoisePattern_Rocky::OctaveValue(float u, float v, float frequency) const {
    return Noise().Turbulence(u, v, frequency, EffectiveResolution());
}

arNoisePattern_Marble::arNoisePattern_Marble(const arMarbleParameters& parameters, bool reduceResolution)
    : arNoisePattern(parameters, reduceResolution), parameters(parameters) {}

float arNoisePattern_Marble::LayeredSum(float u, float v) const {
    const veVec3& scale = parameters.scaleFactor;
    float sum = 0, turbulenceFrequency = parameters.frequency.x, bandFrequency = parameters.frequency.y;
    float weight = 1;
    for (int octave = 0; octave < parameters.octaves; ++octave) {
        float shifted = Noise().Turbulence(u, v, turbulenceFrequency, EffectiveResolution()) * scale.z + u;
        float band = std::sin(bandFrequency * 2.0f * Pi * shifted) * 0.5f + 0.5f;
        sum += Contribution((band * band - 0.5f) * weight);
        turbulenceFrequency = NextOctaveFrequency(turbulenceFrequency, scale.x);
        bandFrequency *= scale.y;
        weight *= parameters.persistence;
    }
    return parameters.octaves > 0 ? std::clamp(sum, -1.0f, 1.0f) : sum;
}

}  // namespace arSurfaceTree
