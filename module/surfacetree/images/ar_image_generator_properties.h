#pragma once
// Properties of the noise generator images. Every generator has a resolution,
// a seed and Perlin's bias and gain; RawNoise and Rocky add a frequency, a
// number of octaves, a persistence and a scale factor, and Marble the same
// with a two-part frequency and a three-part scale factor.
//
// Keyword lines, in the order they are written:
//     resolution 256  seed 1234  bias 0.5  gain 0.5
//     frequency 1  octaves 8  persistence 0.25  scaleFactor 2            (RawNoise, Rocky)
//     frequency ( 1 1.6 )  octaves 8  persistence 0.25  scaleFactor ( 2 1 2 )  (Marble)
// A frequency or scale factor (its first part for Marble) that is not a
// positive number is warned about: no noise is made at the frequencies it gives.
// Resolution is read within 0 to 65536 and octaves within 0 to 32 (each octave
// costs a pass over every texel, and beyond 32 the frequencies pass any
// resolution); a value outside is warned about and the nearest limit is used.
#include "surfacetree/images/ar_image_properties.h"
#include "surfacetree/images/noise_generators.h"

namespace arSurfaceTree {

// The defaults: resolution 256, the host's next seed value, bias and gain 0.5.
class arImage_Generator_Properties
    : public arUtility::arWithKeywordRows<arImage_Generator_Properties, arImageProperties> {
public:
    AR_CLASS_TYPE(arImage_Generator_Properties)

    // The ranges the file reader keeps resolution and octaves within.
    static constexpr int lowestResolution = 0;
    static constexpr int highestResolution = 65536;
    static constexpr int mostOctaves = 32;

    arProperties::arPropertyValue<int>& Resolution() { return resolution; }
    arProperties::arPropertyValue<int>& Seed() { return seed; }
    arProperties::arPropertyValue<float>& Bias() { return bias; }
    arProperties::arPropertyValue<float>& Gain() { return gain; }

protected:
    // Copies the parameters every generator has.
    void GetBaseParameters(arNoiseParameters& parameters) const;

private:
    arProperties::arPropertyValue<int> resolution;
    arProperties::arPropertyValue<int> seed;  // written unsigned
    arProperties::arPropertyValue<float> bias;
    arProperties::arPropertyValue<float> gain;

    static const arProperties::arPropertyRows<arImage_Generator_Properties> propertyRows;
};

// The parameters RawNoise and Rocky share.
class arImage_Generator_LayeredProperties
    : public arUtility::arWithKeywordRows<arImage_Generator_LayeredProperties, arImage_Generator_Properties> {
public:
    // Not a type of its own, but its table is that of RawNoise and Rocky.
    template <typename>
    friend class arUtility::arClassPropertyRows;
    template <typename, typename>
    friend class arUtility::arWithPropertyRows;

    // The generator's parameters as the properties hold them now.
    arLayeredNoiseParameters GetParameters() const;

    arProperties::arPropertyValue<float>& Frequency() { return frequency; }
    arProperties::arPropertyValue<int>& Octaves() { return octaves; }
    arProperties::arPropertyValue<float>& Persistence() { return persistence; }
    arProperties::arPropertyValue<float>& ScaleFactor() { return scaleFactor; }

private:
    arProperties::arPropertyValue<float> frequency;
    arProperties::arPropertyValue<int> octaves;
    arProperties::arPropertyValue<float> persistence;
    arProperties::arPropertyValue<float> scaleFactor;

    static const arProperties::arPropertyRows<arImage_Generator_LayeredProperties> propertyRows;
};

class arImage_Generator_RawNoise_Properties : public arImage_Generator_LayeredProperties {
public:
    AR_CLASS_TYPE(arImage_Generator_RawNoise_Properties)
    AR_CLASS_CREATABLE(arImage_Generator_RawNoise_Properties)
    const char* GetSourceTypeName() const override { return "arImage_Generator_RawNoise"; }
};

class arImage_Generator_Rocky_Properties : public arImage_Generator_LayeredProperties {
public:
    AR_CLASS_TYPE(arImage_Generator_Rocky_Properties)
    AR_CLASS_CREATABLE(arImage_Generator_Rocky_Properties)
    const char* GetSourceTypeName() const override { return "arImage_Generator_Rocky"; }
};

class arImage_Generator_Marble_Properties
    : public arUtility::arWithKeywordRows<arImage_Generator_Marble_Properties, arImage_Generator_Properties> {
public:
    AR_CLASS_TYPE(arImage_Generator_Marble_Properties)
    AR_CLASS_CREATABLE(arImage_Generator_Marble_Properties)

    const char* GetSourceTypeName() const override { return "arImage_Generator_Marble"; }

    arMarbleParameters GetParameters() const;

    arProperties::arPropertyValue<veVec2>& Frequency() { return frequency; }
    arProperties::arPropertyValue<int>& Octaves() { return octaves; }
    arProperties::arPropertyValue<float>& Persistence() { return persistence; }
    arProperties::arPropertyValue<veVec3>& ScaleFactor() { return scaleFactor; }

private:
    arProperties::arPropertyValue<veVec2> frequency;
    arProperties::arPropertyValue<int> octaves;
    arProperties::arPropertyValue<float> persistence;
    arProperties::arPropertyValue<veVec3> scaleFactor;

    static const arProperties::arPropertyRows<arImage_Generator_Marble_Properties> propertyRows;
};

}  // namespace arSurfaceTree
