/*
 * Serves pixels that already sit in memory as an image source. Both paging calls end in PageWhole,
 * which binds the texture if there is one and otherwise asks for the whole image. FillTexture
 * lends out the pixel buffer instead of copying it, so texture and pixels can point at the same
 * memory, and that alias must be dropped before the buffer is replaced.
 */
#include "surfacetree/images/ar_dynamic_texture.h"

#include "services/host_services.h"
#include "surfacetree/images/ar_image_manager.h"
#include "surfacetree/images/ar_image_source_manager.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arDynamicTexture_Properties, arImageProperties)
AR_DESCRIBE_FILE_LINES(arDynamicTexture_Properties,
                       "Pixels handed over by code, not read or generated: made by the tool itself, never named in a "
                       "file.")
AR_REGISTER_CLASS(arDynamicTexture, arImageSource)
AR_REGISTER_IMAGE_SOURCE(arDynamicTexture, arDynamicTexture_Properties)

arDynamicTexture::~arDynamicTexture() { ReleaseTexture(); }

arDynamicTexture* arDynamicTexture::CreateFrom(const arDynamicTexture_Properties& properties) {
    return new arDynamicTexture(properties.GetClampMode());
}

// The rectangle decides only whether the request is valid; its normalised copy is not passed on.
bool arDynamicTexture::PageIn(const float requested[4], int optionA, int optionB) {
    float rectangle[4] = {requested[0], requested[1], requested[2], requested[3]};
    if (!NormaliseRectangle(rectangle)) return false;
    return PageWhole(optionA, optionB);
}

bool arDynamicTexture::PageInRegion(int x, int y, int regionWidth, int regionHeight, int optionA, int optionB) {
    return PageWhole(optionA, optionB);
}

bool arDynamicTexture::PageWhole(int optionA, int optionB) {
    if (texture != nullptr) return BindResident(optionA, optionB);
    return MakeResident(WholeImageRequest(width, height), optionA, optionB);
}

bool arDynamicTexture::FillTexture() {
    if (pixels == nullptr) return false;
    bytesPerTexel = uint32_t(pixelBytesPerTexel);
    // A borrowed pointer: the unique_ptr keeps ownership of the buffer.
    texture = pixels.get();
    return true;
}

void arDynamicTexture::ReleaseTexture() {
    // The buffer belongs to pixels, so the alias is only cleared, not freed.
    if (texture == pixels.get())
        texture = nullptr;
    else
        arImageSource::ReleaseTexture();
}

bool arDynamicTexture::SetPixels(int newWidth, int newHeight, int bytesPerTexel, std::unique_ptr<uint8_t[]> newPixels) {
    bool texelSizeShown = bytesPerTexel == 1 || bytesPerTexel == 3 || bytesPerTexel == 4;
    if (newWidth <= 0 || newHeight <= 0 || !texelSizeShown || newPixels == nullptr) {
        hostConsole->Warning("arDynamicTexture::SetPixels : can't show %d x %d texels of %d bytes", newWidth, newHeight,
                             bytesPerTexel);
        return false;
    }
    // This must come before pixels is reassigned, because ReleaseTexture recognises the alias by
    // comparing it with the old buffer.
    ReleaseTexture();
    arImageManager::Get().ReleaseSource(this);
    width = newWidth;
    height = newHeight;
    pixelBytesPerTexel = bytesPerTexel;
    pixels = std::move(newPixels);
    return true;
}

}  // namespace arSurfaceTree
