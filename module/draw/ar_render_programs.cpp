#include "draw/ar_render_programs.h"

#include "api/host_decls.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_blend.h"

namespace arSurfaceTree {

namespace {

const char* const programNames[arRenderPrograms::NUM_PROGRAMS] = {
    "tilewright/generateDistribution",   "tilewright/distributionToAlpha",
    "tilewright/surfaceTypeMaskToAlpha", "tilewright/detailTextureMaskToAlpha",
    "tilewright/mergeDistribution",      "tilewright/roads/following",
    "tilewright/roads/tiling",           "tilewright/coverage",
};

veRenderProgram* programs[arRenderPrograms::NUM_PROGRAMS] = {};

// The module's blend type is registered only while the surface tree system
// is started on a live host: the host's declaration manager unregisters it
// when it goes, so this also tells that the manager can be asked.
bool DeclarationsLive() { return hostDeclManager != nullptr && declBlendType.GetTypeIndex() >= 0; }

}  // namespace

void arRenderPrograms::LookUp() {
    for (int i = 0; i < NUM_PROGRAMS; ++i) programs[i] = Find(programNames[i]);
}

veRenderProgram* arRenderPrograms::Find(const char* name) {
    int type = DeclarationsLive() ? hostDeclManager->GetDeclTypeFromName(DECL_RENDER_PROGRAM) : -1;
    return type >= 0 ? dynamic_cast<veRenderProgram*>(hostDeclManager->FindDecl(type, name, true)) : nullptr;
}

veRenderProgram* arRenderPrograms::Get(Program program) { return programs[program]; }

const char* arRenderPrograms::Name(Program program) { return programNames[program]; }

}  // namespace arSurfaceTree
