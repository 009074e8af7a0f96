// arTilewrightWorker: the whole-terrain passes — the surface-type map, and the
// detail texture mask with the combined detail texture. Unlike the texture
// pass they render the entire terrain at once, into one 1024 x 1024 target.
#include <algorithm>
#include <vector>

#include "api/output_names.h"
#include "compiler/ar_detail_texture.h"
#include "compiler/ar_surface_type_file.h"
#include "compiler/ar_tilewright_worker.h"
#include "gl/ar_gl_table.h"
#include "gl/gl_error.h"
#include "services/host_services.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_compile_context.h"
#include "surfacetree/renderers/ar_node_visual.h"

namespace arSurfaceTree {

namespace {

// One size serves the render target and both outputs, so texels go from ReadBack to the files
// without resampling; the assert stops the build if either format's side changes alone.
constexpr int wholeTerrainSize = 1024;
static_assert(arSurfaceTypeFile::side == wholeTerrainSize && arDetailTexture::maskSide == wholeTerrainSize);

// RGBA8, seven colour attachments, no depth.
const veFramebufferDesc wholeTerrainFramebuffer = {
    wholeTerrainSize, wholeTerrainSize, FB_FORMAT_RGBA8, 0, 0, 7, false, false, 0};

// Texels no node draws: diffuse (1, 0.5, 0), as in the texture pass; a
// surface type index of 255, which names no type.
constexpr float outputClear[3] = {1.0f, 0.5f, 0.0f};
// Clear for the heightmap and for each detail channel, where a texel that no node draws then reads
// back as 0.
constexpr float blackClear[3] = {0.0f, 0.0f, 0.0f};

}  // namespace

// Rounds the longer side of the terrain to the nearest multiple of 4096, and never returns 0 for a
// small one. WholeTerrainTargets divides the target size by the result.
int arTilewrightWorker::WholeTerrainSpan(float extentX, float extentY) {
    constexpr int spanStep = 4096;
    // An extent beyond any terrain (or not a number) would not fit an int.
    float largest = std::max(extentX, extentY);
    // Negated because a comparison with NaN is false: this form sends NaN to the limit as well.
    // 1e9 plus half a step still fits an int.
    if (!(largest < 1e9f)) largest = 1e9f;
    // Adding half a step makes the truncating division round to nearest: 10000 gives 12048 / 4096
    // = 2, so 8192, while 10240 gives 12288 / 4096 = 3, so 12288.
    int span = (int(largest) + spanStep / 2) / spanStep * spanStep;
    // A side below 2048 rounds to 0, which would leave the scale dividing by zero.
    return span != 0 ? span : spanStep;
}

// Runs one of the passes below and covers their exits by exception. A pass releases the
// framebuffer itself at its normal end, so only the handlers do it here.
void arTilewrightWorker::RunWholeTerrainPass(void (arTilewrightWorker::*pass)(const char* mapName),
                                             const char* mapName) {
    try {
        (this->*pass)(mapName);
    } catch (const arGL::OutOfMemory&) {
        hostConsole->SetRefreshOnPrint(true);
        hostConsole->Printf("--- Cleaning up ---\n");
        ReleaseFramebuffer();
        // Recorded before the throw, because CompileTerminated itself carries no reason.
        outOfMemory = true;
        throw CompileTerminated();
    } catch (...) {
        // Other exceptions, a termination raised inside the pass among them, travel on unchanged
        // once the framebuffer is released.
        ReleaseFramebuffer();
        throw;
    }
}

// Gathers the names first, then renders heightmap, diffuse and surface type in turn. The last two
// share one attachment, so each has to be read back before the next rendering clears it.
void arTilewrightWorker::GenerateSurfaceTypeMap(const char* mapName) {
    hostConsole->Printf("--- Gathering Surface Types ---\n");
    veList<veStr>& names = rootNode->SurfaceTypeNames();
    // A reference to the root node's own list: it is emptied so that names from an earlier
    // gathering do not mix with those the visit adds.
    names.Clear();
    CollectFromVisibleNodes(rootNode.get(), &arNode_Visual::CollectSurfaceTypes);
    if (names.Num() == 0) {
        hostConsole->Warning("No surface types found.");
        // Leaves before a framebuffer is acquired, so there is nothing to release and no file is
        // written.
        return;
    }
    hostConsole->Printf("done, %d found:\n", names.Num());
    for (int i = 0; i < names.Num(); ++i) hostConsole->Printf("  %s\n", names[i].c_str());
    hostConsole->Printf("--- Rendering Tree ---\n");
    double startTime = HostMilliseconds();
    if (!AcquireWholeTerrainFramebuffer()) return;

    std::vector<uint8_t> diffuse(arSurfaceTypeFile::diffuseBytes), mask(arSurfaceTypeFile::maskBytes);
    arRenderTargets targets = WholeTerrainTargets();
    // Rendered first and into an attachment of its own, so it stays available while the output
    // attachment is cleared and reused.
    RenderDestination(targets, DESTINATION_HEIGHTMAP, targets.heightmapAttachment, blackClear);
    RenderDestination(targets, DESTINATION_DIFFUSE, targets.outputAttachment, outputClear);
    // Three bytes a texel in the blue, green, red order that Targa files use, so the dump below
    // needs no swap.
    ReadBack(targets.outputAttachment, GL_BGR, diffuse.data());
    RenderDestination(targets, DESTINATION_SURFACE_TYPE, targets.outputAttachment, outputClear);
    ReadBack(targets.outputAttachment, GL_RED, mask.data());

    if (settings.HasFlag(arCompileSettings::FLAG_DEBUG_SURFACE_TYPES)) {
        // The rows are already top first, like the file's: the dumps show the
        // mask the way the Broadmap lies.
        WriteTarga(veOutputName{veOutputName::SURFACE_TYPE_MASK_DUMP, mapName}.Format().c_str(), mask.data(),
                   wholeTerrainSize, wholeTerrainSize, 1, false, false);
        WriteTarga(veOutputName{veOutputName::SURFACE_TYPE_DIFFUSE_DUMP, mapName}.Format().c_str(), diffuse.data(),
                   wholeTerrainSize, wholeTerrainSize, 3, false, false);
    }
    hostConsole->Printf("done in %.0f seconds ---\n", (HostMilliseconds() - startTime) * 0.001);
    hostConsole->Printf("--- Writing Surface Type Mask ---\n");
    // A failed write is only counted; the pass still goes on to release its framebuffer.
    if (!arSurfaceTypeFile::Write(veOutputName{veOutputName::SURFACE_TYPES, mapName}.Format().c_str(), names,
                                  mask.data(), diffuse.data()))
        ++failedFiles;
    hostConsole->Printf("--- Cleaning up ---\n");
    ReleaseFramebuffer();
}

// Renders the four channels one after another into the same attachment, keeps the red of each, and
// interleaves them into one image of four bytes a texel. Unlike the surface type pass it carries
// on when no names were found.
void arTilewrightWorker::GenerateDetailTextureMask(const char* mapName) {
    using namespace arDetailTexture;
    hostConsole->Printf("--- Gathering Detail Textures ---\n");
    veList<veStr>& names = rootNode->DetailTextureNames();
    names.Clear();
    CollectFromVisibleNodes(rootNode.get(), &arNode_Visual::CollectDetailTextures);
    hostConsole->Printf("done, %d found:\n", names.Num());
    if (names.Num() > numChannels)
        hostConsole->Warning("More than 4 detail textures found, some will be changed to detail texture 0.");
    // The prefix changes from index 4 on, which marks the names that have no channel of their own.
    for (int i = 0; i < names.Num(); ++i)
        hostConsole->Printf("  %s%d: %s\n", i < numChannels ? "^2" : "^1", i, names[i].c_str());
    hostConsole->Printf("--- Rendering Tree ---\n");
    double startTime = HostMilliseconds();
    if (!AcquireWholeTerrainFramebuffer()) return;

    std::vector<uint8_t> channels[numChannels];
    arRenderTargets targets = WholeTerrainTargets();
    hostConsole->Printf("--- Rendering Heightmap ---\n");
    RenderDestination(targets, DESTINATION_HEIGHTMAP, targets.heightmapAttachment, blackClear);
    for (int channel = 0; channel < numChannels; ++channel) {
        // One bit per channel: channel 2 gives 0x4 << 2 = 0x10, from which DetailChannel gets 2
        // back. Assigning rather than adding the bit matters, since DetailChannel returns the
        // lowest one set.
        targets.flags = RENDER_FLAG_DETAIL_CHANNEL_0 << channel;
        hostConsole->Printf("--- Rendering Mask %i ---\n", channel);
        RenderDestination(targets, DESTINATION_DETAIL_MASK, targets.outputAttachment, blackClear);
        channels[channel].resize(maskTexels);
        ReadBack(targets.outputAttachment, GL_RED, channels[channel].data());
    }
    targets.flags = 0;

    hostConsole->Printf("--- Combining Channels ---\n");
    const uint8_t* const channelTexels[numChannels] = {channels[0].data(), channels[1].data(), channels[2].data(),
                                                       channels[3].data()};
    // Four bytes for each of 1024 x 1024 texels, 4194304 in all.
    std::vector<uint8_t> mask(size_t(maskTexels) * 4);
    CombineChannels(channelTexels, maskTexels, mask.data());
    hostConsole->Printf("done in %.0f seconds ---\n", (HostMilliseconds() - startTime) * 0.001);
    hostConsole->Printf("--- Writing Detail Texture Mask ---\n");
    WriteTarga(MaskFileName(mapName), mask.data(), maskSide, maskSide, 4, false, false);
    hostConsole->Printf("--- Cleaning up ---\n");
    ReleaseFramebuffer();
}

// Combines the names left in the root node by GenerateDetailTextureMask, so it has to run after
// that pass. It renders nothing and needs no framebuffer.
void arTilewrightWorker::GenerateDetailTexture(const char* mapName) {
    hostConsole->Printf("--- Generating Detail Texture ---\n");
    arDetailTexture::arCombinedTexture combined = arDetailTexture::CombineTextures(rootNode->DetailTextureNames());
    WriteTarga(arDetailTexture::TextureFileName(mapName), combined.pixels.data(), combined.width, combined.height, 4,
               true, false);
    hostConsole->Printf("done.\n");
}

// Visits parents before children. An invisible node hides its whole subtree, while a node without
// a renderer is merely passed over and its children are still visited.
void arTilewrightWorker::CollectFromVisibleNodes(arNode* node, void (arNode_Visual::*collect)(arRootNode&)) {
    if (node == nullptr || !node->IsVisible()) return;
    if (arNode_Visual* renderer = node->GetRenderer()) (renderer->*collect)(*rootNode);
    for (int i = 0; i < node->NumChildren(); ++i) CollectFromVisibleNodes(node->GetChild(i), collect);
}

// After true the caller owes a ReleaseFramebuffer; after false the member is null and the caller
// must not render.
bool arTilewrightWorker::AcquireWholeTerrainFramebuffer() {
    framebuffer = hostFramebufferManager->Acquire("_tilewright_renderer", wholeTerrainFramebuffer);
    if (framebuffer != nullptr) return true;
    hostConsole->Warning("Couldn't acquire a framebuffer");
    return false;
}

// Describes the entire terrain as a single area. It also overwrites the worker's areaRect and
// areaBounds, so an area set up earlier is gone afterwards.
arRenderTargets arTilewrightWorker::WholeTerrainTargets() {
    const arTerrain& terrain = rootNode->GetTerrain();
    const veVec3& mins = terrain.GetMins();
    const veVec3& maxs = terrain.GetMaxs();
    const float wholeRect[4] = {0, 0, 1, 1};
    const float terrainBounds[4] = {mins.x, mins.y, maxs.x, maxs.y};
    std::copy(wholeRect, wholeRect + 4, areaRect);
    std::copy(terrainBounds, terrainBounds + 4, areaBounds);
    arRenderTargets targets = AreaTargets(terrain.GetMergedGeometry());
    targets.size = targets.blockSize = wholeTerrainSize;
    targets.flags = 0;
    // Texels per terrain unit: a side of 10000 has a span of 8192 and so a scale of 0.125. The
    // smallest span, 4096, gives the largest scale, 0.25.
    targets.scale = float(wholeTerrainSize) / float(WholeTerrainSpan(maxs.x - mins.x, maxs.y - mins.y));
    return targets;
}

// Clears the attachment, then draws the tree for one destination. The attachment passed must be
// the one that destination draws into, and its earlier contents are lost; targets keeps the new
// destination.
void arTilewrightWorker::RenderDestination(arRenderTargets& targets, int destination, int attachment,
                                           const float (&clear)[3]) {
    targets.destination = destination;
    ClearAttachment(attachment, clear[0], clear[1], clear[2]);
    RenderTree(targets);
}

// Does not throw on failure: it warns and counts the file, so the calling pass still reaches its
// clean-up.
void arTilewrightWorker::WriteTarga(const char* fileName, const uint8_t* pixels, int width, int height,
                                    int bytesPerPixel, bool swap, bool flip) {
    // The host's file system publishes the file only once it is complete.
    if (hostImageService->WriteTGA(fileName, pixels, width, height, bytesPerPixel, swap, flip)) return;
    hostConsole->Warning("Failed to write '%s'", fileName);
    ++failedFiles;
}

}  // namespace arSurfaceTree
