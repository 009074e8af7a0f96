// arRoad: the drawing. For every stage of the template, per area and
// destination: the stage's distribution and its composite (the stage's image
// for the destination, with the distribution as alpha) into the large scratch
// framebuffer, then the stage's strips drawn over a copy of the accumulation,
// in the area's part of the flattened terrain.
//
// The strips carry coordinates along the road. A stage that follows the road
// samples its composite there: plainly for the colour destinations, and for
// the local image through "tilewright/roads/following", which turns the
// image's normals from the strip's frame into the Broadmap's and mixes them
// with the normals below. A tiling stage draws with "tilewright/roads/tiling":
// the composite's colour tiled over the Broadmap, its alpha along the road.
// The composite repeats along the road, so while a strip draws its texture
// wraps (scratch attachments otherwise clamp). A stage blend that runs a
// fragment program reads the composite and what lies below at one texture
// coordinate, as over a whole area: such a stage's strips are laid out in an
// area-sized layer first, and the layer is blended over the area.
#include <algorithm>
#include <utility>

#include "api/host_decls.h"
#include "api/host_render.h"
#include "draw/ar_render_programs.h"
#include "draw/ar_render_targets.h"
#include "draw/ar_screen_pass.h"
#include "gl/ar_gl_table.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/decls/ar_road_template.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_image_source.h"
#include "surfacetree/renderers/ar_compile_context.h"
#include "surfacetree/renderers/ar_composite_cache.h"
#include "surfacetree/renderers/ar_road.h"

namespace arSurfaceTree {

namespace {

// Render state word of a draw without blend: source alpha, one minus source alpha.
constexpr uint32_t stateAlphaBlend = 0x65;

// Texture units of the strip draw and of a fragment-program blend.
enum { UNIT_COMPOSITE = 0, UNIT_ACCUMULATION = 1, UNIT_HEIGHTMAP = 2 };

// The targets' attachment that none of their indexes names, where a stage
// whose blend runs a fragment program is laid out before it is blended.
constexpr int ATTACHMENT_LAYER = 0;

// Stages blend with four zero parameters.
const float noBlendParameters[4] = {0, 0, 0, 0};

// The large scratch framebuffer's attachments the stage passes draw into.
enum { SCRATCH_DISTRIBUTION = 1, SCRATCH_COMPOSITE = 2 };

// Attribute arrays of the road programs.
enum { ATTRIBUTE_TANGENT = 9, ATTRIBUTE_NORMAL = 10 };

bool IsTiling(const arRoadTemplateStage& stage) { return stage.GetUvType() == arRoadTemplateStage::UV_TILING; }

bool Has(const arDeclBlend* blend, uint32_t flag) { return blend != nullptr && (blend->GetFlags() & flag) != 0; }

// A texture bound to unit 0 that repeats along t (and along s too when asked)
// while it lives, and clamps to its edges again afterwards, as framebuffer
// attachments do.
class arRepeatingTexture {
public:
    arRepeatingTexture(veTexture& texture, bool acrossToo) : texture(texture) { SetWrap(acrossToo, true); }
    ~arRepeatingTexture() {
        hostRenderState->SelectTextureUnit(0);
        texture.Bind();
        SetWrap(false, false);
    }
    arRepeatingTexture(const arRepeatingTexture&) = delete;
    arRepeatingTexture& operator=(const arRepeatingTexture&) = delete;

private:
    static void SetWrap(bool repeatS, bool repeatT) {
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeatS ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeatT ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    }

    veTexture& texture;
};

void EnableProgram(veRenderProgram* program) {
    gl.glEnable(GL_VERTEX_PROGRAM_ARB);
    gl.glEnable(GL_FRAGMENT_PROGRAM_ARB);
    program->BindProgram();
}

void DisablePrograms() {
    gl.glDisable(GL_VERTEX_PROGRAM_ARB);
    gl.glDisable(GL_FRAGMENT_PROGRAM_ARB);
}

void SetLocal(GLenum target, int index, const veVec4& value) {
    gl.glProgramLocalParameter4fvARB(target, GLuint(index), value.ToFloatPtr());
}

// The attribute arrays a strip draw reads beyond position and texture coordinates.
struct arStripArrays {
    bool tangent = false;  // attribute 9: four floats, or two in tiling mode
    bool normal = false;   // attribute 10
    bool tiling = false;
};

void DrawStripArrays(const arRoadStrip& strip, const arStripArrays& arrays) {
    constexpr GLsizei stride = sizeof(veTerrainVertex);
    const veTerrainVertex& first = strip.vertices[0];
    gl.glVertexPointer(3, GL_FLOAT, stride, first.position);
    gl.glTexCoordPointer(2, GL_FLOAT, stride, first.st);
    if (arrays.tangent)
        gl.glVertexAttribPointerARB(ATTRIBUTE_TANGENT, arrays.tiling ? 2 : 4, GL_FLOAT,
                                    arrays.tiling ? GL_TRUE : GL_FALSE, stride, first.tangent);
    if (arrays.normal) gl.glVertexAttribPointerARB(ATTRIBUTE_NORMAL, 3, GL_FLOAT, GL_FALSE, stride, first.normal);
    gl.glDrawElements(GL_TRIANGLES, GLsizei(strip.indexes.Num()), GL_UNSIGNED_INT, strip.indexes.Ptr());
}

void EnableStripArrays(const arStripArrays& arrays, bool enable) {
    auto client = enable ? gl.glEnableClientState : gl.glDisableClientState;
    auto attribute = enable ? gl.glEnableVertexAttribArrayARB : gl.glDisableVertexAttribArrayARB;
    hostRenderState->SelectTextureUnit(0);
    gl.glClientActiveTextureARB(GL_TEXTURE0_ARB);
    client(GL_VERTEX_ARRAY);
    client(GL_TEXTURE_COORD_ARRAY);
    if (arrays.tangent) attribute(ATTRIBUTE_TANGENT);
    if (arrays.normal) attribute(ATTRIBUTE_NORMAL);
}

// Every strip of the stage, its arrays switched on for the draw and off after.
void DrawEveryStrip(const arRoad& road, int stageIndex, const arStripArrays& arrays) {
    EnableStripArrays(arrays, true);
    for (int point = 0; point < road.NumControlPoints(); ++point)
        if (const arRoadStrip* strip = road.GetStrip(stageIndex, point)) DrawStripArrays(*strip, arrays);
    EnableStripArrays(arrays, false);
}

}  // namespace

void arRoad::SetFlatProjection(const arFlatRectangle& area) { arMeshPass::View({area.x0, area.x1, area.y0, area.y1}); }

arRoad::arFlatRectangle arRoad::FlatArea(const arRenderTargets& targets) {
    const arTerrain& terrain = targets.context->Tree().GetTerrain();
    const veVec3& mins = terrain.GetMins();
    const veVec3& maxs = terrain.GetMaxs();
    const float* area = targets.rectangle;
    return {mins.x + (maxs.x - mins.x) * area[0], mins.y + (maxs.y - mins.y) * area[1],
            mins.x + (maxs.x - mins.x) * area[2], mins.y + (maxs.y - mins.y) * area[3]};
}

bool arRoad::Render(arRenderTargets& targets) {
    const arTerrain& terrain = targets.context->Tree().GetTerrain();
    if (!terrain.HasGeometry()) return false;
    if (targets.destination == DESTINATION_HEIGHTMAP) return true;
    UpdateGeometry(terrain, true, false);
    arFlatRectangle area = FlatArea(targets);
    for (int stage = 0; stage < stageStrips.Num(); ++stage) RenderStage(targets, stage, area);
    return true;
}

bool arRoad::StageCovers(int stageIndex, const arFlatRectangle& area) const {
    const arStageStrips& stage = stageStrips[stageIndex];
    return stage.mins.x <= area.x1 && stage.maxs.x >= area.x0 && stage.mins.y <= area.y1 && stage.maxs.y >= area.y0;
}

bool arRoad::StageDraws(const arRenderTargets& targets, const arRoadTemplateStage& stage) {
    int destination = targets.destination;
    if (!stage.GetImageSlot(IsImageDestination(destination) ? destination : IMAGE_DIFFUSE).HasSource()) return false;
    if (destination != DESTINATION_DETAIL_MASK) return true;
    return targets.context->Tree().FindDetailTexture(stage.GetDetailTexture()) >= 0;
}

void arRoad::RenderStage(arRenderTargets& targets, int stageIndex, const arFlatRectangle& area) {
    arRoadTemplateStage& stage = roadTemplate->GetStage(stageIndex);
    // A stage whose strips lie beside the area would draw nothing in it.
    if (!StageCovers(stageIndex, area) || !StageDraws(targets, stage)) return;
    veTexture* composite = StageComposite(targets, stageIndex);
    if (composite == nullptr) return;
    int destination = targets.destination;
    arDeclBlend* blend = stage.GetBlend();
    if (destination == DESTINATION_LOCAL || (!IsImageDestination(destination) && Has(blend, arDeclBlend::ColorMod)))
        blend = nullptr;
    DrawStage(targets, stageIndex, area, *composite, blend);
    if ((targets.flags & RENDER_FLAG_DEBUG_LINES) != 0) DrawOutline(targets, stageIndex, area);
    std::swap(targets.mergeDestination, AccumulationAttachment(targets));
}

veTexture* arRoad::StageDistribution(const arRenderTargets& targets, arRoadTemplateStage& stage) {
    veFramebuffer* scratch = targets.context->LargeScratchFramebuffer();
    if (scratch == nullptr) return nullptr;
    arImageSlot& distribution = stage.GetImageSlot(IMAGE_DISTRIBUTION);
    distribution.SelectWholeImage();
    arRenderGuard guard;
    arUnitCoordinates coordinates;
    guard.BindSlot(0, distribution, ClampToEdge().Get(), coordinates);

    arScreenPass pass(guard, *scratch, SCRATCH_DISTRIBUTION, scratch->GetWidth(), scratch->GetHeight(),
                      arRenderPrograms::Get(arRenderPrograms::GENERATE_DISTRIBUTION));
    pass.VertexParameter(0, SinCos(TexMaskRotation().Get()));
    bool heightmap = targets.destination == DESTINATION_HEIGHTMAP;
    bool usesPattern = !heightmap && stage.GetImageSlot(IMAGE_DISTRIBUTION_PATTERN).HasSource();
    pass.FragmentParameter(0,
                           veVec4(Alpha().Get(), InverseAlpha().Get() ? -1.0f : 1.0f, usesPattern ? -1.0f : 1.0f, 0));
    float ramp = heightmap ? 1.0f : RampWidth().Get();
    pass.FragmentParameter(1, veVec4(0.5f - ramp / 2, 1.0f / ramp, 0.5f + ramp / 2, 0));
    arScreenPass::DrawQuad(&coordinates, 1);
    return scratch->GetColorTexture(SCRATCH_DISTRIBUTION);
}

veTexture* arRoad::StageComposite(const arRenderTargets& targets, int stageIndex) {
    arRoadTemplateStage& stage = roadTemplate->GetStage(stageIndex);
    if (IsImageDestination(targets.destination) && !stage.GetImageSlot(targets.destination).HasSource()) return nullptr;
    arCompositeCache::arKey key;
    if (!CompositeKey(targets, stageIndex, key)) return nullptr;
    arCompositeCache& cache = targets.context->CompositeCache();
    if (veTexture* kept = cache.Find(key)) return kept;

    veTexture* distribution = StageDistribution(targets, stage);
    if (distribution == nullptr) return nullptr;
    veFramebuffer* entry = cache.Make(key);
    veFramebuffer& target = entry != nullptr ? *entry : *targets.context->LargeScratchFramebuffer();
    int attachment = entry != nullptr ? 0 : SCRATCH_COMPOSITE;
    DrawComposite(targets, stage, *distribution, target, attachment);
    return target.GetColorTexture(attachment);
}

bool arRoad::CompositeKey(const arRenderTargets& targets, int stageIndex, arCompositeCache::arKey& key) {
    arRoadTemplateStage& stage = roadTemplate->GetStage(stageIndex);
    int size = targets.context->CompositeCache().LargeSize();
    key = {Identity(), stageIndex, targets.destination, targets.flags, size, {0, 0}};
    arRenderGuard guard;
    arUnitCoordinates unused;
    arImageSlot& distribution = stage.GetImageSlot(IMAGE_DISTRIBUTION);
    distribution.SelectWholeImage();
    // A distribution that cannot be paged in reads white, version 0.
    if (guard.BindSlot(0, distribution, ClampToEdge().Get(), unused))
        key.pixelVersions[0] = distribution.Source()->PixelsVersion();
    if (!IsImageDestination(targets.destination)) return true;
    arImageSlot& image = stage.GetImageSlot(targets.destination);
    image.SelectWholeImage();
    if (!guard.BindSlot(0, image, ClampToEdge().Get(), unused)) return false;
    key.pixelVersions[1] = image.Source()->PixelsVersion();
    return true;
}

void arRoad::DrawComposite(const arRenderTargets& targets, arRoadTemplateStage& stage, veTexture& distribution,
                           veFramebuffer& framebuffer, int attachment) {
    int destination = targets.destination;
    arRenderGuard guard;
    arUnitCoordinates coordinates[2];
    guard.BindTexture(0, distribution);
    if (IsImageDestination(destination))
        guard.BindSlot(1, stage.GetImageSlot(destination), ClampToEdge().Get(), coordinates[1]);

    arScreenPass pass(guard, framebuffer, attachment, framebuffer.GetWidth(), framebuffer.GetHeight(),
                      FinalProgram(destination, "arRoad::RenderToRenderTargets"));
    gl.glClearColor(0.5f, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    pass.VertexParameter(0, veVec4(1, 1, 0, 0));
    pass.VertexParameter(1, veVec4(0, 1, 0, 0));
    float negate = (targets.flags & RENDER_FLAG_NEGATE_FINAL_PARAMETER) != 0 ? -1.0f : 1.0f;
    pass.FragmentParameter(0, veVec4(destination == DESTINATION_LOCAL ? -1.0f : 1.0f, 1, negate, 0));
    SetStageParameters(pass, targets, stage);
    gl.glColor4f(1, 1, 1, 1);
    arScreenPass::DrawQuad(coordinates, 2);
}

void arRoad::SetStageParameters(const arScreenPass& pass, const arRenderTargets& targets,
                                const arRoadTemplateStage& stage) {
    if (targets.destination == DESTINATION_SURFACE_TYPE) {
        float index = float(targets.context->Tree().FindSurfaceType(stage.GetSurfaceType()));
        pass.FragmentParameter(1, veVec4(SurfaceTypeThreshold().Get(), index / 255.0f, 0, 0));
    } else if (targets.destination == DESTINATION_DETAIL_MASK) {
        int channel = DetailChannel(targets.flags);
        bool matches = channel >= 0 && channel == targets.context->Tree().FindDetailTexture(stage.GetDetailTexture());
        pass.FragmentParameter(1, veVec4(matches ? 1.0f : 0.0f, 0, 0, 0));
    }
}

void arRoad::DrawStage(arRenderTargets& targets, int stageIndex, const arFlatRectangle& area, veTexture& composite,
                       arDeclBlend* blend) const {
    arBlendOp* operation = blend != nullptr ? blend->GetBlendOp() : nullptr;
    if (operation != nullptr && operation->UsesFragmentProgram()) {
        DrawStageLayer(targets, stageIndex, area, composite);
        BlendStageLayer(targets, *blend);
        return;
    }
    int destination = targets.destination;
    arRenderGuard guard;
    CopyAccumulation(guard, targets);
    SetFlatProjection(area);
    guard.BindTexture(UNIT_COMPOSITE, composite);
    // Along the road the composite repeats; a tiling stage's also repeats across the terrain.
    arRepeatingTexture repeating(composite, IsTiling(roadTemplate->GetStage(stageIndex)));
    if (destination == DESTINATION_LOCAL)
        guard.BindTexture(UNIT_ACCUMULATION, *targets.framebuffer->GetColorTexture(AccumulationAttachment(targets)));
    if (blend == nullptr) {
        if (destination != DESTINATION_LOCAL) hostRenderState->SetState(stateAlphaBlend);
    } else {
        guard.ApplyBlend(*blend, noBlendParameters);
    }
    gl.glColor4f(1, 1, 1, 1);
    DrawStrips(targets, stageIndex, area);
}

void arRoad::DrawStageLayer(arRenderTargets& targets, int stageIndex, const arFlatRectangle& area,
                            veTexture& composite) const {
    arRenderGuard guard;
    arScreenPass layer(guard, *targets.framebuffer, ATTACHMENT_LAYER, targets.size, targets.size, nullptr);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    SetFlatProjection(area);
    guard.BindTexture(UNIT_COMPOSITE, composite);
    arRepeatingTexture repeating(composite, IsTiling(roadTemplate->GetStage(stageIndex)));
    gl.glColor4f(1, 1, 1, 1);
    DrawStrips(targets, stageIndex, area);
}

void arRoad::BlendStageLayer(arRenderTargets& targets, arDeclBlend& blend) {
    arRenderGuard guard;
    CopyAccumulation(guard, targets);
    BindForBlend(guard, &blend, UNIT_COMPOSITE, *targets.framebuffer->GetColorTexture(ATTACHMENT_LAYER));
    BindForBlend(guard, &blend, UNIT_ACCUMULATION,
                 *targets.framebuffer->GetColorTexture(AccumulationAttachment(targets)));
    if ((blend.GetFlags() & arDeclBlend::HeightMap) != 0)
        BindForBlend(guard, &blend, UNIT_HEIGHTMAP, *targets.framebuffer->GetColorTexture(targets.heightmapAttachment));
    guard.ApplyBlend(blend, noBlendParameters);
    gl.glColor4f(1, 1, 1, 1);
    arUnitCoordinates whole[2];
    arScreenPass::DrawQuad(whole, 2);
}

void arRoad::DrawStrips(const arRenderTargets& targets, int stageIndex, const arFlatRectangle& area) const {
    const arRoadTemplateStage& stage = roadTemplate->GetStage(stageIndex);
    bool tiling = IsTiling(stage);
    arStripArrays arrays;
    veRenderProgram* program = nullptr;
    if (tiling) {
        program = arRenderPrograms::Get(arRenderPrograms::ROADS_TILING);
        arrays.tangent = arrays.tiling = true;
    } else if (targets.destination == DESTINATION_LOCAL) {
        program = arRenderPrograms::Get(arRenderPrograms::ROADS_FOLLOWING);
        arrays.tangent = arrays.normal = true;
    }
    bool programmed = program != nullptr && program->HasProgramObject();
    if (programmed) {
        EnableProgram(program);
        SetProgramParameters(targets, stage, area);
    }
    DrawEveryStrip(*this, stageIndex, arrays);
    if (programmed) DisablePrograms();
}

void arRoad::SetProgramParameters(const arRenderTargets& targets, const arRoadTemplateStage& stage,
                                  const arFlatRectangle& area) {
    // Flattened positions to the area's (0, 0) to (1, 1), where the accumulation is read.
    veVec4 offset(-area.x0, -area.y0, 0, 0);
    veVec4 scale(1.0f / (area.x1 - area.x0), 1.0f / (area.y1 - area.y0), 0, 0);
    if (!IsTiling(stage)) {
        SetLocal(GL_VERTEX_PROGRAM_ARB, 0, offset);
        SetLocal(GL_VERTEX_PROGRAM_ARB, 1, scale);
        return;
    }
    veVec4 rotation = SinCos(stage.GetTexRotation());
    SetLocal(GL_VERTEX_PROGRAM_ARB, 0, veVec4(stage.GetTexScale().x, stage.GetTexScale().y, 0, 0));
    SetLocal(GL_VERTEX_PROGRAM_ARB, 1, veVec4(rotation.x, rotation.y, rotation.x, rotation.y));
    SetLocal(GL_VERTEX_PROGRAM_ARB, 2, offset);
    SetLocal(GL_VERTEX_PROGRAM_ARB, 3, scale);
    SetLocal(GL_FRAGMENT_PROGRAM_ARB, 0, veVec4(targets.destination == DESTINATION_LOCAL ? -1.0f : 1.0f, 0, 0, 0));
}

void arRoad::DrawOutline(arRenderTargets& targets, int stageIndex, const arFlatRectangle& area) const {
    arRenderGuard guard;
    arScreenPass outline(guard, *targets.framebuffer, targets.mergeDestination, targets.size, targets.size, nullptr);
    SetFlatProjection(area);
    hostRenderState->SetState(RS_POLYGON_LINES);
    gl.glColor4f(1, 1, 1, 1);
    arStripArrays arrays;
    DrawEveryStrip(*this, stageIndex, arrays);
}

}  // namespace arSurfaceTree
