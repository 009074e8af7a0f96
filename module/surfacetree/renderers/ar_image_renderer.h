#pragma once
// arImageRenderer: the ordinary painting layer. It lays the node's image over
// the whole terrain — through the terrain's own texture coordinates (uvType
// "mesh"), projected from above ("parallelTopDown") or from the side at
// projectionAngle degrees ("parallelSide") — masked by the node's
// distribution and combined into the area by the node's blend or one of the
// built-in blends of the surface tree system.
//
// Its file form is the visual block, then its own block:
//
//     renderer arImageRenderer {
//         { ...visual block... }
//         {	//arImageRenderer
//             uvType "parallelSide"
//             projectionAngle 30
//         }
//     }
//
// The own block may be left out; its keywords are compared without regard to
// case and anything else in it is skipped.
#include "surfacetree/renderers/ar_node_visual.h"

namespace arSurfaceTree {

class arParallelProjection;
class arRenderGuard;

class arImageRenderer : public arUtility::arWithPropertyRows<arImageRenderer, arNode_Visual> {
public:
    AR_CLASS_TYPE(arImageRenderer)
    AR_CLASS_CREATABLE(arImageRenderer)
    AR_CLASS_CLONEABLE(arImageRenderer)

    // The display names of the UV type choice and the values they store.
    static constexpr int numUVTypes = 3;
    static const char* const uvTypeChoiceNames[numUVTypes][2];

    // Fills in the UV type choices; then uvType and projectionAngle are bound
    // after the visual node's properties and set to their defaults, uvType to
    // "mesh" (arWithPropertyRows).
    void OnCreate() override;

    // The visual block, then the renderer block unless the visual one failed.
    [[nodiscard]] bool Save(veFile& file) const override;
    [[nodiscard]] bool Load(veLexer& lexer) override;

    // The blend the draw uses for a destination, given the compile's built-in
    // blends, the node's declaration, whether the UV type is parallel and
    // whether a projection pattern is present; null for none (plain alpha
    // blending of the composite).
    static arDeclBlend* ChooseBlend(const arCompileContext& context, int destination, arDeclBlend* declared,
                                    bool parallel, bool projectionPattern);

    // Whether uvType is one of the parallel projections (not "mesh").
    bool IsParallel() const;

    arProperties::arPropertyValue<veStr>& UVType() { return uvType; }
    arProperties::arPropertyValue<float>& ProjectionAngle() { return projectionAngle; }

protected:
    // Draws the node's composite into the merge destination over a copy of
    // the destination's accumulation, with the chosen blend, then makes the
    // merge destination the accumulation. False, drawing nothing, without a
    // blend declaration, without an image for the destination, or for a
    // detail texture type outside 0 to 3.
    bool Render(arRenderTargets& targets) override;

private:
    bool ReadRendererBlock(veLexer& lexer);
    // Whether the draw may leave the layer out where its distribution covers
    // none of the area: for the diffuse and local images, with a distribution
    // that can be empty (an image, pattern or mask of the node's, or an
    // inherited one) and a base blend, unless st_leaveOutIdlePasses is 0 or
    // the outlines of debug output are drawn.
    bool MayCoverNothing(const arRenderTargets& targets);
    // The layer over an area its distribution does not cover: the colour
    // below stays as it is, so nothing is drawn; the local image is blended
    // with the distribution, 0 in every channel, as the composite, since the
    // normals blends renormalise what lies below. No composite is drawn.
    // distribution: the one drawn for the area, or null when none was (a
    // cleared attachment stands in for it).
    bool DrawUncovered(arRenderTargets& targets, veTexture* distribution);
    // Whether the composite replaces the colour below: for the diffuse image
    // of a "mesh" layer blended by plain alpha blending whose distribution is
    // shared and 1 at every texel, so that every texel's alpha is 1; never
    // when st_leaveOutIdlePasses is 0 or the outlines of debug output are drawn.
    bool ReplacesBelow(const arRenderTargets& targets);
    // Draws such a layer: its composite straight into the merge destination,
    // without a copy of the accumulation or a blend, which would leave the
    // same texels; then makes the merge destination the accumulation.
    bool DrawReplacing(arRenderTargets& targets, veTexture& distribution);
    // Whether the blend takes only the alpha of the composite: the parallel
    // projections' built-in blends, which take the layer's colour from the
    // image through the projection, for the diffuse and local images; never
    // when st_leaveOutIdlePasses is 0.
    bool TakesOnlyAlpha(const arRenderTargets& targets);
    // The composite of such a blend without a pass: the distribution, which
    // holds the composite's alpha in every channel. Null, as for a drawn
    // composite, when the image cannot be paged in.
    veTexture* AlphaComposite(const arRenderTargets& targets, veTexture& distribution);
    // The blend the node draws the destination with (ChooseBlend).
    arDeclBlend* ChosenBlend(const arRenderTargets& targets, int destination);
    // The composite blended over a copy of the accumulation, in the merge destination.
    void DrawBlended(arRenderTargets& targets, veTexture& composite);
    // The slot rectangles over the area (texture-coordinate mode).
    void SetSlotRectangles(const arRenderTargets& targets);
    // The terrain's triangles under the area, placed at their Broadmap
    // coordinates, with the projected coordinates on unit 2.
    static void DrawProjected(const arRenderTargets& targets, const arParallelProjection& projection);
    // Binds what the parallel draw samples on units 3 and 4.
    void BindProjectedImages(arRenderGuard& guard, const arRenderTargets& targets, veTexture& composite,
                             bool projectionPattern);
    arParallelProjection MakeProjection(const arRenderTargets& targets);
    // The outline pass of debug output: the area's border and diagonal, drawn
    // into the merge destination.
    static void DrawOutline(arRenderTargets& targets);

    arProperties::arPropertyValue<veStr> uvType;
    arProperties::arPropertyValue<float> projectionAngle;

    static const arProperties::arPropertyRows<arImageRenderer> propertyRows;
};

}  // namespace arSurfaceTree
