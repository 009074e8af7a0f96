#pragma once
// arImageSlot: one of the eight image places of a painting node (and of a road
// template stage): a counted reference to an image and the part of the image
// that covers the area being rendered.
#include <cstdint>

#include "lib/ve_vector.h"
#include "surfacetree/images/ar_image.h"

namespace arSurfaceTree {

class arImageSource;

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
    // The second paging option every slot bind passes to the image manager.
    static constexpr int bindOption = 4;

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

    // The source of the slot's image; null for an empty slot or an image
    // without a source, which count as absent when drawing.
    arImageSource* Source() const { return image ? image->GetSource() : nullptr; }
    bool HasSource() const { return Source() != nullptr; }

    // Selects the texture-coordinate rectangle (s0, t0) to (s1, t1).
    void SetTexCoordRectangle(float s0, float t0, float s1, float t1);
    // Selects the pixel rectangle (x, y, width, height).
    void SetPixelRectangle(int x, int y, int width, int height);
    // Selects the whole image as pixel rectangle; nothing for a slot without source.
    void SelectWholeImage();

    // Pages the selected part of the image in and binds its texture to the
    // current texture unit. False when there is no source or its pixels cannot
    // be had.
    bool Bind(bool clampToEdge) const;
    // Pages the whole image in and binds it, whatever rectangle is selected.
    bool BindWholeImage(bool clampToEdge) const;
    // The texture coordinates s0, t0, s1, t1 at which the bound texture shows
    // the selected part: (0, 0) to (1, 1) when nothing is resident. When only
    // part of a large image is resident, the coordinates are relative to that part.
    void GetTextureCoordinates(float coordinates[4]) const;

    arImage* image = nullptr;
    // Which rectangle selects the part of the image: the texture-coordinate one
    // (minimum and maximum s, t) or the pixel one (x, y, width, height).
    bool useTexCoordRectangle = false;
    veVec2 texCoordRectangle[2];
    int32_t pixelRectangle[4] = {0, 0, 0, 0};

private:
    // The selected part in texture coordinates of the whole image.
    void SelectedRectangle(const arImageSource& source, float rectangle[4]) const;
};

}  // namespace arSurfaceTree
