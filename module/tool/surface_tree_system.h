#pragma once
// arSurfaceTreeSystem: the process-wide holder of what the surface tree needs
// beyond one document. The compile starts it before every compile and shuts it
// down after; the switches keep their values for the life of the process.
#include <cstdint>

class veFramebuffer;

namespace arSurfaceTree {
class arRootNode;
}

class arSurfaceTreeSystem {
public:
    // The one instance, created on first use.
    static arSurfaceTreeSystem& Get();

    // Registers declaration types, folders, image source types and commands;
    // withRenderer also makes the shared GL resources.
    void Startup(bool withRenderer);
    void Shutdown();

    // Turns every loaded image into a checker pattern (option "debugTexDensity").
    bool debugTextureDensity = false;
    bool unusedSwitches[3] = {false, false, false};
    // Square of the largest image size, held between start-up and shutdown.
    veFramebuffer* largeScratchFramebuffer = nullptr;
    int32_t largestImageSize = -1;
    // The root of the tree most recently loaded.
    arSurfaceTree::arRootNode* currentRoot = nullptr;

private:
    arSurfaceTreeSystem() = default;
};
