/*
 * Cuts the terrain to the volume behind a textured polygon and draws the cut surface, with the
 * node's image projected on it, into an area's render target. Load fills the polygon;
 * UpdateGeometry derives the planes from it and the origin, clips the terrain's triangles against
 * them and gives the result its texture coordinates. Render asks for the flattened surface,
 * composites the node's image and draws the triangles near the area through the chosen blend.
 * Planes and surface are derived state: after a change to the polygon, the origin or the terrain
 * they are stale until UpdateGeometry runs with force, or with a different flatten value.
 */
#include "surfacetree/renderers/ar_winding_projector.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "api/host_render.h"
#include "api/ve_file.h"
#include "draw/ar_render_targets.h"
#include "draw/ar_screen_pass.h"
#include "gl/ar_gl_table.h"
#include "lib/float_string_format.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "lib/ve_surface.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/document/ar_block_reader.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_image_source.h"
#include "surfacetree/renderers/ar_compile_context.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arWindingProjector, arNode_Visual)
AR_DESCRIBE_FILE_LINES(arWindingProjector, R"(Paints the node's image onto the terrain inside a projection volume: a
convex polygon of textured points, projected from `projectionOrigin` or, with
`projectionIsParallel`, along the polygon's normal.

```
renderer arWindingProjector {
    { ...visual block... }
    {
        projectionOrigin ( 300 400 256 )
        projectionWindingCount 4
        projectionWindingVertex0 ( x y z s t )
        ...
        projectionIsParallel
    }
}
```

`projectionWindingCount N` is followed by N lines
`projectionWindingVertexK ( x y z s t )`: a point of the polygon in model
units and its texture coordinates; points beyond the count are dropped with a
warning.)")

namespace {

using arProperties::arMetaDataPair;
namespace arFileForms = arProperties::arFileForms;

const arMetaDataPair parallelMetaData[] = {
    {"showText", ""}, {"checkedText", "Parallel"}, {"uncheckedText", "Projected"}, {nullptr, nullptr}};
const arMetaDataPair numSidesMetaData[] = {
    {"useredit", ""}, {"step", "1"}, {"digits", "0"}, {"range", "3|32|"}, {nullptr, nullptr}};
const arMetaDataPair tcFromMeshMetaData[] = {
    {"showText", ""}, {"checkedText", "From Model"}, {"uncheckedText", "Generated"}, {nullptr, nullptr}};

// Matched as a prefix: the number behind it is written by Save but not read back, so points take
// their places in file order.
const char pointKeyword[] = "projectionWindingVertex";

// Images larger than an area's framebuffer in a compile are composited in the
// large scratch framebuffer, so that they keep their detail.
constexpr int largestImageInTarget = 512;

// Texture units of the surface's draw.
enum { UNIT_IMAGE = 0, UNIT_AREA = 1, UNIT_MESH = 2 };

veVec5 Corner(const veTerrainVertex& vertex) {
    return veVec5(vertex.position[0], vertex.position[1], vertex.position[2], vertex.st[0], vertex.st[1]);
}

void WriteLine(veFile& file, const char* text) { arTextUtilities::Write(&file, text, true); }

}  // namespace

// The numSides row has no file keyword; its value in a file comes from projectionWindingCount,
// which is read and written by hand.
const arProperties::arPropertyRows<arWindingProjector> arWindingProjector::propertyRows{{
    {"origin",
     {"edit", "Origin of the projector", "Properties/Projector/Origin"},
     &arWindingProjector::origin,
     veVec3(0, 0, 0),
     "projectionOrigin",
     arFileForms::sixDecimalVector<veVec3>},
    {"parallel",
     {"check", "The projector follows a parallel projection.", "Properties/Projector/Parallel", parallelMetaData},
     &arWindingProjector::parallel,
     false,
     "projectionIsParallel",
     arFileForms::flag},
    {"numSides",
     {"slider", "Number of sides that are projected through.", "Properties/Projector/Num. Sides", numSidesMetaData},
     &arWindingProjector::numSides,
     0},
    {"tcFromMesh",
     {"check", "If true the projector gets its texture coordinates from the base model.",
      "Properties/Projector/Tex. Coords", tcFromMeshMetaData},
     &arWindingProjector::tcFromMesh,
     false,
     "projectionTexCoordsFromMesh",
     arFileForms::flag},
}};

// Takes the base and the polygon from the source, but not the planes or the surface, which
// UpdateGeometry builds for the copy.
arWindingProjector::arWindingProjector(const arWindingProjector& source)
    : arWithPropertyRows(source), polygon(source.polygon) {}

// --- the file ---

bool arWindingProjector::Save(veFile& file) const {
    if (!arNode_Visual::Save(file)) return false;
    arTextUtilities::Indent(&file);
    WriteLine(file, "{\t//arWindingProjector\n");
    arTextUtilities::Indent(&file);
    propertyRows.Write(*this, file, {"origin"});
    // The count has to precede the points, because loading drops each point that exceeds the count
    // read so far.
    WriteLine(file, veStr::Formatted("projectionWindingCount %i\n", polygon.NumPoints()));
    for (int i = 0; i < polygon.NumPoints(); ++i)
        WriteLine(file, veStr::Formatted("%s%i ( %s ) \n", pointKeyword, i,
                                         FixedComponentsText(&polygon[i].x, 5, 6).c_str()));
    propertyRows.Write(*this, file, {"parallel", "tcFromMesh"});
    arTextUtilities::Unindent(&file);
    WriteLine(file, "}\n");
    arTextUtilities::Unindent(&file);
    // Single line writes are not checked; a failure shows up here through the state of the file.
    return file.Good();
}

bool arWindingProjector::Load(veLexer& lexer) {
    if (!arNode_Visual::Load(lexer)) return false;
    veToken token;
    if (!lexer.ReadToken(token) || token != "{") {
        lexer.Error("arWindingProjector::Load : '{' not found, found '%s'", token.c_str());
        return false;
    }
    return ReadProjectorBlock(lexer);
}

// Reads up to the closing brace, replacing the old polygon. The planes are cleared with it, since
// EnsurePlanes would otherwise keep those of the polygon before. The expected count starts at 0,
// so points ahead of projectionWindingCount are dropped with a warning.
bool arWindingProjector::ReadProjectorBlock(veLexer& lexer) {
    polygon.Clear();
    planes.Clear();
    int expected = 0;
    arUnknownKeywords unknown("arWindingProjector::Load");
    veToken token;
    while (lexer.ReadToken(token)) {
        if (token == "}") return true;
        if (ReadProjectorKeyword(lexer, token, expected))
            unknown.Known();
        else
            unknown.Unknown(lexer, token);
    }
    hostConsole->Warning("arWindingProjector::Load: Unexpected EOF.");
    return false;
}

// Returns whether the keyword was recognised, not whether its value was good: a point that fails
// to parse or is dropped still gives true.
bool arWindingProjector::ReadProjectorKeyword(veLexer& lexer, const veToken& keyword, int& expected) {
    if (propertyRows.Read(*this, keyword, lexer)) return true;
    if (keyword.Icmp("projectionWindingCount") == 0) {
        expected = lexer.ParseInt();
        numSides.Set(expected);
        return true;
    }
    if (keyword.Icmpn(pointKeyword, int(std::strlen(pointKeyword))) == 0) {
        ReadPoint(lexer, expected);
        return true;
    }
    return false;
}

void arWindingProjector::ReadPoint(veLexer& lexer, int expected) {
    veVec5 point;
    // Parsed before the count is checked, so that a surplus point's numbers are consumed and not
    // taken for keywords by the loop in ReadProjectorBlock.
    if (!lexer.Parse1DMatrix(5, &point.x)) return;
    // With a count of 4 the fifth point finds four points present and is dropped.
    if (polygon.NumPoints() >= expected) {
        hostConsole->Warning(
            "arWindingProjector::Load: Found more winding verts than expected ( projectionWindingCount = %d )",
            expected);
        return;
    }
    polygon.AddPoint(point);
}

// --- the surface ---

void arWindingProjector::UpdateGeometry(const arTerrain& terrain, bool flatten, bool force) {
    // The surface is kept when it already has the wanted form. Changes to the terrain or the
    // properties are not noticed here, so their callers must pass force.
    if (flatten == flattened && !force) return;
    flattened = flatten;
    planes.Clear();
    BuildSurface(terrain.GetMergedGeometry());
}

// Leaves the planes either empty or complete: the polygon's own plane at index 0, then one side
// plane per edge. AddInside relies on that order. False when the polygon has fewer than three
// points or a plane cannot be made.
bool arWindingProjector::EnsurePlanes() {
    if (!planes.IsEmpty()) return true;
    if (polygon.NumPoints() < 3) return false;
    veVec3 mins, maxs;
    polygon.GetBounds(mins, maxs);
    veVec3 center = polygon.GetCenter();
    // An origin no higher than the polygon's lowest point is replaced, in the property itself, by
    // one above the centre. The default origin at z 0 with a polygon at z 256 is such a case.
    if (origin.Get().z <= mins.z) origin.Set(center + veVec3(0, 0, originLift));

    vePlane facing;
    if (!polygon.GetPlane(facing)) return false;
    // The volume lies beyond the polygon as seen from the origin.
    if (facing.Distance(origin.Get()) > 0) facing = facing.Flipped();
    // Leads from the polygon back to the origin's side, as far as the origin is from the centre.
    // With the origin 100 above a level polygon, the normal points down and this is (0, 0, 100).
    veVec3 back = facing.normal * -(center - origin.Get()).Length();
    planes.Append(facing);
    for (int i = 0; i < polygon.NumPoints(); ++i) {
        const veVec5& point = polygon[i];
        // The modulo closes the polygon: with four points the last edge runs from point 3 to point
        // 0.
        const veVec5& next = polygon[(i + 1) % polygon.NumPoints()];
        // A parallel side is a quad swept along the normal, a projected one a triangle with its
        // tip at the origin. Just its plane is used, so the texture coordinates of the added
        // points can be 0.
        veWinding side = parallel.Get() ? veWinding{veVec5(point.ToVec3() + back, 0, 0), point, next,
                                                    veVec5(next.ToVec3() + back, 0, 0)}
                                        : veWinding{veVec5(origin.Get(), 0, 0), point, next};
        vePlane plane;
        if (!side.GetPlane(plane)) {
            // A partial list must not remain: the next call would see planes that are not empty
            // and report success.
            planes.Clear();
            return false;
        }
        // Turned so that the centre is not behind the plane, whichever way round the polygon's
        // points run.
        planes.Append(plane.Distance(center) < 0 ? plane.Flipped() : plane);
    }
    return true;
}

void arWindingProjector::BuildSurface(const veSurface& terrain) {
    veVec3 mins(1e30f, 1e30f, 1e30f), maxs(-1e30f, -1e30f, -1e30f);
    for (const veTerrainVertex& vertex : terrain.Vertices())
        for (int axis = 0; axis < 3; ++axis) {
            mins[axis] = std::min(mins[axis], vertex.position[axis]);
            maxs[axis] = std::max(maxs[axis], vertex.position[axis]);
        }
    surface.Reset(mins, maxs);
    // Without planes no triangle is added, but the steps below still run on the empty surface.
    if (EnsurePlanes()) {
        const veList<veTerrainVertex>& vertices = terrain.Vertices();
        const veList<uint32_t>& indexes = terrain.Indexes();
        veWinding piece;
        for (int first = 0; first + 2 < indexes.Num(); first += 3) {
            // Triangles naming a vertex that does not exist are skipped. The check is made on the
            // unsigned indexes, before they are cast to int.
            if (std::max({indexes[first], indexes[first + 1], indexes[first + 2]}) >= uint32_t(vertices.Num()))
                continue;
            AddInside(vertices[int(indexes[first])], vertices[int(indexes[first + 1])],
                      vertices[int(indexes[first + 2])], piece);
        }
    }
    // The texture coordinates are settled before the surface is flattened, and the bounds are
    // computed last, from its final state.
    if (tcFromMesh.Get())
        surface.ProjectFromMesh();
    else
        surface.ProjectFromPolygon(polygon);
    if (flattened) surface.Flatten();
    surface.ComputeBounds();
}

// Adds the part of one terrain triangle that lies in the volume. The polygon's plane rejects whole
// triangles but does not cut: one with a single corner beyond it is kept and clipped by the side
// planes alone. The piece is scratch space shared between calls and is cleared before use.
void arWindingProjector::AddInside(const veTerrainVertex& a, const veTerrainVertex& b, const veTerrainVertex& c,
                                   veWinding& piece) {
    const vePlane& facing = planes[0];
    auto behind = [&](const veTerrainVertex& vertex) {
        return facing.Distance(veVec3(vertex.position[0], vertex.position[1], vertex.position[2])) < -planeEpsilon;
    };
    if (behind(a) && behind(b) && behind(c)) return;
    piece.Clear();
    for (const veTerrainVertex* corner : {&a, &b, &c}) piece.AddPoint(Corner(*corner));
    for (int i = 1; i < planes.Num(); ++i)
        if (!piece.ClipInPlace(planes[i], planeEpsilon)) return;
    // Clipping can add corners, so the piece is split into a fan: a triangle cut to a quad gives
    // two triangles.
    piece.ForEachFanTriangle(
        [this](const veVec5& p, const veVec5& q, const veVec5& r) { surface.AddTriangle(p, q, r); });
    // Widened by the uncut corners, and just for triangles that left a piece; those rejected above
    // have already returned.
    for (const veTerrainVertex* corner : {&a, &b, &c}) surface.WidenFlattening(Corner(*corner).ToVec3());
}

// --- drawing ---

arDeclBlend* arWindingProjector::ChooseBlend(const arCompileContext& context, int destination, arDeclBlend* declared) {
    // The declared blend is used where it suits the destination. For the local one the height map
    // flag is tested first, so it wins over NormalMod when a blend has both; the height map
    // destination ignores the declared blend.
    switch (destination) {
    case DESTINATION_DIFFUSE: return arDeclBlend::Has(declared, arDeclBlend::NormalMod) ? nullptr : declared;
    case DESTINATION_LOCAL:
        if (arDeclBlend::Has(declared, arDeclBlend::HeightMap)) return context.BuiltInBlend("addNormalsWithHeightMaps");
        if (!arDeclBlend::Has(declared, arDeclBlend::NormalMod)) return context.BuiltInBlend("addNormals");
        return declared;
    case DESTINATION_HEIGHTMAP: return context.BuiltInBlend("addHeightMaps");
    default: return arDeclBlend::Has(declared, arDeclBlend::ColorMod) ? nullptr : declared;
    }
}

// False means the node could not draw, for want of a blend, an image or a composite. A surface
// that misses the area is a success that leaves the targets' attachments unswapped.
bool arWindingProjector::Render(arRenderTargets& targets) {
    if (GetBlend() == nullptr) {
        hostConsole->Warning("No blend found for windingProjector");
        return false;
    }
    GetSlot(IMAGE_DISTRIBUTION).SelectWholeImage();
    GetSlot(IMAGE_DISTRIBUTION_PATTERN).SelectWholeImage();
    if (!HasImageFor(targets)) return false;
    // The flattened form is requested without force, so later areas reuse the surface built for
    // the first.
    UpdateGeometry(targets.context->Tree().GetTerrain(), true, false);
    float area[4];
    surface.FlattenedRectangle(targets.rectangle, area);
    if (!surface.Overlaps(area)) return true;
    veTexture* composite = Composite(targets);
    if (composite == nullptr) return false;
    DrawBlended(targets, *composite, area);
    if ((targets.flags & RENDER_FLAG_DEBUG_LINES) != 0) DrawOutline(targets, area);
    // Makes the attachment just drawn into the accumulated one. The outline is drawn into
    // mergeDestination, so it has to come before this swap.
    std::swap(targets.mergeDestination, AccumulationAttachment(targets));
    return true;
}

veTexture* arWindingProjector::Composite(arRenderTargets& targets) {
    if (!IsImageDestination(targets.destination)) return RenderToRenderTargets(targets, true);
    arImageSlot& slot = GetSlot(targets.destination);
    slot.SelectWholeImage();
    // The slot has a source here because Render returns early when HasImageFor fails.
    const arImageSource& image = *slot.Source();
    // Both sides must fit: 512 by 512 does, 1024 by 256 does not.
    bool fits = image.GetWidth() <= largestImageInTarget && image.GetHeight() <= largestImageInTarget;
    return RenderToRenderTargets(targets, fits);
}

void arWindingProjector::DrawBlended(arRenderTargets& targets, veTexture& composite, const float area[4]) {
    arRenderGuard guard;
    // The composite is read through the projection.
    BeginBlendedDraw(guard, targets, composite, ChooseBlend(*targets.context, targets.destination, GetBlend()),
                     BlendParms().Get(), 0);
    // Maps the area onto the whole target, so the flattened positions can be drawn as they are.
    arMeshPass::View(arMeshView::OfRectangle(area));
    gl.glColor4f(1, 1, 1, 1);
    DrawSurface(area);
}

void arWindingProjector::DrawOutline(arRenderTargets& targets, const float area[4]) const {
    arRenderGuard guard;
    // Draws into the same attachment as the blended draw, without a program, so the triangles
    // appear as white lines over the result.
    arScreenPass outline(guard, *targets.framebuffer, targets.mergeDestination, targets.size, targets.size, nullptr);
    hostRenderState->SetState(RS_POLYGON_LINES);
    arMeshPass::View(arMeshView::OfRectangle(area));
    gl.glColor4f(1, 1, 1, 1);
    DrawSurface(area);
}

void arWindingProjector::DrawSurface(const float area[4]) const {
    const veList<arProjectedVertex>& vertices = surface.Vertices();
    const veList<uint32_t>& indexes = surface.Indexes();
    // Both are divisors below, so the area must have an extent on each axis.
    float width = area[2] - area[0], height = area[3] - area[1];
    gl.glBegin(GL_TRIANGLES);
    for (int first = 0; first + 2 < indexes.Num(); first += 3) {
        const arProjectedVertex* corners[3] = {&vertices[int(indexes[first])], &vertices[int(indexes[first + 1])],
                                               &vertices[int(indexes[first + 2])]};
        // Triangles beside the area draw nothing in it.
        auto beyond = [&](int axis, float low, float high) {
            float least =
                std::min({corners[0]->position[axis], corners[1]->position[axis], corners[2]->position[axis]});
            float most = std::max({corners[0]->position[axis], corners[1]->position[axis], corners[2]->position[axis]});
            // The comparisons are strict, so a triangle that just touches the area's edge is still
            // drawn.
            return most < low || least > high;
        };
        if (beyond(0, area[0], area[2]) || beyond(1, area[1], area[3])) continue;
        for (const arProjectedVertex* corner : corners) {
            const veVec3& position = corner->position;
            gl.glMultiTexCoord4fvARB(GL_TEXTURE0_ARB + UNIT_IMAGE, &corner->projected.x);
            // The place within the area, from 0 to 1: for an area from 100 to 300, position 150
            // gives 0.25. Corners outside the area fall outside that range.
            gl.glMultiTexCoord2fARB(GL_TEXTURE0_ARB + UNIT_AREA, (position.x - area[0]) / width,
                                    (position.y - area[1]) / height);
            gl.glMultiTexCoord2fvARB(GL_TEXTURE0_ARB + UNIT_MESH, &corner->meshST.x);
            // Must come last for each corner: it emits the vertex with the texture coordinates set
            // before it.
            gl.glVertex3fv(&position.x);
        }
    }
    gl.glEnd();
}

}  // namespace arSurfaceTree
