#include "surfacetree/renderers/ar_stamp_rasterizer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "api/host_decls.h"
#include "api/host_render.h"
#include "draw/ar_render_programs.h"
#include "draw/ar_render_targets.h"
#include "draw/ar_screen_pass.h"
#include "gl/ar_gl_table.h"
#include "lib/float_string_format.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_stamp_material.h"
#include "surfacetree/decls/ar_imprint.h"
#include "surfacetree/decls/ar_imprint_file.h"
#include "surfacetree/document/ar_root_node.h"

namespace arSurfaceTree {

const char* const arStampRasterizer::framebufferName = "_imprint_renderer";

namespace {

// Texture units of a stamp's draw.
enum { UNIT_IMAGE = 0, UNIT_COVER = 1, UNIT_DIFFUSE = 2, UNIT_LOCAL = 3 };

// The clamp option the stamp images are paged in with: clamp to edge.
constexpr int clampOption = 2;

// The diffuse widths of the materials met in one rasterisation. Asking a
// material reads its image file's header, which every stamp of a file would
// otherwise do again for every area.
class arMaterialWidths {
public:
    int Of(const arDeclStampMaterial& material) {
        for (const auto& [known, width] : widths)
            if (known == &material) return width;
        widths.emplace_back(&material, material.GetDiffuseWidth());
        return widths.back().second;
    }

private:
    std::vector<std::pair<const arDeclStampMaterial*, int>> widths;
};

// Binds a layer texture to a unit; without one the unit reads white.
void BindLayer(arRenderGuard& guard, int unit, veTexture* layer) {
    if (layer != nullptr)
        guard.BindTexture(unit, *layer);
    else
        guard.BindWholeImage(unit, nullptr, clampOption);
}

}  // namespace

arStampRasterizer::~arStampRasterizer() { Release(); }

bool arStampRasterizer::Initialise(int newSize, bool isCompile) {
    if (framebuffer != nullptr) return false;
    size = newSize;
    compileMode = isCompile;
    // A compile copies the results texel for texel: they need no smaller levels.
    const bool mipmaps = !isCompile;
    const veFramebufferDesc description = {size,           size,  FB_FORMAT_RGBA8, 0,          0,
                                           NumAttachments, false, mipmaps,         TEX_NEAREST};
    framebuffer = hostFramebufferManager->Acquire(framebufferName, description);
    stampProgram = arRenderPrograms::Find(arRenderPrograms::STAMP);
    addNormalsProgram = arRenderPrograms::Find(isCompile ? arRenderPrograms::STAMP_ADD_NORMALS
                                                         : arRenderPrograms::STAMP_EDITOR_ADD_NORMALS);
    surfaceTypeProgram = isCompile ? arRenderPrograms::Find(arRenderPrograms::STAMP_SURFACE_TYPE) : nullptr;
    detailTextureMaskProgram =
        isCompile ? arRenderPrograms::Find(arRenderPrograms::STAMP_DETAIL_TEXTURE_MASK) : nullptr;
    return framebuffer != nullptr;
}

void arStampRasterizer::Release() {
    hostFramebufferManager->Release(framebuffer);
    framebuffer = nullptr;
}

veTexture* arStampRasterizer::DiffuseOutput() const {
    return framebuffer != nullptr ? framebuffer->GetColorTexture(PASS_DIFFUSE) : nullptr;
}

veTexture* arStampRasterizer::LocalOutput() const {
    return framebuffer != nullptr ? framebuffer->GetColorTexture(PASS_LOCAL) : nullptr;
}

bool arStampRasterizer::Rasterise(const arStampParameters& parameters, const arImprintFile& file) {
    if (framebuffer == nullptr) return false;
    ChoosePixelRectangle(parameters);
    std::vector<arPlacedStamp> placed = StampsDrawn(parameters, file);
    if (placed.empty() && !parameters.partialUpdate) return false;
    drawnPixels = pixelRectangle;
    if (!parameters.partialUpdate) {
        // The stamps read and write the result only inside their own pixels.
        drawnPixels = {};
        for (const arPlacedStamp& stamp : placed)
            drawnPixels = drawnPixels.Around(stamp.transform.CoveredPixels().Within(pixelRectangle));
    }
    // A pass reads and writes only its own result: the passes draw one after the other.
    for (int pass = 0; pass < NumPasses(parameters.destination); ++pass) DrawPass(placed, pass, parameters);
    UpdateResults(parameters);
    return true;
}

std::vector<arStampRasterizer::arPlacedStamp> arStampRasterizer::StampsDrawn(const arStampParameters& parameters,
                                                                             const arImprintFile& file) const {
    arStampArea area;
    std::copy(parameters.rectangle, parameters.rectangle + 4, area.rectangle);
    area.size = size;
    area.stampScale = parameters.stampScale;
    arMaterialWidths widths;
    std::vector<arPlacedStamp> placed;
    const veList<arImprint*>& stamps = file.GetStamps();
    for (int index = 0; index < stamps.Num(); ++index) {
        const arImprint& stamp = *stamps[index];
        if (stamp.material == nullptr) continue;
        arStampTransform transform(stamp, area, widths.Of(*stamp.material));
        if (!transform.IsInvertible()) {
            WarnSingular(file, index, stamp);
            continue;
        }
        // The bounds test keeps the cost to the stamps that touch the target.
        if (!transform.PixelBounds().Touches(pixelRectangle) ||
            transform.CoveredPixels().Within(pixelRectangle).IsEmpty())
            continue;
        for (int pass = 0; pass < NumPasses(parameters.destination); ++pass) {
            if (!DrawsInPass(stamp, pass, parameters.destination)) continue;
            placed.push_back({&stamp, transform});
            break;
        }
    }
    return placed;
}

void arStampRasterizer::ChoosePixelRectangle(const arStampParameters& parameters) {
    pixelRectangle = {0, 0, size, size};
    if (!parameters.partialUpdate) return;
    const int32_t* given = parameters.pixelRectangle;
    pixelRectangle = {std::clamp(given[0], 0, size), std::clamp(given[1], 0, size), std::clamp(given[2], 0, size),
                      std::clamp(given[3], 0, size)};
}

void arStampRasterizer::RestrictTo(arRenderGuard& guard, const arPixelRect& rectangle) {
    guard.RestrictTo(rectangle.x0, rectangle.y0, rectangle.x1 - rectangle.x0, rectangle.y1 - rectangle.y0);
}

bool arStampRasterizer::DrawsInPass(const arImprint& stamp, int pass, int destination) const {
    const arDeclStampMaterial* material = stamp.material;
    if (material == nullptr) return false;
    if (pass == PASS_DIFFUSE && ((stamp.flags & STAMP_NO_DIFFUSE) != 0 || material->GetDiffuseImage() == nullptr))
        return false;
    if (pass == PASS_LOCAL && ((stamp.flags & STAMP_NO_LOCAL) != 0 || material->GetLocalImage() == nullptr))
        return false;
    return destination != DESTINATION_DETAIL_MASK || tree.FindDetailTexture(material->GetDetailTexture()) >= 0;
}

veRenderProgram* arStampRasterizer::PassProgram(int pass, int destination) const {
    if (pass == PASS_LOCAL) return addNormalsProgram;
    switch (destination) {
    case DESTINATION_SURFACE_TYPE: return surfaceTypeProgram;
    case DESTINATION_DETAIL_MASK: return detailTextureMaskProgram;
    default: return stampProgram;
    }
}

std::vector<arStampRasterizer::arStampBatch> arStampRasterizer::Batches(const std::vector<arPlacedStamp>& placed,
                                                                        int pass, int destination) const {
    std::vector<arStampBatch> batches;
    for (const arPlacedStamp& stamp : placed) {
        arPixelRect drawn = stamp.transform.CoveredPixels().Within(pixelRectangle);
        if (drawn.IsEmpty() || !DrawsInPass(*stamp.stamp, pass, destination)) continue;
        // After the last batch holding a stamp it overlaps: whatever it overlaps is drawn before it.
        size_t later = 0;
        for (size_t index = batches.size(); index > 0 && later == 0; --index)
            if (batches[index - 1].Overlaps(drawn)) later = index;
        if (later == batches.size()) batches.emplace_back();
        batches[later].stamps.push_back(&stamp);
        batches[later].pixels.push_back(drawn);
    }
    return batches;
}

bool arStampRasterizer::arStampBatch::Overlaps(const arPixelRect& drawn) const {
    return std::any_of(pixels.begin(), pixels.end(),
                       [&](const arPixelRect& other) { return !other.Within(drawn).IsEmpty(); });
}

void arStampRasterizer::DrawPass(const std::vector<arPlacedStamp>& placed, int pass,
                                 const arStampParameters& parameters) {
    std::vector<arStampBatch> batches = Batches(placed, pass, parameters.destination);
    // With no stamp to draw, the result still gets the layer.
    if (batches.empty()) batches.emplace_back();
    // The pass's image so far: at first the layer (or, in a partial update,
    // the result as the rasterisation before left it), then the attachment
    // drawn into last. The batches are drawn into the result and the free
    // attachment by turns; each lags behind the image in some pixels.
    veTexture* layer = pass == PASS_DIFFUSE ? parameters.diffuseLayer : parameters.localLayer;
    veTexture* image = parameters.partialUpdate ? framebuffer->GetColorTexture(pass) : layer;
    const int32_t attachments[2] = {pass, FreeAttachment};
    std::vector<arPixelRect> lagging[2];
    if (!parameters.partialUpdate) lagging[0] = {drawnPixels};
    lagging[1] = {drawnPixels};
    int turn = 1;
    for (const arStampBatch& batch : batches) {
        DrawBatch(batch, {pass, image, attachments[turn]}, lagging[turn], parameters);
        image = framebuffer->GetColorTexture(attachments[turn]);
        lagging[turn].clear();
        lagging[1 - turn].insert(lagging[1 - turn].end(), batch.pixels.begin(), batch.pixels.end());
        turn = 1 - turn;
    }
    // The image lies in the attachment drawn into last.
    if (turn == 0) framebuffer->ExchangeColorTextures(pass, FreeAttachment);
}

void arStampRasterizer::DrawBatch(const arStampBatch& batch, const arBatchDraw& draw,
                                  const std::vector<arPixelRect>& lagging, const arStampParameters& parameters) {
    // One guard for the batch: leaving the framebuffer between draws would
    // end llvmpipe's run of draws at every stamp.
    arRenderGuard guard;
    if (draw.image != nullptr)
        guard.BindTexelForTexel(UNIT_IMAGE, *draw.image);
    else
        BindLayer(guard, UNIT_IMAGE, nullptr);
    {
        // The target catches up with the image first; then the stamps draw over it.
        arScreenPass copy(guard, *framebuffer, draw.target, size, size, nullptr);
        gl.glColor4f(1, 1, 1, 1);
        arUnitCoordinates whole;
        for (const arPixelRect& pixels : lagging) {
            RestrictTo(guard, pixels);
            arScreenPass::DrawQuad(&whole, 1);
        }
    }
    for (size_t index = 0; index < batch.stamps.size(); ++index) {
        const arPlacedStamp& placed = *batch.stamps[index];
        DrawStamp(guard, *placed.stamp, placed.transform, draw, parameters, batch.pixels[index]);
    }
}

void arStampRasterizer::DrawStamp(arRenderGuard& guard, const arImprint& stamp, const arStampTransform& transform,
                                  const arBatchDraw& draw, const arStampParameters& parameters,
                                  const arPixelRect& drawn) {
    int pass = draw.pass;
    bool readsLayer = (stamp.flags & STAMP_READS_LAYER) != 0;
    const arDeclStampMaterial& material = *stamp.material;

    // Every unit a stamp program may read is bound for every stamp, white
    // where the stamp has nothing for it: the guard keeps the last stamp's.
    // The image comes last: paging another image in may draw, with units of its own.
    guard.BindWholeImage(UNIT_COVER, material.GetCoverImage(), clampOption);
    const arImage* noImage = nullptr;
    bool diffuseImage = pass == PASS_DIFFUSE && parameters.destination == DESTINATION_DIFFUSE;
    if (pass == PASS_DIFFUSE && readsLayer)
        BindLayer(guard, UNIT_DIFFUSE, parameters.diffuseLayer);
    else
        guard.BindWholeImage(UNIT_DIFFUSE, diffuseImage ? material.GetDiffuseImage() : noImage, clampOption);
    if (pass == PASS_LOCAL && readsLayer)
        BindLayer(guard, UNIT_LOCAL, parameters.localLayer);
    else
        guard.BindWholeImage(UNIT_LOCAL, pass == PASS_LOCAL ? material.GetLocalImage() : noImage, clampOption);
    BindLayer(guard, UNIT_IMAGE, draw.image);

    // Made after the images are bound, since paging one in may draw.
    arScreenPass stampPass(guard, *framebuffer, draw.target, size, size, PassProgram(pass, parameters.destination));
    RestrictTo(guard, drawn);
    stampPass.VertexParameter(0, transform.Row(0));
    stampPass.VertexParameter(1, transform.Row(1));
    veVec2 turn[2] = {veVec2(1, 0), veVec2(0, 1)};
    if (!readsLayer) transform.NormalMatrix(turn);
    stampPass.FragmentParameter(0, veVec4(turn[0].x, turn[0].y, 0, 0));
    stampPass.FragmentParameter(1, veVec4(turn[1].x, turn[1].y, 0, 0));
    stampPass.FragmentParameter(2, veVec4(readsLayer ? -1.0f : 1.0f, 0, 0, 0));
    SetDestinationParameters(stampPass, stamp, parameters);
    gl.glColor4f(stamp.color.x, stamp.color.y, stamp.color.z, stamp.color.w);
    arUnitCoordinates whole;
    arScreenPass::DrawQuad(&whole, 1);
}

void arStampRasterizer::SetDestinationParameters(const arScreenPass& draw, const arImprint& stamp,
                                                 const arStampParameters& parameters) const {
    const arDeclStampMaterial& material = *stamp.material;
    if (parameters.destination == DESTINATION_SURFACE_TYPE) {
        float index = float(tree.FindSurfaceType(material.GetSurfaceType()));
        draw.FragmentParameter(3, veVec4(material.GetSurfaceTypeThreshold(), index / 255.0f, 0, 0));
    } else if (parameters.destination == DESTINATION_DETAIL_MASK) {
        bool matches = tree.FindDetailTexture(material.GetDetailTexture()) == DetailChannel(parameters.flags);
        draw.FragmentParameter(3, veVec4(matches ? 1.0f : 0.0f, 0, 0, 0));
    }
}

void arStampRasterizer::UpdateResults(const arStampParameters& parameters) {
    if (compileMode) return;
    framebuffer->GetColorTexture(PASS_DIFFUSE)->Update();
    if (parameters.destination == DESTINATION_DIFFUSE) framebuffer->GetColorTexture(PASS_LOCAL)->Update();
}

void arStampRasterizer::WarnSingular(const arImprintFile& file, int index, const arImprint& stamp) {
    hostConsole->Warning(
        "arStampRasterizer: stamp %d of '%s' (material '%s' at ( %s )) cannot be placed: its "
        "transform is singular; it is skipped",
        index, file.GetName().c_str(), stamp.material->GetName(), FixedComponentsText(&stamp.origin.x, 2, 6).c_str());
}

}  // namespace arSurfaceTree
