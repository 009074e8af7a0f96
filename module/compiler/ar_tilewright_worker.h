#pragma once
// arTilewrightWorker: one compile. It loads the map's surface tree and runs
// the passes the option bits of the compile settings ask for. The texture pass
// (bit 0x10) cuts the Broadmap into blocks of 4096 x 4096 texels and each block
// into 8 x 8 areas of 512 x 512; every area is rendered through the tree into
// the framebuffer "_tilewright_renderer", read back, and appended band by band
// to the block's diffuse and local Targa files.
#include <cstdint>
#include <memory>
#include <vector>

#include "compiler/ar_render_targets.h"
#include "lib/ve_surface.h"

class veFramebuffer;

namespace arSurfaceTree {

class arBlockWriter;
class arNode;
class arRootNode;

class arTilewrightWorker {
public:
    arTilewrightWorker();
    virtual ~arTilewrightWorker();
    arTilewrightWorker(const arTilewrightWorker&) = delete;
    arTilewrightWorker& operator=(const arTilewrightWorker&) = delete;

    // Compiles the map ("maps/demo": its tree is "maps/demo.sft") at
    // `resolution` texels a side. False, with a warning, when the tree cannot
    // be loaded or has no terrain, when a block could not be written, and when
    // the GL ran out of memory; true otherwise, also when a node stopped the
    // compile.
    bool Run(const char* mapName, int resolution);

    // Renders node and its subtree, children in order, into the targets the
    // set names. Hidden nodes and their children are skipped unless the
    // settings ask for hidden nodes. Each renderer draws through
    // arNode_Visual::Draw, so one that fails warns and the tree goes on. For
    // destination 2 (local) each renderer draws twice: for the diffuse image
    // (1), then for the local image (2). The GL error check runs before and
    // after each renderer; a GL out-of-memory error throws
    // arTilewrightLocal::MemoryException.
    void RenderNode(arNode* node, arRenderTargets& targets);

    // The tree of the last Run; null before.
    arRootNode* GetRootNode() const { return rootNode.get(); }

private:
    // The texture pass: framebuffer, culled blocks, then every block in the
    // settings' range. Throws arTilewrightLocal::CompileTerminated when the GL
    // ran out of memory.
    void RenderBroadmap(const char* mapName);
    // The terrain's triangles under each block, block (bx, by) at bx * blocks + by.
    void CullBlocks(std::vector<veSurface>& blockSurfaces) const;
    // Renders and writes one block; false when the GL ran out of memory.
    bool RenderBlock(int bx, int by, const veSurface& blockSurface, arBlockWriter& writer);
    // Renders area row `row` of the block, column by column, into the writer's strips.
    void RenderAreaRow(int bx, int by, int row, const veSurface& blockSurface, arBlockWriter& writer);
    void RenderArea(const veSurface& areaSurface, int row, int column, arBlockWriter& writer);
    // The render target set of the current area, for destination 0.
    arRenderTargets AreaTargets(const veSurface& areaSurface) const;
    void ClearAttachment(int index, float red, float green, float blue);
    // Renders the tree with the console's refresh off.
    void RenderTree(arRenderTargets& targets);
    void ReadBack(int attachment, uint8_t* pixels);

    std::unique_ptr<arRootNode> rootNode;
    int32_t resolution = 0;
    float areaRect[4] = {0, 0, 0, 0};    // s0, t0, s1, t1 of the current area, 0 to 1
    float areaBounds[4] = {0, 0, 0, 0};  // model-space min x, min y, max x, max y of its vertices

    veFramebuffer* framebuffer = nullptr;  // held during the texture pass
    int failedBlocks = 0;
    bool outOfMemory = false;
};

}  // namespace arSurfaceTree
