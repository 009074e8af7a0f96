#include "tool/surface_tree_system.h"

arSurfaceTreeSystem& arSurfaceTreeSystem::Get() {
    // Created on first use; the language guards the creation against a second thread.
    static arSurfaceTreeSystem instance;
    return instance;
}

void arSurfaceTreeSystem::Startup(bool withRenderer) {
    // The declaration types, image sources and shared renderer resources join
    // here as their subsystems are built.
}

void arSurfaceTreeSystem::Shutdown() { largestImageSize = -1; }
