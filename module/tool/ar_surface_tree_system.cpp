/*
 * Brings up and takes down the state that surrounds a compile: three declaration types tied to
 * their folders, the image manager and the conversion commands. Startup and Shutdown take the same
 * folder and extension constants and walk the same command table, so what one adds the other
 * removes. Between them, HasBuiltInDeclarations checks the blends and GPU programs by name. It
 * needs Startup first, because it asks the blend type for the index under which it was registered.
 */
#include "tool/ar_surface_tree_system.h"

#include "api/host_decls.h"
#include "draw/ar_render_programs.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/decls/ar_decl_stamp_material.h"
#include "surfacetree/decls/ar_road_template.h"
#include "surfacetree/document/ar_conversion_commands.h"
#include "surfacetree/images/ar_image_manager.h"
#include "surfacetree/images/ar_image_options.h"
#include "surfacetree/images/ar_image_source_manager.h"
#include "surfacetree/renderers/ar_compile_context.h"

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
    // A negative type index skips the lookup, so an unknown type counts as not defined.
    const veDecl* decl = type >= 0 ? hostDeclManager->FindDecl(type, name, false) : nullptr;
    return decl != nullptr && !decl->IsDefault();
}

bool WarnUnlessDefined(int type, const char* what, const char* name, const char* folder) {
    if (IsDefined(type, name)) return true;
    hostConsole->Warning("the %s '%s' is not defined or does not parse (%s)", what, name, folder);
    return false;
}

}  // namespace

void arSurfaceTreeSystem::Startup(bool withRenderer) {
    arSurfaceTree::declRoadTemplateType.Register(roadTemplateFolder, roadTemplateExtension);
    arSurfaceTree::declBlendType.Register(blendFolder, blendExtension);
    arSurfaceTree::declStampMaterialType.Register(stampFolder, stampExtension);

    arSurfaceTree::arImageManager::Get().Reset();
    if (withRenderer)
        arSurfaceTree::imageOptions.largestImageSize = arSurfaceTree::arImageManager::ChooseLargestImageSize();

    for (const arSurfaceTree::arConversionCommand& command : arSurfaceTree::conversionCommands)
        hostCommandSystem->AddCommand(command.name, command.function, command.flags, command.description);
}

bool arSurfaceTreeSystem::HasBuiltInDeclarations() {
    bool complete = true;
    // The &= does not short-circuit as && would, so the check runs for every name and one pass
    // warns about all that is missing.
    for (const char* name : arSurfaceTree::arCompileContext::builtInBlendNames)
        complete &= WarnUnlessDefined(arSurfaceTree::declBlendType.GetTypeIndex(), "built-in blend", name, blendFolder);
    // Programs are a type of the host, so their index comes from its name and not from a type
    // registered in Startup. Should it come back negative, IsDefined reports each program as
    // missing.
    int programType = hostDeclManager->GetDeclTypeFromName(DECL_RENDER_PROGRAM);
    for (int i = 0; i < arSurfaceTree::arRenderPrograms::NUM_PROGRAMS; ++i) {
        const char* name = arSurfaceTree::arRenderPrograms::Name(arSurfaceTree::arRenderPrograms::Program(i));
        complete &= WarnUnlessDefined(programType, "program", name, "renderprogs");
    }
    if (!complete) hostConsole->Warning("the data folders lack built-in declarations: the compile does not start");
    return complete;
}

void arSurfaceTreeSystem::Shutdown() {
    // The declarations go before the sources: their images hold sources.
    arSurfaceTree::declRoadTemplateType.Unregister(roadTemplateFolder, roadTemplateExtension);
    arSurfaceTree::declBlendType.Unregister(blendFolder, blendExtension);
    arSurfaceTree::declStampMaterialType.Unregister(stampFolder, stampExtension);

    // Both managers are emptied through Get() before either is destroyed.
    arSurfaceTree::arImageSourceManager::Get().DestroyAllSources();
    arSurfaceTree::arImageManager::Get().FreeBuffers();
    arSurfaceTree::arImageManager::Destroy();
    arSurfaceTree::arImageSourceManager::Destroy();
    // Startup(false) does not write this field. Without the reset, a start without a renderer
    // would keep the size chosen for an earlier compile.
    arSurfaceTree::imageOptions.largestImageSize = -1;

    for (const arSurfaceTree::arConversionCommand& command : arSurfaceTree::conversionCommands)
        hostCommandSystem->RemoveCommand(command.name);
}
