#pragma once
// arTilewrightWorker: one compile. It loads the map's surface tree and runs
// the passes the option bits of the compile settings ask for, in this order.
// The texture pass (bit 0x10) cuts the Broadmap into blocks of 4096 x 4096
// texels and each block into 8 x 8 areas of 512 x 512; every area is rendered
// through the tree into the framebuffer "_tilewright_renderer" and read back
// into its place in a band (arBandReadBack); each finished band of eight areas
// goes to the block writer's thread while the next area row renders.
// The whole-terrain passes render the entire terrain at once at 1024 x 1024:
// the surface-type map (bit 0x20, "<map>.stm", arSurfaceTypeFile) and the
// detail texture mask with the combined detail texture (bit 0x100,
// arDetailTexture).
#include <cstdint>
#include <memory>

#include "draw/ar_render_targets.h"
#include "lib/ve_surface.h"
#include "surfacetree/renderers/ar_compile_context.h"

class veFramebuffer;

namespace arSurfaceTree {

class arBandReadBack;
class arBlockWriter;
class arNode;
class arNode_Visual;
class arRootNode;

class arTilewrightWorker {
public:
    explicit arTilewrightWorker(const arCompileSettings& settings);
    virtual ~arTilewrightWorker();
    arTilewrightWorker(const arTilewrightWorker&) = delete;
    arTilewrightWorker& operator=(const arTilewrightWorker&) = delete;

    // Compiles the map ("maps/demo": its tree is "maps/demo.sft") as the
    // settings say. False, with a warning, when the tree cannot
    // be loaded or has no terrain, when a block or a whole-terrain file could
    // not be written, and when the GL ran out of memory (no later pass runs);
    // true otherwise, also when a node stopped the compile.
    bool Run(const char* mapName);

    // Renders node and its subtree, children in order, into the targets the
    // set names. Hidden nodes and their children are skipped unless the
    // settings ask for hidden nodes. Each renderer draws through
    // arNode_Visual::Draw, so one that fails warns and the tree goes on. For
    // destination 2 (local) each renderer draws twice: for the diffuse image
    // (1), then for the local image (2). The GL error check runs before and
    // after each renderer; a GL out-of-memory error throws
    // arGL::OutOfMemory.
    void RenderNode(arNode* node, arRenderTargets& targets);

    // The tree of the last Run; null before.
    arRootNode* GetRootNode() const { return rootNode.get(); }

    // The terrain span n that sets the whole-terrain passes' scale (1024 / n)
    // for a terrain of these x and y extents: the larger extent, truncated,
    // plus 2048, cut toward zero to a multiple of 4096; 4096 at least.
    static int WholeTerrainSpan(float extentX, float extentY);

private:
    // The GL ran out of memory: no later pass runs.
    class CompileTerminated {};

    // Runs the passes the settings ask for over the loaded tree; Run's result.
    bool RunPasses(const char* mapName);
    // The texture pass: framebuffer, then every block in the settings' range,
    // each culled when its turn comes. Throws
    // CompileTerminated when the GL ran out of memory.
    void RenderBroadmap(const char* mapName);
    // Replaces blockSurface with the terrain's triangles under block (bx, by).
    void CullBlock(int bx, int by, veSurface& blockSurface) const;
    // Renders and writes one block; false when the GL ran out of memory.
    bool RenderBlock(int bx, int by, const veSurface& blockSurface, arBlockWriter& writer, arBandReadBack& readBack);
    // Renders area row `row` of the block, column by column, into band set `set`.
    void RenderAreaRow(int bx, int by, int row, const veSurface& blockSurface, arBandReadBack& readBack, int set);
    void RenderArea(const veSurface& areaSurface, int row, int column, arBandReadBack& readBack, int set);
    // The render target set of the current area, for destination 0.
    arRenderTargets AreaTargets(const veSurface& areaSurface) const;
    void ClearAttachment(int index, float red, float green, float blue);
    // Renders the tree with the console's refresh off.
    void RenderTree(arRenderTargets& targets);
    // Level 0 of the attachment's texture, as GL_BGR or GL_RED bytes.
    void ReadBack(int attachment, unsigned format, uint8_t* pixels);

    // Runs a whole-terrain pass, which gives its framebuffer back when done.
    // When the GL runs out of memory in it, the framebuffer goes back here and
    // CompileTerminated ends the compile.
    void RunWholeTerrainPass(void (arTilewrightWorker::*pass)(const char* mapName), const char* mapName);
    // Option "stm": gathers the surface types of the visible nodes, renders
    // the heightmap, the diffuse picture and the surface type mask of the
    // whole terrain, and writes "<map>.stm" (with option "debugstm" also the
    // mask and the picture under imagedump/).
    void GenerateSurfaceTypeMap(const char* mapName);
    // Option "dtm": gathers the detail textures, renders the heightmap and the
    // four channel masks, and writes the combined mask.
    void GenerateDetailTextureMask(const char* mapName);
    // Option "dtm", after the mask: writes the combined detail texture of the
    // gathered names.
    void GenerateDetailTexture(const char* mapName);
    // Calls collect on the renderer of every visible node, parents before
    // children; hidden nodes are passed over with their children, whatever
    // the settings say about rendering them.
    void CollectFromVisibleNodes(arNode* node, void (arNode_Visual::*collect)(arRootNode&));
    // Acquires the framebuffer for a whole-terrain pass; false after the
    // warning "Couldn't acquire a framebuffer".
    bool AcquireWholeTerrainFramebuffer();
    // Gives the framebuffer held by a pass back; nothing when none is held.
    void ReleaseFramebuffer();
    // The render target set of the whole terrain, for destination 0.
    arRenderTargets WholeTerrainTargets();
    // Clears the attachment and renders the tree into the targets' destination.
    void RenderDestination(arRenderTargets& targets, int destination, int attachment, const float (&clear)[3]);
    // Writes a Targa file, which appears only once complete; a failure is
    // warned about and fails the compile.
    void WriteTarga(const char* fileName, const uint8_t* pixels, int width, int height, int bytesPerPixel, bool swap,
                    bool flip);

    const arCompileSettings settings;
    std::unique_ptr<arRootNode> rootNode;
    // Made once the tree has loaded, for the length of its passes.
    std::unique_ptr<arCompileContext> context;
    float areaRect[4] = {0, 0, 0, 0};    // s0, t0, s1, t1 of the current area, 0 to 1
    float areaBounds[4] = {0, 0, 0, 0};  // model-space min x, min y, max x, max y of its vertices

    veFramebuffer* framebuffer = nullptr;  // held during a pass
    int failedBlocks = 0;
    int failedFiles = 0;  // whole-terrain files not written
    bool outOfMemory = false;
};

}  // namespace arSurfaceTree
