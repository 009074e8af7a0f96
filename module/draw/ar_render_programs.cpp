#include "draw/ar_render_programs.h"

#include "api/host_decls.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_blend.h"

namespace arSurfaceTree {

namespace {

const char* const programNames[arRenderPrograms::NUM_PROGRAMS] = {
    "tilewright/generateDistribution",
    "tilewright/distributionToAlpha",
    "tilewright/surfaceTypeMaskToAlpha",
    "tilewright/detailTextureMaskToAlpha",
    "tilewright/mergeDistribution",
    "tilewright/coverage",
    "tilewright/roads/following",
    "tilewright/roads/tiling",
    "tools/imprint/rasterizeStamp",
    "tools/tilewright/rasterizeStampAddNormals",
    "tools/tilewright/rasterizeStampSurfaceType",
    "tools/tilewright/rasterizeStampDetailTextureMask",
    "tools/imprint/rasterizeStampAddNormals",
    "tilewright/geometryBasedDistribution",
};

veRenderProgram* programs[arRenderPrograms::NUM_PROGRAMS] = {};

// The module's blend type is registered only while the surface tree system
// is started on a live host: the host's declaration manager unregisters it
// when it goes, so this also tells that the manager can be asked.
bool DeclarationsLive() { return hostDeclManager != nullptr && declBlendType.GetTypeIndex() >= 0; }

}  // namespace

void arRenderPrograms::LookUp() {
    for (int i = 0; i < NUM_PROGRAMS; ++i) programs[i] = Find(Program(i));
}

veRenderProgram* arRenderPrograms::Find(Program program) {
    int type = DeclarationsLive() ? hostDeclManager->GetDeclTypeFromName(DECL_RENDER_PROGRAM) : -1;
    if (type < 0) return nullptr;
    return dynamic_cast<veRenderProgram*>(hostDeclManager->FindDecl(type, programNames[program], true));
}

veRenderProgram* arRenderPrograms::Get(Program program) { return programs[program]; }

const char* arRenderPrograms::Name(Program program) { return programNames[program]; }

}  // namespace arSurfaceTree
