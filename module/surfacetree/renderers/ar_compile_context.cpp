/*
 * Holds what the draws of one compile share, made partly at construction and partly on demand. The
 * constructor fixes the image size, creates the cache and rasteriser and looks up the blends. The
 * scratch framebuffer and triangle grid wait for their first request. Blend names resolve through
 * one index into two parallel arrays.
 */
#include "surfacetree/renderers/ar_compile_context.h"

#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_image_manager.h"
#include "surfacetree/images/ar_image_options.h"
#include "surfacetree/renderers/ar_composite_cache.h"
#include "surfacetree/renderers/ar_stamp_rasterizer.h"
#include "surfacetree/renderers/ar_triangle_grid.h"

namespace arSurfaceTree {

arCompileContext* arCompileContext::current = nullptr;

// Position matters: entry i names the blend in builtInBlends[i]. "ADDNORMALS" matches index 4, so
// BuiltInBlend returns builtInBlends[4].
const char* const arCompileContext::builtInBlendNames[numBuiltInBlends] = {
    "blendWithParallelProjection",
    "blendWithParallelProjectionAndProjectionPattern",
    "heightMapWithParallelProjection",
    "heightMapWithParallelProjectionAndProjectionPattern",
    "addNormals",
    "addNormalsWithHeightMaps",
    "addNormalsWithParallelProjection",
    "addNormalsWithParallelProjectionAndProjectionPattern",
    "addNormalsWithHeightMapsAndParallelProjection",
    "addNormalsWithHeightMapsAndParallelProjectionAndProjectionPattern",
    "addHeightMaps",
    "addHeightMapsWithParallelProjection",
    "addHeightMapsWithParallelProjectionAndProjectionPattern",
};

// The size is copied once, so the cache and the scratch framebuffer agree on it. It must stay
// declared before compositeCache, since members initialise in declaration order.
arCompileContext::arCompileContext(arRootNode& tree, const arCompileSettings& settings)
    : tree(tree),
      settings(settings),
      largestImageSize(imageOptions.largestImageSize),
      compositeCache(std::make_unique<arCompositeCache>(largestImageSize, compositeCacheBytes)),
      stampRasterizer(std::make_unique<arStampRasterizer>(tree)) {
    for (int i = 0; i < numBuiltInBlends; ++i) builtInBlends[i] = declBlendType.Find(builtInBlendNames[i]);
}

arCompileContext::~arCompileContext() {
    // The cache's framebuffers and the rasteriser's go back before the scratch.
    compositeCache.reset();
    stampRasterizer.reset();
    if (largeScratchFramebuffer != nullptr) hostFramebufferManager->Release(largeScratchFramebuffer);
}

veFramebuffer* arCompileContext::LargeScratchFramebuffer() {
    // Tests the flag, not the pointer, so a failed acquisition is not repeated and later calls
    // return null at once.
    if (largeScratchAsked) return largeScratchFramebuffer;
    largeScratchAsked = true;
    largeScratchFramebuffer = arImageManager::AcquireLargeScratchFramebuffer(largestImageSize);
    return largeScratchFramebuffer;
}

arCompositeCache& arCompileContext::CompositeCache() { return *compositeCache; }

const arTriangleGrid& arCompileContext::TriangleGrid(const veSurface& model) {
    // Replacing the grid destroys the old one, so a reference returned for another model is no
    // longer valid afterwards. Alternating between two models rebuilds the grid on each switch.
    if (!triangleGrid || !triangleGrid->Describes(model)) triangleGrid = std::make_unique<arTriangleGrid>(model);
    return *triangleGrid;
}

arDeclBlend* arCompileContext::BuiltInBlend(const char* name) const {
    int index = BuiltInBlendIndex(name);
    return index >= 0 ? builtInBlends[index] : nullptr;
}

bool arCompileContext::IsBuiltInBlendName(const char* name) { return BuiltInBlendIndex(name) >= 0; }

int arCompileContext::BuiltInBlendIndex(const char* name) {
    for (int i = 0; i < numBuiltInBlends; ++i)
        if (veStr::Icmp(builtInBlendNames[i], name) == 0) return i;
    return -1;
}

}  // namespace arSurfaceTree
