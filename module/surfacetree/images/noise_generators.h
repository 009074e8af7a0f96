#pragma once
// The pixels of the three noise generators: layered tiling noise (RawNoise),
// layered turbulence (Rocky) and turbulent sine bands (Marble). Each makes a
// square grey image, one byte per texel, that depends only on its parameters,
// the seed included, so a surface tree compiles to the same texture every time.
//
// A pattern holds the parameters it was made from and its noise tables; it
// never changes. Texel (x, y) of an R × R image is taken at u = x / R,
// v = y / R; its value is the generator's layered sum S shaped by Perlin's
// gain and then bias, and its byte is the low 8 bits of trunc(−255 · value)
// (so 1 gives 1 and 0.5 gives 129, as images made before have it).
//
// Faults of the plain formulas are made harmless: an octave whose frequency
// or scale factor is zero, negative or not finite adds no noise (tiling noise
// 0, turbulence −0.5), an octave whose weighted value is not finite adds
// nothing, a negative number is never raised to a fractional power in gain or
// bias (it counts as 0), and a bias below 0 or a gain above 1 acts as 0 and 1,
// so no texel is ever NaN.
#include <cstdint>
#include <vector>

#include "lib/ve_vector.h"
#include "surfacetree/images/ar_perlin_noise.h"

namespace arSurfaceTree {

// Parameters of every generator.
struct arNoiseParameters {
    int32_t resolution = 256;  // width and height of the image
    uint32_t seed = 0;         // the properties default it to the host's seed value
    float bias = 0.5f;         // overall brightness; 0.5 leaves values as they are
    float gain = 0.5f;         // how quickly extremes are reached; 0.5 leaves values
};

// Parameters of RawNoise and Rocky: octave k has frequency
// frequency · scaleFactor^k and weight persistence^k.
struct arLayeredNoiseParameters : arNoiseParameters {
    float frequency = 1.0f;
    int32_t octaves = 8;
    float persistence = 0.25f;
    float scaleFactor = 2.0f;
};

// Parameters of Marble: octave k has turbulence frequency
// frequency.x · scaleFactor.x^k, band frequency frequency.y · scaleFactor.y^k
// and weight persistence^k; scaleFactor.z scales the turbulence's shift.
struct arMarbleParameters : arNoiseParameters {
    veVec2 frequency{1.0f, 1.6f};
    int32_t octaves = 8;
    float persistence = 0.25f;
    veVec3 scaleFactor{2.0f, 1.0f, 2.0f};
};

// What the three generators share: the noise tables, the texel coordinates,
// gain and bias, and filling byte buffers.
class arNoisePattern {
public:
    // reduceResolution is the surface tree system's switch that limits the
    // effective resolution of generators to 256.
    arNoisePattern(const arNoiseParameters& parameters, bool reduceResolution);
    virtual ~arNoisePattern() = default;

    // R, the width and height of the image.
    int Resolution() const { return resolution; }
    // The size used for paging and for the turbulence limit: R, or R clamped
    // to 0..256 when the switch is set.
    int EffectiveResolution() const { return effectiveResolution; }

    // The value of texel (x, y): 0 to 1 for a layered sum within [−1, 1].
    float Sample(int x, int y) const;
    // Stores the bytes of the width × height texels from (x, y), row by row,
    // into texels; the rows are shared out among the machine's cores.
    void GenerateRegion(int x, int y, int width, int height, uint8_t* texels) const;
    // The bytes of the whole R × R image; empty when R is 0 or less.
    std::vector<uint8_t> GenerateImage() const;

    // Gain, then bias, applied to a layered sum.
    float Shape(float sum) const;
    // The byte stored for a texel value: the low 8 bits of trunc(−255 · value).
    static uint8_t TexelByte(float value);

protected:
    // The layered sum S at texture coordinates (u, v).
    virtual float LayeredSum(float u, float v) const = 0;

    const arPerlinNoise& Noise() const { return noise; }

private:
    int32_t resolution;
    int32_t effectiveResolution;
    float inverseResolution;
    float gainExponent;
    float biasExponent;
    arPerlinNoise noise;
};

// RawNoise and Rocky: the weighted sum of one noise function over the octaves.
class arLayeredNoisePattern : public arNoisePattern {
public:
    arLayeredNoisePattern(const arLayeredNoiseParameters& parameters, bool reduceResolution);

    const arLayeredNoiseParameters& Parameters() const { return parameters; }

protected:
    float LayeredSum(float u, float v) const override;
    // The value of one octave at frequency.
    virtual float OctaveValue(float u, float v, float frequency) const = 0;

private:
    arLayeredNoiseParameters parameters;
};

// RawNoise: layered tiling noise; the image tiles seamlessly.
class arNoisePattern_RawNoise : public arLayeredNoisePattern {
public:
    explicit arNoisePattern_RawNoise(const arLayeredNoiseParameters& parameters, bool reduceResolution = false)
        : arLayeredNoisePattern(parameters, reduceResolution) {}

protected:
    float OctaveValue(float u, float v, float frequency) const override;
};

// Rocky: layered turbulence, a rough rock-like pattern.
class arNoisePattern_Rocky : public arLayeredNoisePattern {
public:
    explicit arNoisePattern_Rocky(const arLayeredNoiseParameters& parameters, bool reduceResolution = false)
        : arLayeredNoisePattern(parameters, reduceResolution) {}

protected:
    float OctaveValue(float u, float v, float frequency) const override;
};

// Marble: sine bands across u, shifted by turbulence, summed over the
// octaves and clamped to [−1, 1].
class arNoisePattern_Marble : public arNoisePattern {
public:
    explicit arNoisePattern_Marble(const arMarbleParameters& parameters, bool reduceResolution = false);

    const arMarbleParameters& Parameters() const { return parameters; }

protected:
    float LayeredSum(float u, float v) const override;

private:
    arMarbleParameters parameters;
};

}  // namespace arSurfaceTree
