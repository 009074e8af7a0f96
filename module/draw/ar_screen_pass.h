#pragma once
// arRenderGuard and arScreenPass: how a renderer draws (the GL contract they
// keep is stated in ar_node_visual.h).
//
// arRenderGuard holds what one draw changed and gives it back when it goes out
// of scope, whether the draw returned or threw. Bind every texture unit and
// apply the blend of the draw through it, and make every pass of the draw
// with it:
//
//     arRenderGuard guard;
//     arUnitCoordinates coordinates[2];
//     guard.BindSlot(0, distributionSlot, clamp, coordinates[0]);
//     guard.BindTexture(1, *image);
//     arScreenPass pass(guard, framebuffer, attachment, width, height, program);
//     pass.VertexParameter(0, ...);
//     arScreenPass::DrawQuad(coordinates, 2);
//     // the guard's release: program targets off, units 1 and 0 released,
//     // the default framebuffer bound
//
// Slots are bound before the pass: paging an image in is free to use GL. A
// draw that needs another pass's result (a distribution, a composite) runs
// that pass before it makes its own guard, since the other pass releases its
// units when it ends.
//
// arScreenPass is one screen-filling pass: a framebuffer attachment set up as
// an orthographic (0, 1, 0, 1) target with depth testing and culling off, an
// ARB vertex and fragment program, and a quad with per-unit texture coordinates.
//
// arMeshPass draws a mesh's triangles instead of the quad, seen through an
// orthographic view of a rectangle of the mesh's own coordinates (arMeshView).
#include <cstdint>

#include "lib/ve_vector.h"

class veFramebuffer;
class veRenderProgram;
class veSurface;
class veTexture;

namespace arSurfaceTree {

class arBlendOp;
class arDeclBlend;
class arImage;
struct arImageSlot;

// Texture coordinates s0, t0, s1, t1 of one texture unit over the quad.
struct arUnitCoordinates {
    float st[4] = {0, 0, 1, 1};
};

class arRenderGuard {
public:
    arRenderGuard() = default;
    arRenderGuard(const arRenderGuard&) = delete;
    arRenderGuard& operator=(const arRenderGuard&) = delete;
    // Gives back what the draw changed, in this order: finishes the blend
    // applied through the guard; turns the scissor test off when RestrictTo
    // turned it on; turns both program targets off when a pass turned them on; gives the textures bound texel for
    // texel their filters back; releases the units bound through the guard, highest first (each gets the host's
    // white texture and is switched off, so that a later fixed-function draw does not sample units it never bound);
    // binds the default framebuffer when a pass bound one. Never throws.
    ~arRenderGuard();

    // Binds texture to a texture unit.
    void BindTexture(int unit, veTexture& texture);
    // Binds a texture that the draw reads texel for texel — as large as the
    // target and read at the pixel each texel lies under — sampling the
    // nearest texel until the guard is released: at a texel's centre a
    // filtered read gives the same value, at more cost.
    void BindTexelForTexel(int unit, veTexture& texture);
    // Binds the slot's selected image to a texture unit and returns its
    // coordinates; a slot that cannot be bound leaves the unit white (the
    // host's unbound texture) and gets (0, 0) to (1, 1). False in that case.
    bool BindSlot(int unit, const arImageSlot& slot, bool clampToEdge, arUnitCoordinates& coordinates);
    // Binds the slot's whole image to a texture unit, or white when it cannot.
    void BindWholeImage(int unit, const arImageSlot& slot, bool clampToEdge);
    // Binds the whole of an image that fills no slot (a stamp material's) to a
    // texture unit, paged in with the image manager's clamp option; white when
    // the image is null, has no source or cannot be paged in.
    void BindWholeImage(int unit, const arImage* image, int clampOption);
    // Puts the blend into effect with the node's four parameters until the
    // guard is released; one blend per guard.
    void ApplyBlend(arDeclBlend& blend, const float parameters[4]);
    // Draws reach only the rectangle of width × height pixels at (x, y) of
    // the target until the guard is released (the scissor test); call it
    // after making the pass, which sets the box to the whole target.
    void RestrictTo(int x, int y, int width, int height);

private:
    friend class arScreenPass;

    // Selects the unit and counts it as bound, before anything that may throw.
    void SelectUnit(int unit);

    // A texture bound texel for texel and the filters it had.
    struct arNearestTexture {
        int unit = 0;
        veTexture* texture = nullptr;
        int minFilter = 0, magFilter = 0;
    };
    static constexpr int maxNearestTextures = 4;

    uint32_t boundUnits = 0;  // bit n: unit n
    arNearestTexture nearestTextures[maxNearestTextures];
    int numNearestTextures = 0;
    arBlendOp* appliedBlend = nullptr;
    bool scissorTest = false;
    bool programTargets = false;
    bool framebufferBound = false;
};

// Counts the texels a screen pass leaves above 0: Begin, with the pass's
// target bound, clears it to 0 and discards by the alpha test the fragments
// whose alpha is at most a quarter of an 8-bit step, which would be stored as
// 0 all the same, while an occlusion query counts the others; End puts the
// alpha test back off. Made to count only texels at full alpha, it discards
// every fragment whose alpha is below 1 instead. Without occlusion queries
// nothing is counted: Any holds, All does not.
class arTexelCount {
public:
    enum arThreshold { ABOVE_ZERO, AT_ONE };

    explicit arTexelCount(arThreshold threshold = ABOVE_ZERO);
    ~arTexelCount();
    arTexelCount(const arTexelCount&) = delete;
    arTexelCount& operator=(const arTexelCount&) = delete;

    void Begin();
    void End();
    // Whether any texel was counted; waits for the pass to be drawn.
    bool Any();
    // Whether `texels` were counted, every one the pass drew.
    bool All(uint64_t texels);

private:
    // The texels counted; `unknown` without occlusion queries.
    uint64_t Counted(uint64_t unknown);

    arThreshold threshold;
    unsigned query = 0;
    bool counting = false;
};

class arScreenPass {
public:
    // Selects the attachment of framebuffer as target, sets the render state
    // (0x10000, no culling), viewport, scissor and matrices for width × height,
    // and binds program when it has a program object (with both program
    // targets enabled); null or a default declaration draws without one. The
    // guard gives the framebuffer and the program targets back.
    arScreenPass(arRenderGuard& guard, veFramebuffer& framebuffer, int attachment, int width, int height,
                 veRenderProgram* program);
    arScreenPass(const arScreenPass&) = delete;
    arScreenPass& operator=(const arScreenPass&) = delete;

    // Set the program's local parameters; nothing without a program.
    void VertexParameter(int index, const veVec4& value) const;
    void FragmentParameter(int index, const veVec4& value) const;

    // Draws the quad (0, 0), (1, 0), (1, 1), (0, 1) with the coordinates of
    // units 0 to numUnits - 1 at its corners.
    static void DrawQuad(const arUnitCoordinates* coordinates, int numUnits);

    // Copies attachment `source` of the pass's framebuffer, texel for texel,
    // into the texture of the pass's target attachment (a copy inside GL, no
    // draw), binding that texture to unit 0 through the guard. Source and
    // target are the same size.
    void CopyIntoTarget(arRenderGuard& guard, int source) const;

private:
    veFramebuffer& framebuffer;
    int attachment;
    int width;
    int height;
    bool hasProgram = false;
};

// The rectangle of a mesh's own coordinates that a mesh pass shows: x0 at the
// target's left edge and x1 at its right, y0 at row 0 and y1 past the last
// row; depths from nearZ to farZ.
struct arMeshView {
    float x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    float nearZ = -1, farZ = 1;

    // The view of a rectangle given as s0, t0, s1, t1 (arRenderTargets::rectangle).
    static arMeshView OfRectangle(const float rectangle[4]) {
        return {rectangle[0], rectangle[2], rectangle[1], rectangle[3]};
    }
};

class arMeshPass : public arScreenPass {
public:
    // A screen pass (target, state, program) that shows view instead of the quad's (0, 1, 0, 1).
    arMeshPass(arRenderGuard& guard, veFramebuffer& framebuffer, int attachment, int width, int height,
               veRenderProgram* program, const arMeshView& view);

    // Shows view on the target the last screen pass of the draw selected: a
    // draw that blends a mesh over the accumulation lets the pass that copies
    // the accumulation choose the target.
    static void View(const arMeshView& view);
    // Draws every triangle of a terrain surface from its vertex arrays: the
    // position, the texture coordinates as generic attribute 8 and the normal
    // as generic attribute 11.
    static void DrawTerrain(const veSurface& terrain);
};

}  // namespace arSurfaceTree
