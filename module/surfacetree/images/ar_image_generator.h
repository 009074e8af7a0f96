#pragma once
// The noise generator image sources: square grey images (one byte per texel)
// computed from their parameters instead of read — RawNoise (layered tiling
// noise), Rocky (layered turbulence) and Marble (sine bands shifted by
// turbulence). A source is made once per distinct parameter set and shared;
// it generates its texels only when paged in, and again whenever the region
// changes while the image is larger than the largest image size.
#include <memory>
#include <type_traits>
#include <utility>

#include "surfacetree/images/ar_image_generator_properties.h"
#include "surfacetree/images/ar_image_source.h"
#include "surfacetree/images/noise_generators.h"

namespace arSurfaceTree {

class arImage_Generator : public arImageSource {
public:
    AR_CLASS_TYPE(arImage_Generator)

    int GetWidth() const override { return pattern->Resolution(); }
    int GetHeight() const override { return pattern->Resolution(); }
    int GetComponents() const override { return 1; }
    // The value of texel (x, y): 0 to 1.
    float Sample(int x, int y) const { return pattern->Sample(x, y); }

protected:
    arImage_Generator(int clampMode, std::unique_ptr<arNoisePattern> pattern)
        : arImageSource(clampMode), pattern(std::move(pattern)) {}

    // Paging divides the effective resolution, which the surface tree
    // system's reduceGeneratorResolution switch would limit to 256.
    int PagingWidth() const override { return pattern->EffectiveResolution(); }
    int PagingHeight() const override { return pattern->EffectiveResolution(); }
    bool FillTexture() override;

    // The surface tree system's reduceGeneratorResolution switch.
    static bool ReduceResolution();

    std::unique_ptr<arNoisePattern> pattern;
};

// Parameter sets are equal when every parameter is; the clamp choice is not one.
bool SameParameters(const arLayeredNoiseParameters& a, const arLayeredNoiseParameters& b);
bool SameParameters(const arMarbleParameters& a, const arMarbleParameters& b);

// A generator drawing Pattern, made from Properties: Self is the source class.
template <typename Self, typename Pattern, typename Properties>
class arImage_GeneratorOf : public arImage_Generator {
public:
    using ParameterSet = std::decay_t<decltype(std::declval<const Pattern&>().Parameters())>;

    explicit arImage_GeneratorOf(const ParameterSet& parameters = ParameterSet(), int clampMode = 0)
        : arImage_Generator(clampMode, std::make_unique<Pattern>(parameters, ReduceResolution())) {}

    static Self* CreateFrom(const Properties& properties) {
        return new Self(properties.GetParameters(), properties.GetClampMode());
    }
    static bool Matches(const Self& source, const Properties& properties) {
        return SameParameters(source.GetParameters(), properties.GetParameters());
    }

    const ParameterSet& GetParameters() const { return static_cast<const Pattern&>(*pattern).Parameters(); }
};

class arImage_Generator_RawNoise : public arImage_GeneratorOf<arImage_Generator_RawNoise, arNoisePattern_RawNoise,
                                                              arImage_Generator_RawNoise_Properties> {
public:
    AR_CLASS_TYPE(arImage_Generator_RawNoise)
    AR_CLASS_CREATABLE(arImage_Generator_RawNoise)
    using arImage_GeneratorOf::arImage_GeneratorOf;
};

class arImage_Generator_Rocky
    : public arImage_GeneratorOf<arImage_Generator_Rocky, arNoisePattern_Rocky, arImage_Generator_Rocky_Properties> {
public:
    AR_CLASS_TYPE(arImage_Generator_Rocky)
    AR_CLASS_CREATABLE(arImage_Generator_Rocky)
    using arImage_GeneratorOf::arImage_GeneratorOf;
};

class arImage_Generator_Marble
    : public arImage_GeneratorOf<arImage_Generator_Marble, arNoisePattern_Marble, arImage_Generator_Marble_Properties> {
public:
    AR_CLASS_TYPE(arImage_Generator_Marble)
    AR_CLASS_CREATABLE(arImage_Generator_Marble)
    using arImage_GeneratorOf::arImage_GeneratorOf;
};

}  // namespace arSurfaceTree
