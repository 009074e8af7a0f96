/*
 * Registers the noise generator sources, pairs them with their properties classes and supplies the
 * parts of them that need no template. SameParameters decides whether an existing source can serve
 * a parameter set, and FillTexture draws the paged region into memory that arImageManager owns.
 * The pattern does the drawing itself; this code only gives it a region and a buffer.
 */
#include "surfacetree/images/ar_image_generator.h"

#include "surfacetree/images/ar_image_manager.h"
#include "surfacetree/images/ar_image_options.h"
#include "surfacetree/images/ar_image_source_manager.h"

namespace arSurfaceTree {

AR_REGISTER_TYPE(arImage_Generator, arImageSource)
AR_REGISTER_CLASS(arImage_Generator_RawNoise, arImage_Generator)
AR_REGISTER_CLASS(arImage_Generator_Rocky, arImage_Generator)
AR_REGISTER_CLASS(arImage_Generator_Marble, arImage_Generator)
AR_REGISTER_IMAGE_SOURCE(arImage_Generator_Rocky, arImage_Generator_Rocky_Properties)
AR_REGISTER_IMAGE_SOURCE(arImage_Generator_RawNoise, arImage_Generator_RawNoise_Properties)
AR_REGISTER_IMAGE_SOURCE(arImage_Generator_Marble, arImage_Generator_Marble_Properties)

namespace {

// Floats are compared exactly, so the smallest difference in bias or gain makes a different set.
bool SameBaseParameters(const arNoiseParameters& a, const arNoiseParameters& b) {
    return a.resolution == b.resolution && a.seed == b.seed && a.bias == b.bias && a.gain == b.gain;
}

}  // namespace

bool SameParameters(const arLayeredNoiseParameters& a, const arLayeredNoiseParameters& b) {
    return SameBaseParameters(a, b) && a.frequency == b.frequency && a.octaves == b.octaves &&
           a.persistence == b.persistence && a.scaleFactor == b.scaleFactor;
}

bool SameParameters(const arMarbleParameters& a, const arMarbleParameters& b) {
    return SameBaseParameters(a, b) && a.frequency == b.frequency && a.octaves == b.octaves &&
           a.persistence == b.persistence && a.scaleFactor == b.scaleFactor;
}

bool arImage_Generator::ReduceResolution() { return imageOptions.reduceGeneratorResolution; }

bool arImage_Generator::FillTexture() {
    const arImageRegion& region = PagedRegion();
    bytesPerTexel = 1;
    // The manager keeps ownership of the buffer. A 256 by 256 region asks for 65536 bytes, one per
    // texel.
    texture = arImageManager::Get().AllocImageData(this, size_t(region.width * region.height));
    pattern->GenerateRegion(int(region.x), int(region.y), int(region.width), int(region.height), texture);
    return true;
}

}  // namespace arSurfaceTree
