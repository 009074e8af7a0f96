#pragma once
// arScreenPass: one screen-filling pass of the renderers' shared passes — the
// standard set-up of a framebuffer attachment as an orthographic (0, 1, 0, 1)
// target with depth testing and culling off, an ARB vertex and fragment
// program, a quad with per-unit texture coordinates, and the clean-up.
//
//     arScreenPass pass(framebuffer, attachment, width, height, program);
//     pass.VertexParameter(0, ...);
//     pass.DrawQuad(coordinates, 3);
//     pass.Finish(3);
#include "lib/ve_vector.h"

class veFramebuffer;
class veRenderProgram;
class veTexture;

namespace arSurfaceTree {

struct arImageSlot;

// Texture coordinates s0, t0, s1, t1 of one texture unit over the quad.
struct arUnitCoordinates {
    float st[4] = {0, 0, 1, 1};
};

class arScreenPass {
public:
    // Selects the attachment of framebuffer as target, sets the render state
    // (0x10000, no culling), viewport, scissor and matrices for width × height,
    // and binds program when it has a program object (with both program
    // targets enabled); null or a default declaration draws without one.
    arScreenPass(veFramebuffer& framebuffer, int attachment, int width, int height, veRenderProgram* program);
    arScreenPass(const arScreenPass&) = delete;
    arScreenPass& operator=(const arScreenPass&) = delete;

    // Set the program's local parameters; nothing without a program.
    void VertexParameter(int index, const veVec4& value) const;
    void FragmentParameter(int index, const veVec4& value) const;

    // Draws the quad (0, 0), (1, 0), (1, 1), (0, 1) with the coordinates of
    // units 0 to numUnits - 1 at its corners.
    static void DrawQuad(const arUnitCoordinates* coordinates, int numUnits);
    // Disables the program targets, unbinds units numUnits - 1 down to 0 and
    // binds the default framebuffer.
    void Finish(int numUnits) const;

    // Binds texture to a texture unit.
    static void BindTexture(int unit, veTexture& texture);
    // Binds the slot's selected image to a texture unit and returns its
    // coordinates; a slot that cannot be bound leaves the unit white (the
    // host's unbound texture) and gets (0, 0) to (1, 1). False in that case.
    static bool BindSlot(int unit, const arImageSlot& slot, bool clampToEdge, arUnitCoordinates& coordinates);
    // Unbinds texture units numUnits - 1 down to 0, or one unit.
    static void UnbindUnits(int numUnits);
    static void UnbindUnit(int unit);

private:
    bool hasProgram = false;
};

}  // namespace arSurfaceTree
