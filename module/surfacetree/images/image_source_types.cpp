/*
 * Pairs each image source class with its properties class in the given manager, under a name
 * string.
 */
#include "surfacetree/images/image_source_types.h"

#include "surfacetree/images/ar_dynamic_texture.h"
#include "surfacetree/images/ar_geometry_based.h"
#include "surfacetree/images/ar_image_generator.h"
#include "surfacetree/images/ar_image_source_manager.h"
#include "surfacetree/images/ar_texture_tga.h"
#include "surfacetree/images/ar_texture_tga_properties.h"

namespace arSurfaceTree {

void RegisterImageSourceTypes(arImageSourceManager& manager) {
    // The string is the one arTextureTGA_Properties::GetSourceTypeName returns, so the two
    // spellings must stay alike. The template arguments run source class first, properties class
    // second, here and in the calls below.
    manager.RegisterType<arTextureTGA, arTextureTGA_Properties>("arTextureTGA");
    manager.RegisterType<arImage_Generator_Rocky, arImage_Generator_Rocky_Properties>("arImage_Generator_Rocky");
    manager.RegisterType<arImage_Generator_RawNoise, arImage_Generator_RawNoise_Properties>(
        "arImage_Generator_RawNoise");
    manager.RegisterType<arImage_Generator_Marble, arImage_Generator_Marble_Properties>("arImage_Generator_Marble");
    manager.RegisterType<arGeometryBased, arGeometryBased_Properties>("arGeometryBased");
    manager.RegisterType<arDynamicTexture, arDynamicTexture_Properties>("arDynamicTexture");
}

}  // namespace arSurfaceTree
