#pragma once
// arRenderPrograms: the GPU programs of the renderers' shared passes and of the
// roads — "renderProgram" declarations of the host, looked up by name with a
// default made for a missing one. A default declaration has no program object:
// a pass then draws without it.
class veRenderProgram;

namespace arSurfaceTree {

class arRenderPrograms {
public:
    enum Program {
        GENERATE_DISTRIBUTION,
        DISTRIBUTION_TO_ALPHA,
        SURFACE_TYPE_MASK_TO_ALPHA,
        DETAIL_TEXTURE_MASK_TO_ALPHA,
        MERGE_DISTRIBUTION,
        ROADS_FOLLOWING,
        ROADS_TILING,
        COVERAGE,
        NUM_PROGRAMS
    };

    // Looks every program up again in the host's declarations. Renderers do
    // this when they are made, so that the handles always belong to the host
    // that serves the tree; without a live declaration manager the handles
    // are cleared.
    static void LookUp();
    // The program's declaration, or null when it was not looked up.
    static veRenderProgram* Get(Program program);
    // The declaration name of the program ("tilewright/generateDistribution").
    static const char* Name(Program program);
    // Any program by name, made from the default when missing; null without
    // a live declaration manager.
    static veRenderProgram* Find(const char* name);
};

}  // namespace arSurfaceTree
