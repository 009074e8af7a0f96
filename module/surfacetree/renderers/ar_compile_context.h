#pragma once
// arCompileContext: what one compile hands down to every draw — its settings,
// the tree it compiles, and what the renderers share from one area to the
// next: the large scratch framebuffer, the composite cache, the terrain's
// triangle grid, the built-in blends and the stamp rasteriser. The worker
// makes one once the tree has loaded and points every arRenderTargets it
// draws with at it; what it acquired goes back when it goes.
//
// Image sources are paged in from deep inside a draw, through the image
// manager, which knows no compile: the geometry-based masks, the one kind
// that draws, find the context the worker has made current (Current).
#include <cstdint>
#include <memory>

class veFramebuffer;
class veSurface;

namespace arSurfaceTree {

class arCompositeCache;
class arDeclBlend;
class arRootNode;
class arStampRasterizer;
class arTriangleGrid;

// The options of one compile, as the compile command parsed them.
struct arCompileSettings {
    // Option bits of flags.
    enum : int32_t {
        FLAG_VERBOSE = 0x1,
        FLAG_DEBUG_BLOCKS = 0x2,
        FLAG_OUTPUT_BLOCKS = 0x4,
        FLAG_DEBUG_LINES = 0x8,
        FLAG_RENDER_IMAGES = 0x10,
        FLAG_SURFACE_TYPE_MAP = 0x20,
        FLAG_DEBUG_SURFACE_TYPES = 0x40,
        FLAG_RENDER_HIDDEN = 0x80,
        FLAG_DETAIL_MASK = 0x100,
        FLAG_QUIT_ON_SUCCESS = 0x200,
    };

    bool HasFlag(int32_t flag) const { return (flags & flag) != 0; }

    int32_t resolution = 4096;  // texels along the side of the Broadmap
    // The blocks to render: rows rxStart to rxEnd - 1, columns ryStart to
    // ryEnd - 1, each kept inside the grid when the compile runs.
    int32_t rxStart = -1;
    int32_t rxEnd = 8192;
    int32_t ryStart = -1;
    int32_t ryEnd = 8192;
    int32_t flags = FLAG_RENDER_IMAGES;
};

class arCompileContext {
public:
    // The blends the nodes' fixed draw paths use, in the order of builtInBlendNames.
    static constexpr int numBuiltInBlends = 13;
    static const char* const builtInBlendNames[numBuiltInBlends];

    // A context for compiling tree with settings: looks the built-in blends
    // up (made from the default where missing) and makes the stamp
    // rasteriser. Needs the surface tree system started with renderer
    // resources, which fixes the largest image size.
    arCompileContext(arRootNode& tree, const arCompileSettings& settings);
    // Gives back the scratch framebuffer and the cache's framebuffers.
    ~arCompileContext();
    arCompileContext(const arCompileContext&) = delete;
    arCompileContext& operator=(const arCompileContext&) = delete;

    arRootNode& Tree() const { return tree; }
    const arCompileSettings& Settings() const { return settings; }

    // The large scratch framebuffer: three attachments, the square of the
    // largest image size. Acquired on the first call (most compiles never
    // draw outside their area and so never hold its memory) and held until
    // the context goes; null when it cannot be had (asked for once).
    veFramebuffer* LargeScratchFramebuffer();
    bool HoldsLargeScratchFramebuffer() const { return largeScratchFramebuffer != nullptr; }
    // Passes kept from one area to the next — composites the square of the
    // largest image size, shared distributions the size of an area — at most
    // compositeCacheBytes in all.
    arCompositeCache& CompositeCache();
    static constexpr int64_t compositeCacheBytes = int64_t(128) << 20;
    // The triangle grid of a model: built on the first call for the model
    // (again when another model is asked for).
    const arTriangleGrid& TriangleGrid(const veSurface& model);
    // The built-in blend of that name (any letter case); null for another name.
    arDeclBlend* BuiltInBlend(const char* name) const;
    // Whether name names a built-in blend (any letter case).
    static bool IsBuiltInBlendName(const char* name);
    arStampRasterizer& StampRasterizer() { return *stampRasterizer; }

    // The context of the compile running now, for what is reached outside a
    // draw's targets; null when none is. The worker makes its context current
    // for the length of the compile.
    static arCompileContext* Current() { return current; }
    class arMakeCurrent {
    public:
        explicit arMakeCurrent(arCompileContext& context) : previous(current) { current = &context; }
        ~arMakeCurrent() { current = previous; }
        arMakeCurrent(const arMakeCurrent&) = delete;
        arMakeCurrent& operator=(const arMakeCurrent&) = delete;

    private:
        arCompileContext* previous;
    };

private:
    // The index of the built-in blend of that name in builtInBlendNames, or -1.
    static int BuiltInBlendIndex(const char* name);

    static arCompileContext* current;

    arRootNode& tree;
    const arCompileSettings settings;
    int32_t largestImageSize;
    veFramebuffer* largeScratchFramebuffer = nullptr;
    bool largeScratchAsked = false;
    std::unique_ptr<arCompositeCache> compositeCache;
    std::unique_ptr<arTriangleGrid> triangleGrid;
    arDeclBlend* builtInBlends[numBuiltInBlends] = {};
    std::unique_ptr<arStampRasterizer> stampRasterizer;
};

}  // namespace arSurfaceTree
