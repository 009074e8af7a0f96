#pragma once
// arSurfaceTreeSystem: the process-wide holder of what the surface tree needs
// beyond one document. The compile starts it before every compile and shuts it
// down after; the switches keep their values for the life of the process.
#include <cstdint>
#include <memory>

#include "utility/ar_singleton.h"

class veFramebuffer;

namespace arSurfaceTree {
class arDeclBlend;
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
    // also fixes the largest image size, acquires the large scratch framebuffer,
    // looks up the built-in blends (made from the default where missing) and
    // makes the stamp rasteriser.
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
    // Square of the largest image size, held between start-up and shutdown.
    veFramebuffer* largeScratchFramebuffer = nullptr;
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
};
