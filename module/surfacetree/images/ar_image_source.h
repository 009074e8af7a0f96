#pragma once
// arImageSource: where an image's pixels come from — a Targa file, a noise
// generator, pixels handed over by code. A source keeps resident the part of
// its image (the paged region) that the area being rendered needs, as a pixel
// buffer from the image manager, which also makes the GL texture of it.
//
// Sources are shared between images with equal parameters through the source
// manager; they are counted references that the manager destroys at the last
// Release.
//
// Paging: a requested rectangle in texture coordinates is first moved into
// the unit square by whole steps. A request that the resident pixels already
// serve (the whole image is resident, or the same rectangle or region) only
// binds the cached texture. Otherwise an image that fits the system's largest
// image size is made resident whole, and a larger one only for the request.
// A region wider or taller than GL's largest texture is refused before any of
// it is read or made (a warning, once per source, names the image).
#include <cstdint>

#include "surfacetree/images/ar_image_region.h"
#include "utility/ar_class.h"

namespace arSurfaceTree {

class arImageSource : public arUtility::arClass {
public:
    AR_CLASS_TYPE(arImageSource)

    // Gives the pixel buffer and the textures back to the image manager.
    ~arImageSource() override;
    arImageSource(const arImageSource&) = delete;
    arImageSource& operator=(const arImageSource&) = delete;

    // Makes the image's size known before it is paged (only file sources work here).
    virtual void Prepare() {}
    // Size of the full image in texels.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Bytes per pixel of the image itself (1 for generated grey images).
    virtual int GetComponents() const = 0;
    // What messages call the image: its file, or the kind of source.
    virtual const char* GetSourceName() const { return GetType().GetName(); }

    // The paged pixels, rows top to bottom; null when nothing is resident.
    uint8_t* GetTexture() const { return texture; }
    int GetPagedX() const { return int(paged.x); }
    int GetPagedY() const { return int(paged.y); }
    int GetPagedWidth() const { return int(paged.width); }
    int GetPagedHeight() const { return int(paged.height); }
    // The paged rectangle in texture coordinates: s0, t0, s1, t1.
    const float* GetPagedRectangle() const { return pagedRectangle; }
    int GetBytesPerTexel() const { return int(bytesPerTexel); }
    // Changes whenever the resident pixels are replaced, unique across
    // sources: equal values mean the same pixels. 0 before any are resident.
    uint64_t PixelsVersion() const { return pixelsVersion; }
    bool IsWholeImage() const { return wholeImage; }
    // The clamp choice of the properties the source was made from: 0 the node
    // decides, 1 repeat, 2 clamp.
    int GetClampMode() const { return clampMode; }

    // Makes the texels of rectangle (s0, t0, s1, t1) resident and binds their
    // texture. The options go to the image manager's BindSourceTexture.
    // False when the pixels or the texture cannot be had.
    virtual bool PageIn(const float rectangle[4], int optionA, int optionB);
    // PageIn for a rectangle of texels.
    virtual bool PageInRegion(int x, int y, int width, int height, int optionA, int optionB);
    // Returns the pixel buffer to the image manager and forgets it.
    virtual void ReleaseTexture();

    void AddReference() { ++referenceCount; }
    // One reference less; the last one has the source manager destroy the source.
    void Release();
    int GetReferenceCount() const { return referenceCount; }

    // Moves (s0, t0, s1, t1) into the unit square by whole steps: up while s0
    // or t0 is below 0, then down while s1 or t1 is above 1. False, leaving it
    // unchanged, when a coordinate is not finite.
    static bool NormaliseRectangle(float rectangle[4]);

protected:
    explicit arImageSource(int clampMode = 0) : clampMode(clampMode) {}

    // What paging asks to make resident.
    struct Request {
        arImageRegion region;
        float rectangle[4];
        bool wholeImage;
    };

    // The size paging divides: the image size unless a source says otherwise.
    virtual int PagingWidth() const { return GetWidth(); }
    virtual int PagingHeight() const { return GetHeight(); }
    // Makes the request resident and uploads it: releases the old pixels,
    // records the request as the paged region and has FillTexture make the
    // new ones. False for an empty region.
    virtual bool MakeResident(const Request& request, int optionA, int optionB);
    // Sets the bytes per texel and fills texture with the paged region
    // (usually from AllocImageData). False when the pixels cannot be had.
    virtual bool FillTexture() = 0;

    // Whether GL can hold the region as one texture; warns once when it cannot.
    bool FitsOneTexture(const arImageRegion& region);
    // Touches the resident pixels and binds their texture.
    bool BindResident(int optionA, int optionB);
    // Whether the resident pixels serve a request for this rectangle or region.
    bool ServesRectangle(const float rectangle[4]) const;
    bool ServesRegion(const arImageRegion& region) const;
    // The request for a normalised rectangle and for a region of texels.
    Request RequestForRectangle(const float rectangle[4]) const;
    Request RequestForRegion(const arImageRegion& region) const;
    // The whole image of width × height as a request.
    static Request WholeImageRequest(int width, int height);
    // Whether an image of this size is made resident whole: both sides within
    // the surface tree system's largest image size.
    static bool FitsLargestImageSize(int64_t width, int64_t height);

    const arImageRegion& PagedRegion() const { return paged; }

    int32_t clampMode;
    uint8_t* texture = nullptr;
    uint32_t bytesPerTexel = 0;

private:
    arImageRegion paged;
    float pagedRectangle[4] = {0, 0, 0, 0};
    bool wholeImage = false;
    bool warnedTooLarge = false;
    int32_t referenceCount = 1;
    uint64_t pixelsVersion = 0;
};

}  // namespace arSurfaceTree
