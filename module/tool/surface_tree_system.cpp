#include "tool/surface_tree_system.h"

#include "surfacetree/decls/image_manager.h"
#include "surfacetree/images/image_source_manager.h"
#include "surfacetree/images/image_source_types.h"
#include "tool/host_services.h"

arSurfaceTreeSystem& arSurfaceTreeSystem::Get() {
    // Created on first use; the language guards the creation against a second thread.
    static arSurfaceTreeSystem instance;
    return instance;
}

void arSurfaceTreeSystem::Startup(bool withRenderer) {
    // The declaration types and the rest of the shared renderer resources
    // join here as their subsystems are built.
    arSurfaceTree::RegisterImageSourceTypes(arSurfaceTree::arImageSourceManager::Get());
    arSurfaceTree::arImageManager::Get().Reset();
    if (withRenderer) {
        largestImageSize = arSurfaceTree::arImageManager::ChooseLargestImageSize();
        largeScratchFramebuffer = arSurfaceTree::arImageManager::AcquireLargeScratchFramebuffer(largestImageSize);
    }
}

void arSurfaceTreeSystem::Shutdown() {
    if (largeScratchFramebuffer != nullptr) {
        hostFramebufferManager->Release(largeScratchFramebuffer);
        largeScratchFramebuffer = nullptr;
    }
    arSurfaceTree::arImageSourceManager::Get().DestroyAllSources();
    arSurfaceTree::arImageManager::Get().FreeBuffers();
    arSurfaceTree::arImageManager::Destroy();
    arSurfaceTree::arImageSourceManager::Destroy();
    largestImageSize = -1;
}
