#pragma once
// arWindingProjector: paints the node's image onto the part of the terrain
// inside a projection volume — a convex polygon of textured points projected
// from a point (the origin) or, parallel, along the polygon's normal. The
// terrain inside the volume is cut out once, welded into a surface with the
// image's texture coordinates and flattened into the Broadmap's plane; every
// area then draws that surface with the node's composited image and its blend.
//
// The volume lies beyond the polygon as seen from the origin, between side
// planes through the polygon's edges that face its centre. Terrain on the
// origin's side of the polygon's plane (more than 0.1 units) is left out, so
// the polygon belongs above the ground it paints, or on it. The polygon paints
// the same area whichever way round its points are listed; the image's
// orientation follows the first three points (arProjectedSurface). An origin
// at or below the polygon's lowest point is moved to 256 units above the
// polygon's centre when the volume is first needed.
//
// Its file form is the visual block, then its own block:
//
//     renderer arWindingProjector {
//         { ...visual block... }
//         {	//arWindingProjector
//             projectionOrigin ( 300 400 256 )           vec3, default ( 0 0 0 )
//             projectionWindingCount 4                   int: the points that follow
//             projectionWindingVertex0 ( x y z s t )     one line per point
//             ...
//             projectionIsParallel                       flag: parallel projection
//             projectionTexCoordsFromMesh                flag: the mesh's coordinates
//         }
//     }
//
// Keywords are compared without regard to case; any token that begins with
// "projectionWindingVertex" is a point (the digits are not checked), points
// beyond the count are dropped with a warning, and other tokens are skipped.
#include "lib/ve_list.h"
#include "lib/ve_plane.h"
#include "lib/ve_winding.h"
#include "surfacetree/renderers/ar_node_visual.h"
#include "surfacetree/renderers/ar_projected_surface.h"

class veSurface;
struct veTerrainVertex;

namespace arSurfaceTree {

class arWindingProjector : public arUtility::arWithPropertyRows<arWindingProjector, arNode_Visual> {
public:
    AR_CLASS_TYPE(arWindingProjector)
    AR_CLASS_CREATABLE(arWindingProjector)
    AR_CLASS_CLONEABLE(arWindingProjector)

    // Units the origin is moved above the polygon's centre, and the distance
    // within which terrain counts as on a plane.
    static constexpr float originLift = 256.0f;
    static constexpr float planeEpsilon = 0.1f;

    arWindingProjector() = default;
    // Copies the polygon (OnCopy the properties); the surface is built again
    // when needed.
    arWindingProjector(const arWindingProjector& source);

    [[nodiscard]] bool Save(veFile& file) const override;
    // The visual block, then the projector block. False, with the lexer error
    // "arWindingProjector::Load : '{' not found, found '%s'" or the warning
    // "arWindingProjector::Load: Unexpected EOF.", when that block is missing
    // or not closed.
    [[nodiscard]] bool Load(veLexer& lexer) override;

    // Builds the surface over terrain again when flatten differs from how it
    // was built or force is set.
    void UpdateGeometry(const arTerrain& terrain, bool flatten, bool force) override;
    // Builds the surface from a terrain's triangles (an empty surface from a
    // terrain without any): the triangles not wholly behind the
    // polygon's plane, cut to the side planes, welded, given the image's
    // coordinates and, when flattening, laid into the Broadmap's plane.
    void BuildSurface(const veSurface& terrain);

    // The blend the draw uses for a destination given the node's declaration
    // and the compile's built-in blends; null for none (plain alpha blending
    // of the composite).
    static arDeclBlend* ChooseBlend(const arCompileContext& context, int destination, arDeclBlend* declared);

    veWinding& Polygon() { return polygon; }
    const arProjectedSurface& Surface() const { return surface; }
    // The planes bounding the volume, facing into it: the polygon's plane
    // first, then one per polygon edge; empty until built, or when the
    // polygon has no plane.
    const veList<vePlane>& Planes() const { return planes; }

    arProperties::arPropertyValue<veVec3>& Origin() { return origin; }
    arProperties::arPropertyValue<bool>& Parallel() { return parallel; }
    arProperties::arPropertyValue<int>& NumSides() { return numSides; }
    arProperties::arPropertyValue<bool>& TcFromMesh() { return tcFromMesh; }

protected:
    // Draws the surface for one area into the merge destination over a copy
    // of the destination's accumulation, with the chosen blend, then makes the
    // merge destination the accumulation. False, drawing nothing, without a
    // blend declaration, without an image for the destination, or for a detail
    // texture type outside 0 to 3. True without drawing, the attachments
    // untouched, for an area the surface does not reach.
    bool Render(arRenderTargets& targets) override;

private:
    bool ReadProjectorBlock(veLexer& lexer);
    // Reads one keyword's value; false for a keyword the block does not know.
    bool ReadProjectorKeyword(veLexer& lexer, const veToken& keyword, int& expected);
    void ReadPoint(veLexer& lexer, int expected);
    // Builds the planes when there are none; false when the polygon or a side has no plane.
    bool EnsurePlanes();
    // The terrain triangle's part inside the volume, added to the surface.
    void AddInside(const veTerrainVertex& a, const veTerrainVertex& b, const veTerrainVertex& c, veWinding& piece);
    // The node's image composited for the targets' destination.
    veTexture* Composite(arRenderTargets& targets);
    void DrawBlended(arRenderTargets& targets, veTexture& composite, const float area[4]);
    // The surface's triangles that reach into the flattened rectangle, with
    // the image's coordinates on unit 0, the area's on unit 1 and the mesh's on unit 2.
    void DrawSurface(const float area[4]) const;
    // The outline pass of debug output: the surface again as lines.
    void DrawOutline(arRenderTargets& targets, const float area[4]) const;

    // Each has its row in propertyRows; the count of points (numSides) is
    // read and written with the points.
    arProperties::arPropertyValue<veVec3> origin;
    arProperties::arPropertyValue<bool> parallel;
    arProperties::arPropertyValue<int> numSides;
    arProperties::arPropertyValue<bool> tcFromMesh;

    veWinding polygon;
    veList<vePlane> planes;
    arProjectedSurface surface;
    bool flattened = false;

    static const arProperties::arPropertyRows<arWindingProjector> propertyRows;
};

}  // namespace arSurfaceTree
