#pragma once
// arRenderPrograms: every GPU program the module draws with — "renderProgram"
// declarations of the host, listed here once. The surface tree system checks
// that the data folders define each of them before a compile or a check
// starts. A lookup makes a default declaration for a missing one; a default
// has no program object, and a pass then draws without it.
class veRenderProgram;

namespace arSurfaceTree {

class arRenderPrograms {
public:
    enum Program {
        // the painting layers' shared passes
        GENERATE_DISTRIBUTION,
        DISTRIBUTION_TO_ALPHA,
        SURFACE_TYPE_MASK_TO_ALPHA,
        DETAIL_TEXTURE_MASK_TO_ALPHA,
        MERGE_DISTRIBUTION,
        COVERAGE,
        // roads
        ROADS_FOLLOWING,
        ROADS_TILING,
        // stamps: the stamp itself, and its normals, surface type and detail
        // mask in a compile; outside a compile its normals are added by the
        // editor's program
        STAMP,
        STAMP_ADD_NORMALS,
        STAMP_SURFACE_TYPE,
        STAMP_DETAIL_TEXTURE_MASK,
        STAMP_EDITOR_ADD_NORMALS,
        // geometry-based distributions
        GEOMETRY_BASED_DISTRIBUTION,
        NUM_PROGRAMS
    };

    // Looks the shared passes' programs up again in the host's declarations
    // (Get). Renderers do this when they are made, so that the handles always
    // belong to the host that serves the tree; without a live declaration
    // manager the handles are cleared.
    static void LookUp();
    // The program's declaration as LookUp last found it, or null.
    static veRenderProgram* Get(Program program);
    // The program's declaration, looked up now, made from the default when
    // missing; null without a live declaration manager.
    static veRenderProgram* Find(Program program);
    // The declaration name of the program ("tilewright/generateDistribution").
    static const char* Name(Program program);
};

}  // namespace arSurfaceTree
