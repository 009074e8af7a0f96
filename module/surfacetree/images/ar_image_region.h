#pragma once
// arImageRegion: a rectangle of texels of an image.
#include <algorithm>
#include <cstdint>

namespace arSurfaceTree {

struct arImageRegion {
    int64_t x = 0, y = 0, width = 0, height = 0;

    bool operator==(const arImageRegion& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool IsEmpty() const { return width <= 0 || height <= 0; }

    // The part of the region that lies inside an image of imageWidth × imageHeight
    // texels; empty (zero width or height) when none does.
    arImageRegion Inside(int64_t imageWidth, int64_t imageHeight) const {
        arImageRegion inside;
        inside.x = std::clamp<int64_t>(x, 0, imageWidth);
        inside.y = std::clamp<int64_t>(y, 0, imageHeight);
        inside.width = std::max<int64_t>(std::clamp<int64_t>(x + width, 0, imageWidth) - inside.x, 0);
        inside.height = std::max<int64_t>(std::clamp<int64_t>(y + height, 0, imageHeight) - inside.y, 0);
        return inside;
    }
};

}  // namespace arSurfaceTree
