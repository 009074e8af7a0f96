#include "tool/surface_tree_system.h"

#include <mutex>

namespace {
std::mutex creationLock;
arSurfaceTreeSystem* instance = nullptr;
}  // namespace

arSurfaceTreeSystem& arSurfaceTreeSystem::Get() {
    if (!instance) {
        std::lock_guard<std::mutex> guard(creationLock);
        if (!instance) instance = new arSurfaceTreeSystem();
    }
    return *instance;
}

void arSurfaceTreeSystem::Startup(bool withRenderer) {
    // The declaration types, image sources and shared renderer resources join
    // here as their subsystems are built.
}

void arSurfaceTreeSystem::Shutdown() { largestImageSize = -1; }
