/*
 * Records which part of an image a slot shows, has that part paged in and bound, and works out the
 * texture coordinates that fit the bound texture. The flag set along with a rectangle decides
 * whether the texture-coordinate or the pixel selection is used. Ask for coordinates after
 * binding, since they depend on what the source has resident at that moment.
 */
#include "surfacetree/images/ar_image_slot.h"

#include "surfacetree/images/ar_image_source.h"

namespace arSurfaceTree {

void arImageSlot::SetTexCoordRectangle(float s0, float t0, float s1, float t1) {
    useTexCoordRectangle = true;
    texCoordRectangle[0] = veVec2(s0, t0);
    texCoordRectangle[1] = veVec2(s1, t1);
}

void arImageSlot::SetPixelRectangle(int x, int y, int width, int height) {
    useTexCoordRectangle = false;
    pixelRectangle[0] = x;
    pixelRectangle[1] = y;
    pixelRectangle[2] = width;
    pixelRectangle[3] = height;
}

void arImageSlot::SelectWholeImage() {
    arImageSource* source = Source();
    if (source == nullptr) return;
    source->Prepare();
    // The size is copied here, so a slot that later gets an image of another size needs its
    // selection made again.
    SetPixelRectangle(0, 0, source->GetWidth(), source->GetHeight());
}

bool arImageSlot::Bind(bool clampToEdge) const {
    arImageSource* source = Source();
    if (source == nullptr) return false;
    if (useTexCoordRectangle) {
        const float rectangle[4] = {texCoordRectangle[0].x, texCoordRectangle[0].y, texCoordRectangle[1].x,
                                    texCoordRectangle[1].y};
        return source->PageIn(rectangle, clampToEdge, bindOption);
    }
    return source->PageInRegion(pixelRectangle[0], pixelRectangle[1], pixelRectangle[2], pixelRectangle[3], clampToEdge,
                                bindOption);
}

bool arImageSlot::BindWholeImage(bool clampToEdge) const {
    arImageSource* source = Source();
    if (source == nullptr) return false;
    source->Prepare();
    // The stored selection stays as it is: GetTextureCoordinates still answers for the selected
    // part afterwards.
    return source->PageInRegion(0, 0, source->GetWidth(), source->GetHeight(), clampToEdge, bindOption);
}

void arImageSlot::SelectedRectangle(const arImageSource& source, float rectangle[4]) const {
    if (useTexCoordRectangle) {
        rectangle[0] = texCoordRectangle[0].x;
        rectangle[1] = texCoordRectangle[0].y;
        rectangle[2] = texCoordRectangle[1].x;
        rectangle[3] = texCoordRectangle[1].y;
        return;
    }
    float width = float(source.GetWidth()), height = float(source.GetHeight());
    // For example, x 512 and width 256 in an image 2048 texels wide give s from 0.25 to 0.375.
    rectangle[0] = float(pixelRectangle[0]) / width;
    rectangle[1] = float(pixelRectangle[1]) / height;
    rectangle[2] = float(pixelRectangle[0] + pixelRectangle[2]) / width;
    rectangle[3] = float(pixelRectangle[1] + pixelRectangle[3]) / height;
}

void arImageSlot::GetTextureCoordinates(float coordinates[4]) const {
    const float unit[4] = {0, 0, 1, 1};
    const arImageSource* source = Source();
    if (source == nullptr || source->GetTexture() == nullptr) {
        for (int i = 0; i < 4; ++i) coordinates[i] = unit[i];
        return;
    }
    SelectedRectangle(*source, coordinates);
    // These coordinates are not normalised, so they may lie outside 0 to 1.
    if (source->IsWholeImage()) return;
    // The texture holds only the paged part of the image: the paging moved the
    // request into the unit square by whole steps, and the texture's (0, 0) to
    // (1, 1) is the paged rectangle.
    const float* paged = source->GetPagedRectangle();
    // An empty paged rectangle would divide by zero below.
    if (!arImageSource::NormaliseRectangle(coordinates) || paged[2] <= paged[0] || paged[3] <= paged[1]) {
        for (int i = 0; i < 4; ++i) coordinates[i] = unit[i];
        return;
    }
    // With 0.25 to 0.75 paged, a selection of 1.25 to 1.75 has been normalised to 0.25 to 0.75 and
    // becomes 0 to 1.
    for (int i = 0; i < 4; i += 2) {
        coordinates[i] = (coordinates[i] - paged[0]) / (paged[2] - paged[0]);
        coordinates[i + 1] = (coordinates[i + 1] - paged[1]) / (paged[3] - paged[1]);
    }
}

}  // namespace arSurfaceTree
