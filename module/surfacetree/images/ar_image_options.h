#pragma once
// How this process makes images: set by the compile command's options and by
// the surface tree system's start-up, read wherever an image is sized or
// filled. They outlive the image manager, which each shutdown destroys.
#include <cstdint>

namespace arSurfaceTree {

struct arImageOptions {
    // The largest side of an image in video memory (2048 or 4096), fixed by a
    // start-up with renderer resources; -1 outside one.
    int32_t largestImageSize = -1;
    // Turns every loaded image into a checker pattern (option "debugTexDensity").
    bool debugTextureDensity = false;
    // Limits the noise generators' effective resolution to 256; nothing sets it yet.
    bool reduceGeneratorResolution = false;
};

extern arImageOptions imageOptions;

}  // namespace arSurfaceTree
