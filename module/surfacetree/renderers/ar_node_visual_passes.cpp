// arNode_Visual: the guarded entry Draw and the shared rendering passes —
// distribution, propagation merge, coverage tests and the final compositing pass. Each pass
// draws one screen-filling quad with a GPU program (arScreenPass) under its
// own arRenderGuard.
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "api/host_decls.h"
#include "api/host_render.h"
#include "draw/ar_render_programs.h"
#include "draw/ar_render_targets.h"
#include "draw/ar_screen_pass.h"
#include "gl/ar_gl_table.h"
#include "lib/ve_exception.h"
#include "services/host_services.h"
#include "services/module_variables.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/decls/ar_gl_blend.h"
#include "surfacetree/document/ar_node.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_image_source_manager.h"
#include "surfacetree/renderers/ar_compile_context.h"
#include "surfacetree/renderers/ar_composite_cache.h"
#include "surfacetree/renderers/ar_node_visual.h"

namespace arSurfaceTree {

namespace {

// Render state word of a draw without a blend: source alpha, one minus source alpha.
constexpr uint32_t stateAlphaBlend = 0x65;

// Texture units of a blended draw.
enum { UNIT_COMPOSITE = 0, UNIT_ACCUMULATION = 1, UNIT_HEIGHTMAP = 2 };

// The composite cache's part of a layer's shared distribution.
constexpr int sharedDistributionPart = -1;

// Draws the quad of a pass, counting the texels it covers when asked.
void DrawCounted(const arUnitCoordinates* coordinates, int numUnits, arTexelCount* count) {
    // The count brackets the quad alone, so clears and copies made under the same guard never
    // enter it.
    if (count != nullptr) count->Begin();
    arScreenPass::DrawQuad(coordinates, numUnits);
    if (count != nullptr) count->End();
}

// Makes the targets' merge destination what the draws under the guard draw into.
void SelectMergeDestination(arRenderGuard& guard, arRenderTargets& targets) {
    // The pass has no program and draws nothing; it is built only to select the attachment. It is
    // gone when this returns, so the selection has to last through the caller's guard.
    arScreenPass target(guard, *targets.framebuffer, targets.mergeDestination, targets.size, targets.size, nullptr);
}

}  // namespace

// Chooses between the caller's framebuffer at the area's size and the context's large scratch
// framebuffer at its own full size. Without a scratch framebuffer the result is empty, so callers
// test its framebuffer before drawing.
arNode_Visual::arPassTarget arNode_Visual::PassTarget(const arRenderTargets& targets, bool intoTarget,
                                                     int targetAttachment, int scratchAttachment) {
    if (intoTarget) return {targets.framebuffer, targetAttachment, targets.size, targets.size};
    veFramebuffer* scratch = targets.context->LargeScratchFramebuffer();
    if (scratch == nullptr) return {};
    return {scratch, scratchAttachment, scratch->GetWidth(), scratch->GetHeight()};
}

// No blend at all counts as plain, since BeginBlendedDraw then sets this same state word itself. A
// blend without an operation, or with one that is not an arGLBlend, fails the cast and is not
// plain.
bool arNode_Visual::IsPlainAlphaBlend(const arDeclBlend* blend) {
    if (blend == nullptr) return true;
    const auto* state = dynamic_cast<const arGLBlend*>(blend->GetBlendOp());
    return state != nullptr && state->GetStateWord() == stateAlphaBlend;
}

// An unknown destination is reported under the caller's name and yields null.
veRenderProgram* arNode_Visual::FinalProgram(int destination, const char* warningContext) {
    switch (destination) {
    case DESTINATION_HEIGHTMAP:
    case DESTINATION_DIFFUSE:
    case DESTINATION_LOCAL: return arRenderPrograms::Get(arRenderPrograms::DISTRIBUTION_TO_ALPHA);
    case DESTINATION_SURFACE_TYPE: return arRenderPrograms::Get(arRenderPrograms::SURFACE_TYPE_MASK_TO_ALPHA);
    case DESTINATION_DETAIL_MASK: return arRenderPrograms::Get(arRenderPrograms::DETAIL_TEXTURE_MASK_TO_ALPHA);
    default: hostConsole->Warning("%s: Incorrect image destination used!", warningContext); return nullptr;
    }
}

// Sine goes in x and cosine in y, so 90 degrees gives about (1, 0, 0, 0). DrawDistribution relies
// on this order when it packs two rotations into one parameter.
veVec4 arNode_Visual::SinCos(float degrees) {
    float radians = degrees * degreesToRadians;
    return veVec4(sinf(radians), cosf(radians), 0, 0);
}

// Counts Draw calls over all renderers, not per node. AreaDistribution compares it with keptDraw
// to tell whether another Draw has come in between.
uint64_t arNode_Visual::draws = 0;

bool arNode_Visual::Draw(arRenderTargets& targets) {
    // Counted before rendering, so a Draw that throws still ages the distributions kept by earlier
    // ones.
    ++draws;
    // The exception's text lives only as long as its catch block.
    auto report = [this](const char* reason) {
        hostConsole->Warning("Error rendering %s", NodeName());
        hostConsole->DWarning("arNode_Visual::Draw: %s", reason);
    };
    try {
        return Render(targets);
    } catch (const veException& exception) {
        report(exception.GetError());
    } catch (const std::exception& exception) {
        report(exception.what());
    }
    return false;
}

bool arNode_Visual::HasImageFor(const arRenderTargets& targets) const {
    int destination = targets.destination;
    // Destinations that are not images themselves are judged by the diffuse slot.
    if (!slots[IsImageDestination(destination) ? destination : IMAGE_DIFFUSE].HasSource()) return false;
    if (destination != DESTINATION_DETAIL_MASK) return true;
    int detailType = detailTextureType.Get();
    // Only types 0 to 3 are accepted. A larger one is reported, a negative one is turned down
    // without a message.
    if (detailType > 3) hostConsole->Warning("detailTextureType >= 4 on node %s", NodeName());
    return detailType >= 0 && detailType <= 3;
}

// Prepares a draw onto what has accumulated so far: first the target, then the textures, then the
// blend state. The result goes to the merge destination, not to the accumulation attachment, so a
// program can read the accumulation while the draw writes elsewhere.
void arNode_Visual::BeginBlendedDraw(arRenderGuard& guard, arRenderTargets& targets, veTexture& composite,
                                     arDeclBlend* blend, const veVec4& parameters, uint32_t drawFlags) {
    veTexture& accumulation = *targets.framebuffer->GetColorTexture(AccumulationAttachment(targets));
    arBlendOp* operation = blend != nullptr ? blend->GetBlendOp() : nullptr;
    bool program = operation != nullptr && operation->UsesFragmentProgram();
    // The copy can be skipped only when both hold: the draw writes every texel, and the blend's
    // program fetches the accumulation as a texture. Otherwise texels left undrawn, or blended by
    // fixed state, need the old contents already in the target.
    if ((drawFlags & DRAW_FILLS_TARGET) != 0 && program)
        SelectMergeDestination(guard, targets);
    else
        CopyAccumulation(guard, targets);
    // A composite that lies in place matches the target texel for texel, which lets BindForBlend
    // use the exact binding for base blends. Any other composite gets the general one.
    if ((drawFlags & COMPOSITE_IN_PLACE) != 0)
        BindForBlend(guard, blend, UNIT_COMPOSITE, composite);
    else
        guard.BindTexture(UNIT_COMPOSITE, composite);
    // Without a blend, heightmap and local draws keep whatever state is current; the other
    // destinations get plain alpha blending.
    if (blend == nullptr) {
        int destination = targets.destination;
        if (destination != DESTINATION_HEIGHTMAP && destination != DESTINATION_LOCAL)
            hostRenderState->SetState(stateAlphaBlend);
        return;
    }
    // Only a fragment program reads the accumulation through a unit; a fixed blend combines with
    // the copy already in the target.
    if (program) BindForBlend(guard, blend, UNIT_ACCUMULATION, accumulation);
    if (arDeclBlend::Has(blend, arDeclBlend::HeightMap))
        BindForBlend(guard, blend, UNIT_HEIGHTMAP, *targets.framebuffer->GetColorTexture(targets.heightmapAttachment));
    guard.ApplyBlend(*blend, parameters.ToFloatPtr());
}

// A null blend counts as a base blend here and so gets the texel-for-texel binding.
void arNode_Visual::BindForBlend(arRenderGuard& guard, const arDeclBlend* blend, int unit, veTexture& texture) {
    // A blend of the user's own may read its textures anywhere.
    if (IsBaseBlend(blend))
        guard.BindTexelForTexel(unit, texture);
    else
        guard.BindTexture(unit, texture);
}

// Base blends are a missing blend, the built-in names and the names in the second column of
// blendChoiceNames. Whatever is not found there is treated as the user's own.
bool arNode_Visual::IsBaseBlend(const arDeclBlend* blend) {
    if (blend == nullptr || arCompileContext::IsBuiltInBlendName(blend->GetName())) return true;
    for (const auto& choice : blendChoiceNames)
        if (veStr::Icmp(blend->GetName(), choice[1]) == 0) return true;
    return false;
}

// Returns a reference into the targets, so a caller can change the attachment as well as read it.
// Destinations other than local and heightmap share the output attachment.
int32_t& arNode_Visual::AccumulationAttachment(arRenderTargets& targets) {
    switch (targets.destination) {
    case DESTINATION_LOCAL: return targets.localAttachment;
    case DESTINATION_HEIGHTMAP: return targets.heightmapAttachment;
    default: return targets.outputAttachment;
    }
}

void arNode_Visual::CopyAccumulation(arRenderGuard& guard, arRenderTargets& targets) {
    arScreenPass copy(guard, *targets.framebuffer, targets.mergeDestination, targets.size, targets.size, nullptr);
    copy.CopyIntoTarget(guard, AccumulationAttachment(targets));
}

// Null means that no scratch framebuffer was available. Off target the pass uses scratch
// attachment 1, while DrawComposite uses 2, so the composite can read the distribution from the
// same framebuffer. The alternate choice has no effect there.
veTexture* arNode_Visual::GenerateDistribution(arRenderTargets& targets, bool intoTarget, bool alternate,
                                               arTexelCount* count) {
    int attachment = alternate ? targets.alternateDistributionAttachment : targets.distributionAttachment;
    arPassTarget target = PassTarget(targets, intoTarget, attachment, 1);
    return target.framebuffer != nullptr ? DrawDistribution(targets, target, count) : nullptr;
}

// Combines the distribution image, the pattern and the global mask into one texture. Empty slots
// are valid input: SharedDistribution draws with all three empty.
veTexture* arNode_Visual::DrawDistribution(const arRenderTargets& targets, const arPassTarget& target,
                                           arTexelCount* count) {
    bool clamp = clampToEdge.Get();
    arRenderGuard guard;
    arUnitCoordinates coordinates[3];
    guard.BindSlot(0, slots[IMAGE_DISTRIBUTION], clamp, coordinates[0]);
    guard.BindSlot(1, slots[IMAGE_DISTRIBUTION_PATTERN], clamp, coordinates[1]);
    guard.BindSlot(2, slots[IMAGE_GLOBAL_MASK], clamp, coordinates[2]);

    arScreenPass pass(guard, *target.framebuffer, target.attachment, target.width, target.height,
                      arRenderPrograms::Get(arRenderPrograms::GENERATE_DISTRIBUTION));
    // Both rotations share one vertex parameter: the mask's sine and cosine in x and y, the
    // pattern's in z and w.
    veVec4 mask = SinCos(texMaskRotation.Get()), pattern = SinCos(distributionPatternRotation.Get());
    pass.VertexParameter(0, veVec4(mask.x, mask.y, pattern.x, pattern.y));
    bool heightmap = targets.destination == DESTINATION_HEIGHTMAP;
    bool usesPattern = !heightmap && slots[IMAGE_DISTRIBUTION_PATTERN].HasSource();
    // After alpha in x, the other components are switches carried by their sign: -1 turns on
    // inversion, the pattern or the global mask, and 1 turns it off. The heightmap never uses the
    // pattern, even when its slot has a source.
    pass.FragmentParameter(0, veVec4(alpha.Get(), inverseAlpha.Get() ? -1.0f : 1.0f, usesPattern ? -1.0f : 1.0f,
                                     slots[IMAGE_GLOBAL_MASK].HasSource() ? -1.0f : 1.0f));
    // A ramp of width r centred on 0.5: lower edge, reciprocal width, upper edge.
    float ramp = heightmap ? 1.0f : rampWidth.Get();
    // A width of 0.5 gives (0.25, 2, 0.75). The heightmap's fixed width of 1 gives (0, 1, 1),
    // which spans the whole range from 0 to 1.
    pass.FragmentParameter(1, veVec4(0.5f - ramp / 2, 1.0f / ramp, 0.5f + ramp / 2, 0));
    DrawCounted(coordinates, 3, count);
    return target.framebuffer->GetColorTexture(target.attachment);
}

// With no image in any of the three slots the result does not depend on which part of the surface
// is drawn, so one texture can serve every area of the same size.
bool arNode_Visual::HasSharedDistribution() const {
    return !slots[IMAGE_DISTRIBUTION].HasSource() && !slots[IMAGE_DISTRIBUTION_PATTERN].HasSource() &&
           !slots[IMAGE_GLOBAL_MASK].HasSource();
}

arCompositeCache::arKey arNode_Visual::SharedDistributionKey(const arRenderTargets& targets) const {
    // The heightmap's distribution pass has a ramp and pattern of its own;
    // every other destination's is the same.
    int kind = targets.destination == DESTINATION_HEIGHTMAP ? DESTINATION_HEIGHTMAP : DESTINATION_DIFFUSE;
    // The key takes the size but not the rectangle from the targets, which is what lets different
    // areas find the same entry.
    return {identity, sharedDistributionPart, kind, 0, targets.size, {0, 0}};
}

// Null is no failure here: the layer has images, the setting is off or the cache gave no entry,
// and the caller falls back to a pass of its own.
veTexture* arNode_Visual::SharedDistribution(arRenderTargets& targets) {
    if (!HasSharedDistribution() || st_leaveOutIdlePasses.GetInteger() == 0) return nullptr;
    arCompositeCache& cache = targets.context->CompositeCache();
    arCompositeCache::arKey key = SharedDistributionKey(targets);
    // A hit leaves sharedKey and sharedCoversFully as they were, so they may describe another key
    // than the one just found.
    if (veTexture* kept = cache.Find(key)) return kept;
    veFramebuffer* entry = cache.Make(key);
    if (entry == nullptr) return nullptr;
    veTexture* distribution = DrawDistribution(targets, {entry, 0, targets.size, targets.size}, nullptr);
    sharedKey = key;
    // Has to follow the draw, because it samples the finished distribution. The test runs in the
    // caller's targets, not in the cache entry.
    sharedCoversFully = CoversFully(targets, *distribution);
    return distribution;
}

// False means not known to cover fully. It is also the answer when the last shared distribution
// was made for another size or kind, or when an ancestor's distribution would still be merged in.
bool arNode_Visual::LayerDistributionCoversFully(const arRenderTargets& targets) const {
    return sharedCoversFully && sharedKey == SharedDistributionKey(targets) && !InheritsDistribution();
}

// A shared texture lives in the composite cache and not in an attachment of the targets, so
// callers must go by the returned pointer. The alternate choice matters only for the fallback.
veTexture* arNode_Visual::OwnDistribution(arRenderTargets& targets, bool alternate) {
    veTexture* shared = SharedDistribution(targets);
    return shared != nullptr ? shared : GenerateDistribution(targets, true, alternate);
}

// The walk starts at the parent, so this renderer's own propagateDistribution plays no part. Nodes
// without a renderer are passed over.
bool arNode_Visual::InheritsDistribution() const {
    for (arNode* node = treeNode != nullptr ? treeNode->GetParent() : nullptr; node != nullptr;
         node = node->GetParent())
        if (node->GetRenderer() != nullptr && node->GetRenderer()->propagateDistribution.Get()) return true;
    return false;
}

// Lists this renderer and all ancestor renderers, nearest first, and sets top to the index of the
// highest one that propagates. With parents A (no), B (yes) and C (no) the chain has four entries
// and top is 2: A is merged too because it lies below B, while C is not. A top of 0 means nothing
// is inherited.
veList<arNode_Visual*> arNode_Visual::DistributionChain(int& top) {
    veList<arNode_Visual*> chain;
    chain.Append(this);
    top = 0;
    for (arNode* node = treeNode != nullptr ? treeNode->GetParent() : nullptr; node != nullptr;
         node = node->GetParent()) {
        arNode_Visual* renderer = node->GetRenderer();
        if (renderer == nullptr) continue;
        chain.Append(renderer);
        if (renderer->propagateDistribution.Get()) top = chain.Num() - 1;
    }
    return chain;
}

veTexture* arNode_Visual::MergePropagatedDistribution(arRenderTargets& targets, arTexelCount* count) {
    // The chain runs from this renderer up to the topmost ancestor renderer
    // that propagates its distribution; renderers above that one do not
    // share theirs.
    int top = 0;
    veList<arNode_Visual*> chain = DistributionChain(top);
    if (top == 0) return GenerateDistribution(targets, true, false, count);

    // The topmost distribution goes to the alternate attachment, because the first MergeStep draws
    // the next one into the ordinary attachment and would overwrite it there.
    veTexture* merged = chain[top]->OwnDistribution(targets, true);
    // Works down towards this renderer at index 0. Only that last step is counted, since earlier
    // products are not yet the layer's final distribution.
    for (int i = top - 1; i >= 0; --i) merged = MergeStep(targets, *merged, *chain[i], i == 0 ? count : nullptr);
    return merged;
}

veTexture* arNode_Visual::MergeStep(arRenderTargets& targets, veTexture& above, arNode_Visual& renderer,
                                    arTexelCount* count) {
    // Drawn before the merge's guard opens, because this pass may run under a guard of its own.
    veTexture* next = renderer.OwnDistribution(targets, false);
    {
        arRenderGuard guard;
        guard.BindTexelForTexel(0, above);
        guard.BindTexelForTexel(1, *next);
        arScreenPass pass(guard, *targets.framebuffer, targets.mergeDestination, targets.size, targets.size,
                          arRenderPrograms::Get(arRenderPrograms::MERGE_DISTRIBUTION));
        arUnitCoordinates coordinates[2];
        DrawCounted(coordinates, 2, count);
    }
    // The product becomes the next step's input and the old input's attachment becomes free to
    // write. With merge destination 3 and alternate 4, the result is in 3; after the swap
    // alternate is 3 and the next step writes 4. The swap stays in the targets, so attachment
    // numbers read before a merge may be out of date after it.
    std::swap(targets.mergeDestination, targets.alternateDistributionAttachment);
    return targets.framebuffer->GetColorTexture(targets.alternateDistributionAttachment);
}

veTexture* arNode_Visual::RenderToRenderTargets(arRenderTargets& targets, bool intoTarget) {
    int destination = targets.destination;
    // Tested before the distribution is drawn, so a destination without an image costs no pass.
    if (IsImageDestination(destination) && !slots[destination].HasSource()) return nullptr;
    veTexture* distribution = LayerDistribution(targets, intoTarget);
    return distribution != nullptr ? DrawComposite(targets, intoTarget, *distribution) : nullptr;
}

// Merging needs the targets' attachments, so a render into scratch shows this renderer's
// distribution alone, even below a propagating ancestor.
veTexture* arNode_Visual::LayerDistribution(arRenderTargets& targets, bool intoTarget, arTexelCount* count) {
    return intoTarget && InheritsDistribution() ? MergePropagatedDistribution(targets, count)
                                                : GenerateDistribution(targets, intoTarget, false, count);
}

// Draws into attachment 0 of the targets or attachment 2 of the scratch framebuffer.
veTexture* arNode_Visual::DrawComposite(arRenderTargets& targets, bool intoTarget, veTexture& distribution) {
    arPassTarget target = PassTarget(targets, intoTarget, 0, 2);
    return target.framebuffer != nullptr ? DrawComposite(targets, target, distribution) : nullptr;
}

veTexture* arNode_Visual::DrawCompositeInto(arRenderTargets& targets, int attachment, veTexture& distribution) {
    return DrawComposite(targets, {targets.framebuffer, attachment, targets.size, targets.size}, distribution);
}

// Applies the distribution to the destination's image, or to no image for destinations without
// one. The texture returned is the target's own attachment, so it holds the composite only until
// something else is drawn there.
veTexture* arNode_Visual::DrawComposite(arRenderTargets& targets, const arPassTarget& target,
                                        veTexture& distribution) {
    int destination = targets.destination;
    bool imageDestination = IsImageDestination(destination);
    if (imageDestination && !slots[destination].HasSource()) return nullptr;

    arRenderGuard guard;
    arUnitCoordinates coordinates[2];
    guard.BindTexelForTexel(0, distribution);
    if (imageDestination) {
        // An image that cannot be paged in is left out like a missing one.
        if (!guard.BindSlot(1, slots[destination], clampToEdge.Get(), coordinates[1])) return nullptr;
    } else {
        // No image is bound to unit 1, but the quad is still drawn with two sets of coordinates,
        // so the second must hold defined values.
        coordinates[1] = arUnitCoordinates{{0, 0, 0, 0}};
    }

    arScreenPass pass(guard, *target.framebuffer, target.attachment, target.width, target.height,
                      FinalProgram(destination, "arNode_Visual::RenderToRenderTargets"));
    gl.glClearColor(0.5f, 0, 0, 1);
    // Comes after the pass is built, since the pass selects the attachment that is cleared.
    gl.glClear(GL_COLOR_BUFFER_BIT);
    veVec2 scale = applyTexScale ? texScale.Get() : veVec2(1, 1);
    pass.VertexParameter(0, veVec4(scale.x, scale.y, 0, 0));
    pass.VertexParameter(1, SinCos(texRotation.Get()));
    float sign = destination == DESTINATION_LOCAL ? -1.0f : 1.0f;
    float negate = (targets.flags & RENDER_FLAG_NEGATE_FINAL_PARAMETER) != 0 ? -1.0f : 1.0f;
    // A local destination without the negate flag gives (-1, -1, 1, 0); a diffuse one with the
    // flag gives (1, 1, -1, 0).
    pass.FragmentParameter(0, veVec4(sign, sign, negate, 0));
    SetDestinationParameters(pass, targets);
    // Only diffuse images take the layer's colour; white leaves the other destinations unscaled.
    veVec3 tint = destination == DESTINATION_DIFFUSE ? color.Get() : veVec3(1, 1, 1);
    gl.glColor4f(tint.x, tint.y, tint.z, 1.0f);
    arScreenPass::DrawQuad(coordinates, 2);
    return target.framebuffer->GetColorTexture(target.attachment);
}

// When the texels cannot be counted the answer is yes, so a layer is never left out for want of a
// test. CoversFully answers no in the same case, because there a yes would be the claim that needs
// proof.
bool arNode_Visual::Covers(arRenderTargets& targets, veTexture& distribution) {
    arTexelCount texels;
    return !CountCoverage(targets, distribution, texels) || texels.Any();
}

bool arNode_Visual::CoversFully(arRenderTargets& targets, veTexture& distribution) {
    arTexelCount texels(arTexelCount::AT_ONE);
    // Widened before multiplying: a size of 65536 gives 4294967296 texels, one more than 32 bits
    // can hold.
    return CountCoverage(targets, distribution, texels) && texels.All(uint64_t(targets.size) * uint64_t(targets.size));
}

// Draws the distribution through the coverage program just to count texels. False means the
// program is not available and nothing was counted, so the texels must not be read.
bool arNode_Visual::CountCoverage(arRenderTargets& targets, veTexture& distribution, arTexelCount& texels) {
    veRenderProgram* coverage = arRenderPrograms::Get(arRenderPrograms::COVERAGE);
    if (coverage == nullptr || !coverage->HasProgramObject()) return false;
    arRenderGuard guard;
    guard.BindTexelForTexel(0, distribution);
    arScreenPass pass(guard, *targets.framebuffer, targets.mergeDestination, targets.size, targets.size, coverage);
    // The quad goes to the merge destination, whose contents must survive, so colour writes are
    // off while it is drawn. Later passes need them back on, hence the reset before returning.
    gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    arUnitCoordinates coordinates[1];
    DrawCounted(coordinates, 1, &texels);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return true;
}

// Answers from recorded results only and draws nothing. False means either covered or not yet
// tested.
bool arNode_Visual::KnownUncovered(const arRenderTargets& targets) {
    // Merging multiplies: a factor that covers nothing leaves nothing covered.
    arAreaKey area = arAreaKey::Of(targets);
    int top = 0;
    veList<arNode_Visual*> chain = DistributionChain(top);
    // Stops at top, because renderers above it contribute nothing to the merge.
    for (int i = 0; i <= top; ++i)
        if (chain[i]->coverageArea == area && !chain[i]->covers) return true;
    return false;
}

// Remembers the answer for one area at a time. AreaDistribution may already have filled it in
// while drawing, which saves the separate coverage pass.
bool arNode_Visual::LayerCovers(arRenderTargets& targets, veTexture& distribution) {
    arAreaKey area = arAreaKey::Of(targets);
    if (coverageArea == area) return covers;
    coverageArea = area;
    covers = Covers(targets, distribution);
    return covers;
}

// Tries the cheapest source first: the shared texture, then the one kept from the previous Draw,
// then a new pass. When asked to test coverage, it counts during that new pass.
veTexture* arNode_Visual::AreaDistribution(arRenderTargets& targets, bool testCoverage) {
    if (!InheritsDistribution())
        if (veTexture* shared = SharedDistribution(targets)) return shared;
    arAreaKey area = arAreaKey::Of(targets);
    bool heightmap = targets.destination == DESTINATION_HEIGHTMAP;
    // The kept texture sits in an attachment that any later Draw may overwrite, so it is used only
    // by the very next one: kept in draw 7, it serves draw 8 but not draw 9. Reuse does not renew
    // keptDraw.
    if (!heightmap && keptDistribution != nullptr && keptArea == area && keptDraw + 1 == draws)
        return keptDistribution;
    std::optional<arTexelCount> texels;
    // No counter is made when this area's coverage is already on record.
    if (testCoverage && !(coverageArea == area)) texels.emplace();
    veTexture* distribution = LayerDistribution(targets, true, texels ? &*texels : nullptr);
    // Without a distribution no quad was drawn, so there is no count to record.
    if (texels && distribution != nullptr) {
        coverageArea = area;
        covers = texels->Any();
    }
    keptArea = area;
    // The heightmap's distribution has its own ramp and no pattern, so it must not be handed to
    // another destination of the same area.
    keptDistribution = heightmap ? nullptr : distribution;
    keptDraw = draws;
    return distribution;
}

// The change check round is part of the key, so results recorded in one round do not match in
// another.
arNode_Visual::arAreaKey arNode_Visual::arAreaKey::Of(const arRenderTargets& targets) {
    arAreaKey key;
    key.round = arImageSourceManager::Get().ChangeCheckRound();
    std::copy(targets.rectangle, targets.rectangle + 4, key.rectangle);
    key.size = targets.size;
    return key;
}

bool arNode_Visual::arAreaKey::operator==(const arAreaKey& other) const {
    // A key with round 0 matches nothing, not even itself, so results stored under it are never
    // reused.
    return round != 0 && round == other.round && size == other.size &&
           std::equal(rectangle, rectangle + 4, other.rectangle);
}

// Stands in for a distribution that covers nothing. The pass has no program and only selects the
// attachment for the clear.
veTexture* arNode_Visual::ClearedDistribution(arRenderTargets& targets) {
    arRenderGuard guard;
    arScreenPass pass(guard, *targets.framebuffer, targets.distributionAttachment, targets.size, targets.size,
                      nullptr);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    return targets.framebuffer->GetColorTexture(targets.distributionAttachment);
}

// Fills fragment parameter 1, as DrawComposite has already used 0. Destinations other than these
// two leave it untouched.
void arNode_Visual::SetDestinationParameters(const arScreenPass& pass, const arRenderTargets& targets) const {
    if (targets.destination == DESTINATION_SURFACE_TYPE) {
        float index = float(targets.context->Tree().FindSurfaceType(surfaceType.Get()));
        // The index is scaled to the range of an 8-bit channel: index 51 becomes 0.2.
        pass.FragmentParameter(1, veVec4(surfaceTypeThreshold.Get(), index / 255.0f, 0, 0));
    } else if (targets.destination == DESTINATION_DETAIL_MASK) {
        int channel = DetailChannel(targets.flags);
        // A negative channel matches no type, so the mask parameter is then 0.
        bool matches = channel >= 0 && channel == detailTextureType.Get();
        pass.FragmentParameter(1, veVec4(matches ? 1.0f : 0.0f, 0, 0, 0));
    }
}

}  // namespace arSurfaceTree
