/*
 * Paints one layer's image into a compile's render targets, masked by its distribution and
 * combined by a blend that suits the destination and projection. Render finds the distribution,
 * builds a composite and blends it, leaving out passes when st_leaveOutIdlePasses allows. Two
 * attachments take turns: a pass draws into mergeDestination and then swaps it with the
 * accumulation attachment, so that the next layer builds on the fresh result. The projection
 * settings, read and written by Load and Save, decide whether the blend draws a quad or the
 * terrain's triangles.
 */
#include "surfacetree/renderers/ar_image_renderer.h"

#include <utility>
#include <vector>

#include "api/host_render.h"
#include "api/ve_file.h"
#include "draw/ar_render_targets.h"
#include "draw/ar_screen_pass.h"
#include "gl/ar_gl_table.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "lib/ve_surface.h"
#include "services/host_services.h"
#include "services/module_variables.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/document/ar_block_reader.h"
#include "surfacetree/renderers/ar_compile_context.h"
#include "surfacetree/renderers/ar_parallel_projection.h"
#include "surfacetree/renderers/ar_triangle_grid.h"
#include "utility/ar_close_names.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arImageRenderer, arNode_Visual)
AR_DESCRIBE_FILE_LINES(arImageRenderer, R"(The ordinary painting layer: lays the node's image over the whole terrain,
through the terrain's texture coordinates or projected, masked by the
distribution and combined by the blend. Its own block follows the visual block
and may be left out:

```
renderer arImageRenderer {
    { ...visual block... }
    { uvType "parallelSide" projectionAngle 30 }
}
```)")

const char* const arImageRenderer::uvTypeChoiceNames[numUVTypes][2] = {
    {"From Mesh", "mesh"},
    {"Parallel Top Down", "parallelTopDown"},
    {"Parallel Side", "parallelSide"},
};

namespace {

using arProperties::arMetaDataPair;

const arMetaDataPair uvTypeMetaData[] = {{"choices", "From Mesh|Parallel Top Down|Parallel Side"}, {nullptr, nullptr}};
const arMetaDataPair projectionAngleMetaData[] = {
    {"numeric", ""}, {"step", "1"}, {"range", "0|359|"}, {nullptr, nullptr}};

// Texture units of the draw.
enum { UNIT_COMPOSITE = 0, UNIT_ACCUMULATION = 1, UNIT_HEIGHTMAP = 2, UNIT_IMAGE = 3, UNIT_PATTERN = 4 };

// The property info belongs to the class, while OnCreate runs for single renderers, so the
// presence of the first label marks the choices as filled. They map the label shown to the value
// stored, such as "Parallel Side" to "parallelSide".
void FillUVTypeChoices(arProperties::arPropertyInfo& uvTypeInfo) {
    veDict& choices = uvTypeInfo.GetMetaData();
    if (choices.FindKey(arImageRenderer::uvTypeChoiceNames[0][0]) != nullptr) return;
    for (const auto& choice : arImageRenderer::uvTypeChoiceNames) choices.Set(choice[0], choice[1]);
}

// A uvType none of the choices names draws as a parallel projection: say so.
void CheckUvType(veLexer& lexer, const char* className, const char* keyword, const veStr& value) {
    // The value is compared without regard to case. Choices that do not match are offered as
    // candidates for the suggestion in the warning; the value itself is left as it was read.
    arUtility::arCloseNames close(value);
    for (const auto& choice : arImageRenderer::uvTypeChoiceNames) {
        if (value.Icmp(choice[1]) == 0) return;
        close.Offer(choice[1]);
    }
    lexer.Warning("%s : unknown %s '%s' (mesh, parallelTopDown or parallelSide)%s", className, keyword, value.c_str(),
                  close.Suggestion().c_str());
}

constexpr arProperties::arFileForm<veStr> uvTypeForm = arProperties::arFileForms::Checked(
    arProperties::arFileForms::quoted, &CheckUvType, "\"mesh\", \"parallelTopDown\" or \"parallelSide\"");

bool IsNamed(const arDeclBlend* blend, const char* name) {
    return blend != nullptr && veStr::Icmp(blend->GetName(), name) == 0;
}

// Whether the image renderer leaves out passes that change no output byte.
bool LeavesOutIdlePasses() { return st_leaveOutIdlePasses.GetInteger() != 0; }

// Whether the destination is one of the block files' images, where the
// renderer leaves passes out.
bool IsBlockImage(int destination) { return destination == DESTINATION_DIFFUSE || destination == DESTINATION_LOCAL; }


bool Has(const arDeclBlend* blend, uint32_t modifier) { return arDeclBlend::Has(blend, modifier); }

// One of a built-in family: plain, with parallel projection, and with
// parallel projection and projection pattern.
arDeclBlend* FamilyMember(const arCompileContext& context, const char* plain, const char* projected,
                          const char* patterned, bool parallel, bool projectionPattern) {
    // The pattern counts for parallel layers alone: a mesh layer with a projection pattern still
    // gets the plain member.
    return context.BuiltInBlend(!parallel ? plain : projectionPattern ? patterned : projected);
}

// The steps build on one another. For a parallel layer with a projection pattern, the declared
// "blend" first becomes "blendWithParallelProjection" and then the variant with the pattern. A
// declared blend outside these cases, and without a height map, is returned unchanged even for a
// parallel layer.
arDeclBlend* DiffuseBlend(const arCompileContext& context, arDeclBlend* declared, bool parallel,
                          bool projectionPattern) {
    // A blend that modifies normals does not suit these destinations and counts as none. A mesh
    // layer then gets null, a parallel one the built-in projected blend.
    arDeclBlend* choice = Has(declared, arDeclBlend::NormalMod) ? nullptr : declared;
    if (parallel && (choice == nullptr || IsNamed(choice, "blend"))) choice = context.BuiltInBlend("blendWithParallelProjection");
    if (IsNamed(choice, "blendWithParallelProjection") && projectionPattern)
        return context.BuiltInBlend("blendWithParallelProjectionAndProjectionPattern");
    if (Has(choice, arDeclBlend::HeightMap) && parallel)
        return context.BuiltInBlend(projectionPattern ? "heightMapWithParallelProjectionAndProjectionPattern"
                                         : "heightMapWithParallelProjection");
    return choice;
}

arDeclBlend* LocalBlend(const arCompileContext& context, arDeclBlend* declared, bool parallel, bool projectionPattern) {
    // The height map is tested first, so a declared blend with both modifiers takes the height map
    // family rather than being used itself.
    if (Has(declared, arDeclBlend::HeightMap))
        return FamilyMember(context, "addNormalsWithHeightMaps", "addNormalsWithHeightMapsAndParallelProjection",
                            "addNormalsWithHeightMapsAndParallelProjectionAndProjectionPattern", parallel,
                            projectionPattern);
    if (Has(declared, arDeclBlend::NormalMod)) return declared;
    return FamilyMember(context, "addNormals", "addNormalsWithParallelProjection",
                        "addNormalsWithParallelProjectionAndProjectionPattern", parallel, projectionPattern);
}

}  // namespace

// These rows drive the property editor's information, the defaults and the file keywords together;
// Save and ReadRendererBlock go through them, so a property added here is also written and read.
const arProperties::arPropertyRows<arImageRenderer> arImageRenderer::propertyRows{{
    {"uvType",
     {"choice", "Type of UV projection.", "Properties/Image Renderer/UV Type", uvTypeMetaData},
     &arImageRenderer::uvType,
     "mesh",
     "uvType",
     uvTypeForm},
    {"projectionAngle",
     {"edit", "Direction to sideways project from. [ Angle ]", "Properties/Image Renderer/Projection Angle",
      projectionAngleMetaData},
     &arImageRenderer::projectionAngle,
     0.0f,
     "projectionAngle",
     arProperties::arFileForms::number},
}};

void arImageRenderer::OnCreate() {
    FillUVTypeChoices(propertyRows.Info("uvType"));
    arWithPropertyRows::OnCreate();
}

// Whatever is not "mesh" counts as parallel, even a misspelt value. MakeProjection then treats it
// as top down unless it is "parallelSide", so "paralelSide" projects from above.
bool arImageRenderer::IsParallel() const { return uvType.Get().Icmp("mesh") != 0; }

// The visual block has to come first, as Load reads the two blocks in that order.
bool arImageRenderer::Save(veFile& file) const {
    if (!arNode_Visual::Save(file)) return false;
    arTextUtilities::Indent(&file);
    arTextUtilities::Write(&file, "{\t//arImageRenderer\n", true);
    arTextUtilities::Indent(&file);
    propertyRows.Write(*this, file);
    arTextUtilities::Unindent(&file);
    arTextUtilities::Write(&file, "}\n", true);
    arTextUtilities::Unindent(&file);
    return file.Good();
}

bool arImageRenderer::Load(veLexer& lexer) {
    if (!arNode_Visual::Load(lexer)) return false;
    veToken token;
    if (!lexer.ReadToken(token)) return false;
    if (token == "{") return ReadRendererBlock(lexer);
    if (token == "}") {
        // The renderer block is optional: this closes the node's renderer block.
        lexer.UnreadToken(token);
        return true;
    }
    lexer.Error("arImageRenderer::Load : '{' not found, found '%s'", token.c_str());
    return false;
}

// Expects the opening brace to be consumed already and consumes the closing one. A keyword that no
// row takes goes to the unknown collector and reading continues, whereas a file ending inside the
// block fails the load.
bool arImageRenderer::ReadRendererBlock(veLexer& lexer) {
    arUnknownKeywords unknown("arImageRenderer::Load");
    veToken token;
    while (lexer.ReadToken(token)) {
        if (token == "}") return true;
        if (propertyRows.Read(*this, token, lexer))
            unknown.Known();
        else
            unknown.Unknown(lexer, token);
    }
    hostConsole->Warning("arImageRenderer::Load: Unexpected EOF.");
    return false;
}

arDeclBlend* arImageRenderer::ChooseBlend(const arCompileContext& context, int destination, arDeclBlend* declared,
                                          bool parallel, bool projectionPattern) {
    switch (destination) {
    case DESTINATION_LOCAL: return LocalBlend(context, declared, parallel, projectionPattern);
    // The declared blend plays no part for height maps; the projection and the pattern alone
    // choose the member.
    case DESTINATION_HEIGHTMAP:
        return FamilyMember(context, "addHeightMaps", "addHeightMapsWithParallelProjection",
                            "addHeightMapsWithParallelProjectionAndProjectionPattern", parallel, projectionPattern);
    case DESTINATION_SURFACE_TYPE:
    case DESTINATION_DETAIL_MASK:
        // A blend that modifies colours yields no blend for these two destinations, though the
        // same blend is used for the diffuse image.
        if (Has(declared, arDeclBlend::ColorMod)) return nullptr;
        return DiffuseBlend(context, declared, parallel, projectionPattern);
    default: return DiffuseBlend(context, declared, parallel, projectionPattern);
    }
}

void arImageRenderer::SetSlotRectangles(const arRenderTargets& targets) {
    const float* area = targets.rectangle;
    // Scales the area's corners into the slot's own coordinates. The area (0.25, 0.5) to (0.5,
    // 0.75) with a scale of 4 by 4 selects (1, 2) to (2, 3), so the image repeats across the
    // terrain while neighbouring areas still join. The distribution and the global mask use a
    // scale of 1 and therefore span the terrain once.
    auto cover = [&](int slot, const veVec2& scale) {
        arImageSlot& imageSlot = GetSlot(slot);
        if (imageSlot.HasSource())
            imageSlot.SetTexCoordRectangle(area[0] * scale.x, area[1] * scale.y, area[2] * scale.x, area[3] * scale.y);
    };
    cover(IMAGE_DISTRIBUTION, veVec2(1, 1));
    cover(IMAGE_DISTRIBUTION_PATTERN, DistributionPatternTexScale().Get());
    cover(IMAGE_GLOBAL_MASK, veVec2(1, 1));
    if (IsImageDestination(targets.destination)) cover(targets.destination, TexScale().Get());
}

// The tests run from cheap to costly: first what is known without drawing, then what the drawn
// distribution shows, then the full composite and blend. A false return means the layer was left
// out, and the attachments have not been swapped. A true return may also mean that nothing had to
// be drawn.
bool arImageRenderer::Render(arRenderTargets& targets) {
    if (GetBlend() == nullptr) {
        hostConsole->Warning("No blend found for ImageRenderer");
        return false;
    }
    // SetSlotRectangles multiplies the texture scale into the rectangles itself.
    SetApplyTexScale(false);
    SetSlotRectangles(targets);
    if (!HasImageFor(targets)) return false;
    bool mayCoverNothing = MayCoverNothing(targets);
    // Asked before the distribution is made, so an area known to be uncovered costs no mask pass.
    // The second check, further down, needs the drawn distribution.
    if (mayCoverNothing && KnownUncovered(targets)) return DrawUncovered(targets, nullptr);
    veTexture* distribution =
        LeavesOutIdlePasses() ? AreaDistribution(targets, mayCoverNothing) : LayerDistribution(targets, true);
    if (distribution == nullptr) return false;
    if (mayCoverNothing && !LayerCovers(targets, *distribution)) return DrawUncovered(targets, distribution);
    if (ReplacesBelow(targets)) return DrawReplacing(targets, *distribution);
    veTexture* composite =
        TakesOnlyAlpha(targets) ? AlphaComposite(targets, *distribution) : DrawComposite(targets, true, *distribution);
    if (composite == nullptr) return false;
    DrawBlended(targets, *composite);
    // The outline goes into mergeDestination, so it has to be drawn before the swap; afterwards
    // that name stands for the attachment with the older image.
    if ((targets.flags & RENDER_FLAG_DEBUG_LINES) != 0) DrawOutline(targets);
    std::swap(targets.mergeDestination, AccumulationAttachment(targets));
    return true;
}

// Tells whether it is worth asking if the layer leaves an area untouched. Debug lines rule it out
// because their outline is drawn even where the mask is empty.
bool arImageRenderer::MayCoverNothing(const arRenderTargets& targets) {
    int destination = targets.destination;
    if (!LeavesOutIdlePasses() || (targets.flags & RENDER_FLAG_DEBUG_LINES) != 0 || !IsBlockImage(destination))
        return false;
    // Without a mask of its own or an inherited distribution, there is nothing that could make the
    // layer's alpha zero.
    bool ownMask = GetSlot(IMAGE_DISTRIBUTION).HasSource() || GetSlot(IMAGE_DISTRIBUTION_PATTERN).HasSource() ||
                   GetSlot(IMAGE_GLOBAL_MASK).HasSource();
    if (!ownMask && !InheritsDistribution()) return false;
    // Where the composite's alpha is 0 each base blend leaves the colour below
    // as it is and the normals below renormalised, whatever the composite's
    // other channels hold.
    return IsBaseBlend(ChosenBlend(targets, destination));
}

// With a plain alpha blend and a distribution of 1 throughout, the result is composite × 1 + below
// × 0, so what lies below need not be read. A parallel layer is excluded because its image is
// placed by the terrain's triangles during the blend, not in the composite.
bool arImageRenderer::ReplacesBelow(const arRenderTargets& targets) {
    if (!LeavesOutIdlePasses() || targets.destination != DESTINATION_DIFFUSE || IsParallel() ||
        (targets.flags & RENDER_FLAG_DEBUG_LINES) != 0)
        return false;
    return IsPlainAlphaBlend(ChosenBlend(targets, DESTINATION_DIFFUSE)) && LayerDistributionCoversFully(targets);
}

// Draws the composite straight into the attachment that the blend would have filled, which saves
// one pass. If that fails, the swap is skipped and the accumulated image stays current.
bool arImageRenderer::DrawReplacing(arRenderTargets& targets, veTexture& distribution) {
    if (DrawCompositeInto(targets, targets.mergeDestination, distribution) == nullptr) return false;
    std::swap(targets.mergeDestination, AccumulationAttachment(targets));
    return true;
}

// For these destinations a parallel layer's colours come from the slot image that
// BindProjectedImages binds, which leaves the composite to supply alpha. This is relied on for
// built-in blends; a blend of another name may read the other channels, so it gets a drawn
// composite.
bool arImageRenderer::TakesOnlyAlpha(const arRenderTargets& targets) {
    int destination = targets.destination;
    if (!LeavesOutIdlePasses() || !IsParallel() || !IsBlockImage(destination)) return false;
    arDeclBlend* blend = ChosenBlend(targets, destination);
    return blend != nullptr && arCompileContext::IsBuiltInBlendName(blend->GetName());
}

// The binding serves as a test and ends with the guard; the distribution itself is then handed
// back in place of a composite.
veTexture* arImageRenderer::AlphaComposite(const arRenderTargets& targets, veTexture& distribution) {
    // The image is paged in as for a drawn composite, which leaves the layer
    // out where it cannot be.
    arRenderGuard guard;
    arUnitCoordinates coordinates;
    if (!guard.BindSlot(0, GetSlot(targets.destination), ClampToEdge().Get(), coordinates)) return nullptr;
    return &distribution;
}

// The shortcut tests and DrawBlended both ask here, so a pass is left out on the strength of the
// same blend that would have drawn it.
arDeclBlend* arImageRenderer::ChosenBlend(const arRenderTargets& targets, int destination) {
    return ChooseBlend(*targets.context, destination, GetBlend(), IsParallel(), GetSlot(IMAGE_PROJECTION_PATTERN).HasSource());
}

bool arImageRenderer::DrawUncovered(arRenderTargets& targets, veTexture* distribution) {
    // Reached for the two block images alone. Zero alpha leaves the diffuse colour as it is, so
    // neither a draw nor a swap is needed. The normals still have to be renormalised, so the local
    // image gets its blend pass with a mask in place of the composite.
    if (targets.destination != DESTINATION_LOCAL) return true;
    DrawBlended(targets, distribution != nullptr ? *distribution : *ClearedDistribution(targets));
    std::swap(targets.mergeDestination, AccumulationAttachment(targets));
    return true;
}

// Draws into the current merge attachment without swapping; the callers do that once they are
// finished with it. The composite may be a bare distribution, as it is from AlphaComposite and
// DrawUncovered.
void arImageRenderer::DrawBlended(arRenderTargets& targets, veTexture& composite) {
    bool projectionPattern = GetSlot(IMAGE_PROJECTION_PATTERN).HasSource();
    if (projectionPattern) GetSlot(IMAGE_PROJECTION_PATTERN).SelectWholeImage();
    int destination = targets.destination;
    arDeclBlend* blend = ChosenBlend(targets, destination);
    veVec4 parameters = BlendParms().Get();
    // This overrides the layer's own fourth blend parameter, in the local copy, for this one
    // combination.
    if (destination == DESTINATION_HEIGHTMAP && projectionPattern) parameters.w = 1.0f;

    arRenderGuard guard;
    // A parallel layer's surface type and detail masks read the composite
    // through the projection as well.
    bool compositeInPlace = !IsParallel() || IsImageDestination(destination);
    // The quad of a mesh layer covers the whole target, so its former content can be declared
    // unneeded. Projected triangles may leave gaps where the terrain does not reach, so a parallel
    // layer does not claim this.
    uint32_t draw = (compositeInPlace ? uint32_t(COMPOSITE_IN_PLACE) : 0u) |
                    (!IsParallel() && LeavesOutIdlePasses() ? uint32_t(DRAW_FILLS_TARGET) : 0u);
    BeginBlendedDraw(guard, targets, composite, blend, parameters, draw);
    gl.glColor4f(1, 1, 1, 1);
    if (IsParallel()) {
        BindProjectedImages(guard, targets, composite, projectionPattern);
        DrawProjected(targets, MakeProjection(targets));
    } else {
        // Two coordinate sets, one for the composite on unit 0 and one for the accumulated image
        // on unit 1.
        arUnitCoordinates area[2];
        arScreenPass::DrawQuad(area, 2);
    }
}

void arImageRenderer::BindProjectedImages(arRenderGuard& guard, const arRenderTargets& targets, veTexture& composite,
                                          bool projectionPattern) {
    bool clamp = ClampToEdge().Get();
    int destination = targets.destination;
    // The whole image is bound rather than the area's part, because projected coordinates follow
    // the terrain's position and can fall anywhere in it. Destinations without an image slot put
    // the composite on this unit instead.
    if (IsImageDestination(destination))
        guard.BindWholeImage(UNIT_IMAGE, GetSlot(destination), clamp);
    else
        guard.BindTexture(UNIT_IMAGE, composite);
    if (projectionPattern) guard.BindWholeImage(UNIT_PATTERN, GetSlot(IMAGE_PROJECTION_PATTERN), clamp);
}

// The bounds are those of the whole surface, not of the area, so the projection is the same for
// neighbouring areas and the image continues across their borders. Without a surface they stay as
// constructed, and DrawProjected draws nothing.
arParallelProjection arImageRenderer::MakeProjection(const arRenderTargets& targets) {
    veVec3 mins, maxs;
    if (targets.modelSurface != nullptr) {
        const arTriangleGrid& grid = targets.context->TriangleGrid(*targets.modelSurface);
        mins = grid.GetMins();
        maxs = grid.GetMaxs();
    }
    bool side = uvType.Get().Icmp("parallelSide") == 0;
    return arParallelProjection(side ? arParallelProjection::SIDE : arParallelProjection::TOP_DOWN,
                                projectionAngle.Get(), TexScale().Get(), mins, maxs);
}

// Draws the two triangles of the area's square as lines, so the diagonal from (0, 0) to (1, 1)
// shows as well as the border. No program is given to the pass, and the colour is plain white.
void arImageRenderer::DrawOutline(arRenderTargets& targets) {
    arRenderGuard guard;
    arScreenPass outline(guard, *targets.framebuffer, targets.mergeDestination, targets.size, targets.size, nullptr);
    hostRenderState->SetState(RS_POLYGON_LINES);
    gl.glColor4f(1, 1, 1, 1);
    static const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    gl.glBegin(GL_TRIANGLES);
    for (const auto& corner : corners) gl.glVertex2fv(corner);
    gl.glEnd();
}

// Draws the terrain flattened into its texture coordinates: a vertex's st is its place in the
// target, and its position in space serves to look up the image.
void arImageRenderer::DrawProjected(const arRenderTargets& targets, const arParallelProjection& projection) {
    if (targets.modelSurface == nullptr) return;
    const float* area = targets.rectangle;
    // The view spans the area in texture coordinates, which is why the vertices can be sent as
    // bare st values below.
    arMeshPass::View(arMeshView::OfRectangle(area));

    const veList<veTerrainVertex>& vertices = targets.modelSurface->Vertices();
    const veList<uint32_t>& indexes = targets.modelSurface->Indexes();
    // Triangles beside the area draw nothing in it.
    std::vector<int> firsts;
    // What comes back are positions in the index list where a triangle starts, so a triangle's
    // corners are found at first, first + 1 and first + 2.
    targets.context->TriangleGrid(*targets.modelSurface).TrianglesTouching(area, firsts);
    float width = area[2] - area[0], height = area[3] - area[1];
    gl.glBegin(GL_TRIANGLES);
    for (int first : firsts) {
        const veTerrainVertex* corners[3] = {&vertices[int(indexes[first])], &vertices[int(indexes[first + 1])],
                                             &vertices[int(indexes[first + 2])]};
        for (const veTerrainVertex* corner : corners) {
            // Maps the area to the range 0 to 1 for the images that cover just this area. In an
            // area from (0.25, 0.5) to (0.5, 0.75), a corner at (0.375, 0.5) gets s = 0.5 and t =
            // 0. Corners outside the area fall outside that range, and the view clips their part
            // of the triangle.
            float s = (corner->st[0] - area[0]) / width, t = (corner->st[1] - area[1]) / height;
            gl.glMultiTexCoord2fARB(GL_TEXTURE0_ARB + UNIT_COMPOSITE, s, t);
            gl.glMultiTexCoord2fARB(GL_TEXTURE0_ARB + UNIT_ACCUMULATION, s, t);
            // These coordinates come from the position, not from st, so the image keeps its
            // projected scale wherever the terrain's own texture mapping is stretched.
            veVec2 projected = projection.Coordinates(corner->position);
            gl.glMultiTexCoord2fARB(GL_TEXTURE0_ARB + UNIT_HEIGHTMAP, projected.x, projected.y);
            gl.glVertex2fv(corner->st);
        }
    }
    gl.glEnd();
}

}  // namespace arSurfaceTree
