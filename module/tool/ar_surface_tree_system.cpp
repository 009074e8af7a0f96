#include "tool/ar_surface_tree_system.h"

#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/decls/ar_decl_stamp_material.h"
#include "surfacetree/decls/ar_image_manager.h"
#include "surfacetree/decls/ar_road_template.h"
#include "surfacetree/decls/ar_stamp_rasterizer.h"
#include "surfacetree/document/ar_conversion_commands.h"
#include "surfacetree/images/ar_image_source_manager.h"
#include "surfacetree/images/image_source_types.h"
#include "surfacetree/renderers/ar_triangle_grid.h"
#include "tool/host_services.h"

namespace {

// The declaration folders, each read into its type.
const char* const roadTemplateFolder = "tilewright/roadtemplates";
const char* const roadTemplateExtension = ".rtl";
const char* const blendFolder = "tilewright/blends";
const char* const blendExtension = ".blend";
const char* const stampFolder = "tilewright/stamps";
const char* const stampExtension = ".stamp";

}  // namespace

const char* const arSurfaceTreeSystem::builtInBlendNames[numBuiltInBlends] = {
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

arSurfaceTreeSystem::arSurfaceTreeSystem() = default;
arSurfaceTreeSystem::~arSurfaceTreeSystem() = default;

arSurfaceTree::arDeclBlend* arSurfaceTreeSystem::BuiltInBlend(const char* name) const {
    for (int i = 0; i < numBuiltInBlends; ++i)
        if (veStr::Icmp(builtInBlendNames[i], name) == 0) return builtInBlends[i];
    return nullptr;
}

void arSurfaceTreeSystem::Startup(bool withRenderer) {
    arSurfaceTree::declRoadTemplateType.Register(roadTemplateFolder, roadTemplateExtension);
    arSurfaceTree::declBlendType.Register(blendFolder, blendExtension);
    arSurfaceTree::declStampMaterialType.Register(stampFolder, stampExtension);
    stampMaterialType = hostDeclManager->GetDeclTypeFromName(arSurfaceTree::declStampMaterialInfo.name);

    arSurfaceTree::RegisterImageSourceTypes(arSurfaceTree::arImageSourceManager::Get());
    arSurfaceTree::arImageManager::Get().Reset();
    if (withRenderer) {
        largestImageSize = arSurfaceTree::arImageManager::ChooseLargestImageSize();
        for (int i = 0; i < numBuiltInBlends; ++i)
            builtInBlends[i] = arSurfaceTree::declBlendType.Find(builtInBlendNames[i]);
        stampRasterizer = std::make_unique<arSurfaceTree::arStampRasterizer>();
    }

    for (const arSurfaceTree::arConversionCommand& command : arSurfaceTree::conversionCommands)
        hostCommandSystem->AddCommand(command.name, command.function, command.flags, command.description);
}

veFramebuffer* arSurfaceTreeSystem::LargeScratchFramebuffer() {
    if (largestImageSize < 0 || largeScratchAsked) return largeScratchFramebuffer;
    largeScratchAsked = true;
    largeScratchFramebuffer = arSurfaceTree::arImageManager::AcquireLargeScratchFramebuffer(largestImageSize);
    return largeScratchFramebuffer;
}

const arSurfaceTree::arTriangleGrid& arSurfaceTreeSystem::TriangleGrid(const veSurface& model) {
    if (!triangleGrid || !triangleGrid->Describes(model))
        triangleGrid = std::make_unique<arSurfaceTree::arTriangleGrid>(model);
    return *triangleGrid;
}

void arSurfaceTreeSystem::Shutdown() {
    if (largeScratchFramebuffer != nullptr) {
        hostFramebufferManager->Release(largeScratchFramebuffer);
        largeScratchFramebuffer = nullptr;
    }
    largeScratchAsked = false;
    triangleGrid.reset();
    for (arSurfaceTree::arDeclBlend*& blend : builtInBlends) blend = nullptr;
    stampRasterizer.reset();

    // The declarations go before the sources: their images hold sources.
    arSurfaceTree::declRoadTemplateType.Unregister(roadTemplateFolder, roadTemplateExtension);
    arSurfaceTree::declBlendType.Unregister(blendFolder, blendExtension);
    arSurfaceTree::declStampMaterialType.Unregister(stampFolder, stampExtension);

    arSurfaceTree::arImageSourceManager::Get().DestroyAllSources();
    arSurfaceTree::arImageManager::Get().FreeBuffers();
    arSurfaceTree::arImageManager::Destroy();
    arSurfaceTree::arImageSourceManager::Destroy();
    largestImageSize = -1;

    for (const arSurfaceTree::arConversionCommand& command : arSurfaceTree::conversionCommands)
        hostCommandSystem->RemoveCommand(command.name);
}
