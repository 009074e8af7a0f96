/*
 * Loads a map's surface tree and renders it in passes, handing the pixels to writers. The texture
 * pass goes from block to area row to area. Triangles are culled per block and again per area;
 * each area is then drawn by two walks through the tree and read back into a band set. The current
 * framebuffer, area rectangle, area bounds and failure counts are members shared by these steps,
 * so the steps depend on their order. Running out of GL memory ends the block, then the pass, then
 * the compile.
 */
#include "compiler/ar_tilewright_worker.h"

#include <algorithm>

#include "compiler/ar_band_read_back.h"
#include "compiler/ar_block_writer.h"
#include "compiler/ar_surface_culling.h"
#include "gl/ar_gl_table.h"
#include "gl/gl_error.h"
#include "services/host_services.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_image_source_manager.h"
#include "surfacetree/renderers/ar_compile_context.h"
#include "surfacetree/renderers/ar_node_visual.h"

namespace arSurfaceTree {

namespace {

constexpr int blockSize = arBlockWriter::blockSize;
constexpr int areaSize = arBlockWriter::areaSize;
constexpr int areasPerSide = arBlockWriter::areasPerSide;

// The framebuffer every area is rendered into: 512 x 512, RGBA8, seven colour
// attachments, no depth.
const veFramebufferDesc rendererFramebuffer = {areaSize, areaSize, FB_FORMAT_RGBA8, 8, 0, 7, false, false, 0};

}  // namespace

arTilewrightWorker::arTilewrightWorker(const arCompileSettings& settings) : settings(settings) {}

// A compile left by an exception gives its framebuffer back.
arTilewrightWorker::~arTilewrightWorker() {
    if (framebuffer != nullptr) ReleaseFramebuffer();
}

bool arTilewrightWorker::Run(const char* mapName) {
    hostConsole->Printf("--- Loading SurfaceTree ---\n");
    hostSystem->RefreshHost();
    // The old tree is destroyed before the new one is built, so two trees are never held at once.
    rootNode.reset();
    rootNode = std::make_unique<arRootNode>();
    if (!rootNode->LoadTree(mapName, false)) {
        hostConsole->Warning("arTilewrightWorker::Run : Couldn't load Surface Tree file: '%s'", mapName);
        return false;
    }
    if (!rootNode->GetTerrain().HasGeometry()) {
        hostConsole->Warning("arTilewrightWorker::Run : Surface Tree without a surface");
        return false;
    }
    context = std::make_unique<arCompileContext>(*rootNode, settings);
    arCompileContext::arMakeCurrent current(*context);
    bool succeeded = RunPasses(mapName);
    // What the compile shared between its draws goes back now.
    context.reset();
    return succeeded;
}

bool arTilewrightWorker::RunPasses(const char* mapName) {
    try {
        if (settings.HasFlag(arCompileSettings::FLAG_RENDER_IMAGES)) RenderBroadmap(mapName);
        if (settings.HasFlag(arCompileSettings::FLAG_SURFACE_TYPE_MAP))
            RunWholeTerrainPass(&arTilewrightWorker::GenerateSurfaceTypeMap, mapName);
        if (settings.HasFlag(arCompileSettings::FLAG_DETAIL_MASK)) {
            RunWholeTerrainPass(&arTilewrightWorker::GenerateDetailTextureMask, mapName);
            GenerateDetailTexture(mapName);
        }
    } catch (const CompileTerminated&) {
        hostConsole->Printf("^1*********************\n");
        hostConsole->Printf("^3Terminating render...\n");
        hostConsole->Printf("^1*********************\n");
        // Blocks that were never rendered are no success.
        return !outOfMemory;
    }
    if (failedBlocks > 0) {
        hostConsole->Warning("arTilewrightWorker::Run : %d block(s) could not be written", failedBlocks);
        return false;
    }
    return failedFiles == 0;
}

void arTilewrightWorker::RenderNode(arNode* node, arRenderTargets& targets) {
    if (node == nullptr) return;
    if (!node->IsVisible() && !settings.HasFlag(arCompileSettings::FLAG_RENDER_HIDDEN)) return;
    if (arNode_Visual* renderer = node->GetRenderer()) {
        veStr context = veStr::Formatted("arTilewrightWorker::RenderNode: node '%s'", node->GetName().c_str());
        arGL::CheckErrors(context);
        if (targets.destination == DESTINATION_LOCAL) {
            targets.destination = DESTINATION_DIFFUSE;
            renderer->Draw(targets);
            // The children receive this same targets object, so the destination has to be local
            // again before the second draw and the recursion; otherwise they would draw the
            // diffuse image only.
            targets.destination = DESTINATION_LOCAL;
        }
        renderer->Draw(targets);
        arGL::CheckErrors(context);
    }
    for (int i = 0; i < node->NumChildren(); ++i) RenderNode(node->GetChild(i), targets);
}

void arTilewrightWorker::RenderBroadmap(const char* mapName) {
    framebuffer = hostFramebufferManager->Acquire("_tilewright_renderer", rendererFramebuffer);
    if (framebuffer == nullptr) {
        hostConsole->Warning("Couldn't acquire a framebuffer");
        return;
    }
    hostConsole->Printf("--- Processing ModelSurface ---\n");
    hostSystem->RefreshHost();
    // One block's triangles at a time: memory does not grow with the grid.
    hostConsole->Printf("  Allocating surfaces...done.\n");
    veSurface blockSurface;
    {
        // Made before the writer, so that the writer, whose thread may still
        // read the bands, ends first.
        arBandReadBack readBack;
        arBlockWriter writer(mapName, settings.HasFlag(arCompileSettings::FLAG_OUTPUT_BLOCKS));
        // The settings' range, kept inside the grid.
        int blocks = settings.resolution / blockSize;
        // With 4096-texel blocks a resolution of 16384 has 4 blocks per side, so an end of 8 is
        // cut to 4.
        int bxEnd = std::min(settings.rxEnd, blocks), byEnd = std::min(settings.ryEnd, blocks);
        // Both loops test outOfMemory, because leaving the inner one alone would go on with the
        // next bx. A block that merely fails to be written does not stop them.
        for (int bx = std::max(settings.rxStart, 0); bx < bxEnd && !outOfMemory; ++bx)
            for (int by = std::max(settings.ryStart, 0); by < byEnd && !outOfMemory; ++by) {
                CullBlock(bx, by, blockSurface);
                outOfMemory = !RenderBlock(bx, by, blockSurface, writer, readBack);
            }
    }
    hostConsole->Printf("--- Cleaning up ---\n");
    // Runs after the scope above has ended the writer and the read-back, and before the throw,
    // since the handler in RunPasses does not release the framebuffer.
    ReleaseFramebuffer();
    if (outOfMemory) throw CompileTerminated();
}

void arTilewrightWorker::CullBlock(int bx, int by, veSurface& blockSurface) const {
    hostConsole->Printf("  Condensing surface....");
    // Square takes s first, so by selects the column and bx the row: block (1, 2) starts at texel
    // s = 8192, t = 4096.
    CullSurface(rootNode->GetTerrain().GetMergedGeometry(), settings.resolution,
                arTexelRect::Square(blockSize * by, blockSize * bx, blockSize), blockSurface);
    hostConsole->Printf("done.\n");
}

bool arTilewrightWorker::RenderBlock(int bx, int by, const veSurface& blockSurface, arBlockWriter& writer,
                                     arBandReadBack& readBack) {
    double startTime = HostMilliseconds();
    hostConsole->Printf("--- Rendering block ( %i, %i ) ---\n", bx, by);
    hostCompileReport->BlockStarted(bx, by);
    bool written = false;
    bool memoryLeft = true;
    // When the block cannot be begun, written stays false and memoryLeft stays true: the block
    // counts as failed and the next one is still tried.
    if (writer.BeginBlock(bx, by)) {
        try {
            // The writer can close the block before its last row; the remaining rows are then not
            // rendered.
            for (int row = 0; row < areasPerSide && writer.IsBlockOpen(); ++row) {
                // The sets take turns. If there were two, row 3 would fill set 1 and then release
                // set (3 + 1) % 2 = 0, which row 2 filled. Row 0 would release set 1 before this
                // block had used it, so Release has to accept an idle set.
                int set = row % arBandReadBack::numSets;
                RenderAreaRow(bx, by, row, blockSurface, readBack, set);
                writer.WriteBand(row, readBack.Map(set));
                // The band before is written out, so its set takes the next row.
                readBack.Release((row + arBandReadBack::numSets - 1) % arBandReadBack::numSets);
            }
            written = writer.FinishBlock();
        } catch (const arGL::OutOfMemory&) {
            // The area is dropped and the rest of the block with it.
            hostConsole->SetRefreshOnPrint(true);
            writer.AbandonBlock();
            memoryLeft = false;
        }
        // Reached after FinishBlock as well as AbandonBlock, so the next block starts with every
        // set free.
        readBack.ReleaseAll();
        // The newline ends the last area line, where there is one.
        hostConsole->Printf("%s--- Done in %.0f seconds ---\n", hostCompileReport->DrawsProgress() ? "" : "\n",
                            (HostMilliseconds() - startTime) * 0.001);
    }
    // Also reported for a block that never began, so that each BlockStarted has its counterpart.
    hostCompileReport->BlockFinished(bx, by, written);
    if (!written) ++failedBlocks;
    return memoryLeft;
}

void arTilewrightWorker::RenderAreaRow(int bx, int by, int row, const veSurface& blockSurface,
                                       arBandReadBack& readBack, int set) {
    const arTerrain& terrain = rootNode->GetTerrain();
    veSurface areaSurface;
    for (int column = 0; column < areasPerSide; ++column) {
        // For block (1, 2), row 3, column 5: areaS = 512 * (16 + 5) = 10752 and areaT = 512 * (8 +
        // 3) = 5632.
        int areaS = areaSize * (areasPerSide * by + column);
        int areaT = areaSize * (areasPerSide * bx + row);
        // An inverted range, so that the first vertex sets all four bounds in FlattenArea. An area
        // without triangles keeps these values.
        areaBounds[0] = areaBounds[1] = 1e30f;
        areaBounds[2] = areaBounds[3] = -1e30f;
        // Searches the block's triangles only, not the whole terrain. The result is a copy, so
        // flattening it leaves blockSurface intact for the neighbouring areas.
        CullSurface(blockSurface, settings.resolution, arTexelRect::Square(areaS, areaT, areaSize), areaSurface);
        FlattenArea(areaSurface, terrain.GetMins(), terrain.GetMaxs(), areaBounds);
        float resolution = float(settings.resolution);
        // Continuing the example at resolution 16384, s runs from 10752 / 16384 = 0.65625 to 11264
        // / 16384 = 0.6875.
        areaRect[0] = float(areaS) / resolution;
        areaRect[1] = float(areaT) / resolution;
        areaRect[2] = float(areaS + areaSize) / resolution;
        areaRect[3] = float(areaT + areaSize) / resolution;
        RenderArea(areaSurface, row, column, readBack, set);
    }
}

void arTilewrightWorker::RenderArea(const veSurface& areaSurface, int row, int column, arBandReadBack& readBack,
                                    int set) {
    if (!hostCompileReport->DrawsProgress()) hostConsole->Printf("\rRendering Surface Tree: Area ( %d, %d )", row, column);
    // Copies areaRect and areaBounds, which RenderAreaRow must have set for this area first.
    arRenderTargets targets = AreaTargets(areaSurface);
    arImageSourceManager::Get().StartChangeCheckRound();

    ClearAttachment(targets.heightmapAttachment, 0.0f, 0.0f, 0.0f);
    RenderTree(targets);

    // The first walk used the heightmap destination from AreaTargets. In this one RenderNode draws
    // both the diffuse and the local image, so both attachments are cleared beforehand.
    targets.destination = DESTINATION_LOCAL;
    ClearAttachment(targets.outputAttachment, 1.0f, 0.5f, 0.0f);
    ClearAttachment(targets.localAttachment, 0.5f, 0.5f, 1.0f);
    RenderTree(targets);

    // Has to happen before the next area clears these attachments. The column gives the place
    // within the band; the row is already expressed by the set.
    readBack.ReadArea(set, arBlockWriter::IMAGE_DIFFUSE, column, framebuffer->GetColorTexture(targets.outputAttachment));
    readBack.ReadArea(set, arBlockWriter::IMAGE_LOCAL, column, framebuffer->GetColorTexture(targets.localAttachment));
    hostCompileReport->AreaRendered();
}

arRenderTargets arTilewrightWorker::AreaTargets(const veSurface& areaSurface) const {
    arRenderTargets targets;
    targets.context = context.get();
    targets.modelSurface = &rootNode->GetTerrain().GetMergedGeometry();
    // Borrowed, not copied: the target set is valid only while this area's surface exists and is
    // unchanged.
    targets.areaSurface = &areaSurface;
    targets.framebuffer = framebuffer;
    targets.size = areaSize;
    targets.blockSize = blockSize;
    for (int i = 0; i < 4; ++i) {
        targets.rectangle[i] = areaRect[i];
        targets.bounds[i] = areaBounds[i];
    }
    targets.destination = DESTINATION_HEIGHTMAP;
    bool debugLines = settings.HasFlag(arCompileSettings::FLAG_DEBUG_LINES);
    targets.flags = debugLines ? uint32_t(RENDER_FLAG_DEBUG_LINES) : 0u;
    targets.scale = 1.0f;
    return targets;
}

void arTilewrightWorker::ClearAttachment(int index, float red, float green, float blue) {
    // glClear affects the buffers selected for drawing, so the attachment has to be selected
    // first.
    framebuffer->SelectColorAttachment(index);
    gl.glClearColor(red, green, blue, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
}

void arTilewrightWorker::RenderTree(arRenderTargets& targets) {
    hostFramebufferManager->BindDefault();
    hostSystem->RefreshHost();
    hostConsole->SetRefreshOnPrint(false);
    RenderNode(rootNode.get(), targets);
    hostConsole->SetRefreshOnPrint(true);
    hostSystem->RefreshHost();
}

void arTilewrightWorker::ReleaseFramebuffer() {
    hostFramebufferManager->Release(framebuffer);
    // Null tells the destructor that nothing is left to give back.
    framebuffer = nullptr;
}

// The buffer must hold all of level 0: a 1024 x 1024 texture read as GL_BGR needs 3145728 bytes.
// Its rows of 3072 bytes are a multiple of four, so GL's default pack alignment adds no padding.
void arTilewrightWorker::ReadBack(int attachment, unsigned format, uint8_t* pixels) {
    framebuffer->GetColorTexture(attachment)->Bind();
    gl.glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels);
    // The renderers find every unit released.
    hostImageService->UnbindTexture();
}

}  // namespace arSurfaceTree
