#include "tool/ar_surface_tree_system.h"

#include "api/host_decls.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/decls/ar_decl_stamp_material.h"
#include "surfacetree/decls/ar_image_manager.h"
#include "surfacetree/decls/ar_road_template.h"
#include "surfacetree/decls/ar_stamp_rasterizer.h"
#include "surfacetree/document/ar_conversion_commands.h"
#include "surfacetree/images/ar_image_source_manager.h"
#include "surfacetree/images/image_source_types.h"
#include "surfacetree/renderers/ar_composite_cache.h"
#include "surfacetree/renderers/ar_render_programs.h"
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

// Whether a file defines the declaration and it parsed: a missing one may
// have been made from the default by an earlier lookup.
bool IsDefined(int type, const char* name) {
    const veDecl* decl = type >= 0 ? hostDeclManager->FindDecl(type, name, false) : nullptr;
    return decl != nullptr && !decl->IsDefault();
}

bool WarnUnlessDefined(int type, const char* what, const char* name, const char* folder) {
    if (IsDefined(type, name)) return true;
    hostConsole->Warning("the %s '%s' is not defined or does not parse (%s)", what, name, folder);
    return false;
}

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

bool arSurfaceTreeSystem::HasBuiltInDeclarations() const {
    bool complete = true;
    for (const char* name : builtInBlendNames)
        complete &= WarnUnlessDefined(arSurfaceTree::declBlendType.GetTypeIndex(), "built-in blend", name, blendFolder);
    int programType = hostDeclManager->GetDeclTypeFromName(DECL_RENDER_PROGRAM);
    for (int i = 0; i < arSurfaceTree::arRenderPrograms::NUM_PROGRAMS; ++i) {
        const char* name = arSurfaceTree::arRenderPrograms::Name(arSurfaceTree::arRenderPrograms::Program(i));
        complete &= WarnUnlessDefined(programType, "program", name, "renderprogs");
    }
    if (!complete) hostConsole->Warning("the data folders lack built-in declarations: the compile does not start");
    return complete;
}

veFramebuffer* arSurfaceTreeSystem::LargeScratchFramebuffer() {
    if (largestImageSize < 0 || largeScratchAsked) return largeScratchFramebuffer;
    largeScratchAsked = true;
    largeScratchFramebuffer = arSurfaceTree::arImageManager::AcquireLargeScratchFramebuffer(largestImageSize);
    return largeScratchFramebuffer;
}

arSurfaceTree::arCompositeCache* arSurfaceTreeSystem::CompositeCache() {
    if (largestImageSize < 0) return nullptr;
    if (!compositeCache)
        compositeCache = std::make_unique<arSurfaceTree::arCompositeCache>(largestImageSize, compositeCacheBytes);
    return compositeCache.get();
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
    compositeCache.reset();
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
