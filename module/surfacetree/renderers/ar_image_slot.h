#pragma once
// arImageSlot: one of the eight image places of a painting node (and of a road
// template stage): a counted reference to an image and the part of the image
// that covers the area being rendered.
#include <cstdint>

#include "lib/ve_vector.h"
#include "surfacetree/images/image.h"

namespace arSurfaceTree {

// Slot indexes; the names are those of the file keywords.
enum arImageSlotIndex {
    IMAGE_HEIGHTMAP = 0,
    IMAGE_DIFFUSE = 1,
    IMAGE_LOCAL = 2,
    IMAGE_DISTRIBUTION = 3,
    IMAGE_MERGED_DISTRIBUTION = 4,
    IMAGE_DISTRIBUTION_PATTERN = 5,
    IMAGE_GLOBAL_MASK = 6,
    IMAGE_PROJECTION_PATTERN = 7,
    MAX_IMAGE_SLOTS = 8
};

struct arImageSlot {
    arImageSlot() = default;
    arImageSlot(const arImageSlot&) = delete;
    arImageSlot& operator=(const arImageSlot&) = delete;
    ~arImageSlot() { Set(nullptr); }

    // Holds newImage (one reference more) instead of the image held before (one
    // reference less); holding the same image again changes nothing.
    void Set(arImage* newImage) {
        if (newImage == image) return;
        if (newImage) newImage->AddReference();
        if (image) image->Release();
        image = newImage;
    }

    arImage* image = nullptr;
    // Which rectangle selects the part of the image: the texture-coordinate one
    // (minimum and maximum s, t) or the pixel one (x, y, width, height).
    bool useTexCoordRectangle = false;
    veVec2 texCoordRectangle[2];
    int32_t pixelRectangle[4] = {0, 0, 0, 0};
};

}  // namespace arSurfaceTree
