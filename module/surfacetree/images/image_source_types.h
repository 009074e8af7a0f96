#pragma once
// The image source types of the system, registered with the source manager at
// every start-up of the surface tree system.

namespace arSurfaceTree {

class arImageSourceManager;

// Registers Targa files, the Rocky, RawNoise and Marble generators,
// geometry-based distributions and dynamic textures, in this order, each
// under its source class name.
void RegisterImageSourceTypes(arImageSourceManager& manager);

}  // namespace arSurfaceTree
