#pragma once
// arDynamicTexture: the image source of pixels that already exist in memory,
// handed to it by code (SetPixels) rather than read or generated. It is always
// made resident whole, its own pixels serving as the texture data, and never
// shared: every request for a source makes a new one. Its properties,
// arDynamicTexture_Properties, add nothing to arImageProperties and are made
// by code, never offered in the image type choice.
#include <cstdint>
#include <memory>

#include "surfacetree/images/ar_image_properties.h"
#include "surfacetree/images/ar_image_source.h"

namespace arSurfaceTree {

class arDynamicTexture_Properties : public arImageProperties {
public:
    AR_CLASS_TYPE(arDynamicTexture_Properties)
    AR_CLASS_CREATABLE(arDynamicTexture_Properties)
    const char* GetSourceTypeName() const override { return "arDynamicTexture"; }
};

class arDynamicTexture : public arImageSource {
public:
    AR_CLASS_TYPE(arDynamicTexture)
    AR_CLASS_CREATABLE(arDynamicTexture)

    explicit arDynamicTexture(int clampMode = 0) : arImageSource(clampMode) {}
    ~arDynamicTexture() override;

    // A new source without pixels, with the properties' clamp choice.
    static arDynamicTexture* CreateFrom(const arDynamicTexture_Properties& properties);
    // Never: dynamic textures are not shared.
    static bool Matches(const arDynamicTexture&, const arDynamicTexture_Properties&) { return false; }

    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    int GetComponents() const override { return pixelBytesPerTexel; }

    // Whatever is asked for, the whole image is made resident; a resident
    // image is only bound. False while the source has no pixels.
    bool PageIn(const float rectangle[4], int optionA, int optionB) override;
    bool PageInRegion(int x, int y, int width, int height, int optionA, int optionB) override;
    // Forgets the resident texture (the source's own pixels).
    void ReleaseTexture() override;

    // Hands the source its pixels: width × height texels of bytesPerTexel
    // bytes (1, 3 or 4), rows top to bottom without gaps. The resident texture
    // and the textures made from the old pixels are dropped. False, with a
    // warning and nothing changed, for an empty size, another texel size or
    // no pixels.
    bool SetPixels(int width, int height, int bytesPerTexel, std::unique_ptr<uint8_t[]> pixels);

protected:
    bool FillTexture() override;

private:
    bool PageWhole(int optionA, int optionB);

    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelBytesPerTexel = 0;
    std::unique_ptr<uint8_t[]> pixels;
};

}  // namespace arSurfaceTree
