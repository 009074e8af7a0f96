#pragma once
// arSurfaceTreeSystem: the process-wide holder of what the surface tree needs
// beyond one document. The compile starts it before every compile and shuts it
// down after; the switches keep their values for the life of the process.
#include <cstdint>
#include <memory>

#include "utility/ar_singleton.h"

class veFramebuffer;
class veSurface;

namespace arSurfaceTree {
class arCompositeCache;
class arDeclBlend;
class arTriangleGrid;
class arRootNode;
class arStampRasterizer;
}  // namespace arSurfaceTree

class arSurfaceTreeSystem {
public:
    // The one instance, created on first use.
    static arSurfaceTreeSystem& Get() { return arUtility::arSingleton<arSurfaceTreeSystem>::Get(); }

    // The blends the nodes' fixed draw paths use, in the order of builtInBlends.
    static constexpr int numBuiltInBlends = 13;
    static const char* const builtInBlendNames[numBuiltInBlends];

    // Registers the declaration types with their folders, the image source types
    // and the conversion commands, and resets the image manager; withRenderer
    // also fixes the largest image size, looks up the built-in blends (made
    // from the default where missing) and makes the stamp rasteriser.
    void Startup(bool withRenderer);
    // Gives back what Startup took, in the reverse order of its parts.
    void Shutdown();
    // Whether the data folders define the built-in blends and the programs of
    // the texture pass: without them every node would paint with an empty
    // default, so a compile must not start. Warns about each one missing
    // ("the built-in blend 'addNormals' is not defined (tilewright/blends)").
    // Call after Startup.
    [[nodiscard]] bool HasBuiltInDeclarations() const;

    // Turns every loaded image into a checker pattern (option "debugTexDensity").
    bool debugTextureDensity = false;
    // Limits the noise generators' effective resolution to 256; nothing sets it yet.
    bool reduceGeneratorResolution = false;
    // The large scratch framebuffer: three attachments, the square of the
    // largest image size. Acquired on the first call after a start-up with
    // renderer resources (most compiles never draw outside their area and so
    // never hold its memory) and held until shutdown; null outside such a
    // start-up or when it cannot be had (asked for once per start-up).
    veFramebuffer* LargeScratchFramebuffer();
    // Passes kept from one area to the next — composites the square of the
    // largest image size, shared distributions the size of an area — at most
    // compositeCacheBytes in all. Made on the
    // first call after a start-up with renderer resources, emptied at
    // shutdown; null outside such a start-up.
    arSurfaceTree::arCompositeCache* CompositeCache();
    static constexpr int64_t compositeCacheBytes = int64_t(128) << 20;
    // Whether the large scratch framebuffer is held now.
    bool HoldsLargeScratchFramebuffer() const { return largeScratchFramebuffer != nullptr; }
    // The triangle grid of a terrain model: built on the first call for the
    // model (again when another model is asked for), dropped at shutdown.
    const arSurfaceTree::arTriangleGrid& TriangleGrid(const veSurface& model);
    int32_t largestImageSize = -1;
    // The root of the tree most recently loaded.
    arSurfaceTree::arRootNode* currentRoot = nullptr;
    // Held between a start-up with renderer resources and the shutdown.
    arSurfaceTree::arDeclBlend* builtInBlends[numBuiltInBlends] = {};
    // The built-in blend of that name (any letter case); null for another
    // name or outside a start-up with renderer resources.
    arSurfaceTree::arDeclBlend* BuiltInBlend(const char* name) const;
    std::unique_ptr<arSurfaceTree::arStampRasterizer> stampRasterizer;
    // The host's number of the declaration type "stampMaterial".
    int32_t stampMaterialType = -1;

private:
    friend class arUtility::arSingleton<arSurfaceTreeSystem>;
    arSurfaceTreeSystem();
    ~arSurfaceTreeSystem();

    veFramebuffer* largeScratchFramebuffer = nullptr;
    bool largeScratchAsked = false;
    std::unique_ptr<arSurfaceTree::arTriangleGrid> triangleGrid;
    std::unique_ptr<arSurfaceTree::arCompositeCache> compositeCache;
};
