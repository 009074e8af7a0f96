/*
 * Makes the requested part of an image resident and binds it as a texture. A request in texture
 * coordinates or texels is first compared with the resident pixels; a match is touched and bound,
 * while anything else becomes a Request, for which the old buffer is given back and FillTexture
 * supplies new pixels. An image within the largest image size is paged whole and then serves any
 * rectangle; a larger one has one region resident at a time. A null texture means that nothing is
 * resident, whatever the paged members say.
 */
#include "surfacetree/images/ar_image_source.h"

#include <cmath>

#include "services/host_services.h"
#include "surfacetree/images/ar_image_manager.h"
#include "surfacetree/images/ar_image_options.h"
#include "surfacetree/images/ar_image_source_manager.h"

namespace arSurfaceTree {

AR_REGISTER_TYPE(arImageSource, arClass)

namespace {

// Adds whole steps to start and end until start is at least 0. Far-off
// values take their whole steps at once, so that the loop ends even where
// adding 1 no longer changes a float.
void ShiftUp(float& start, float& end) {
    // For example, -3.25 to -2.75 moves by 3 to -0.25 to 0.25, and the loop takes the last step to
    // 0.75 to 1.25.
    if (start < -1) {
        float steps = std::floor(-start);
        start += steps;
        end += steps;
    }
    while (start < 0) {
        start += 1;
        end += 1;
    }
}

// Subtracts whole steps from start and end until end is at most 1.
void ShiftDown(float& start, float& end) {
    if (end > 2) {
        float steps = std::floor(end - 1);
        start -= steps;
        end -= steps;
    }
    while (end > 1) {
        start -= 1;
        end -= 1;
    }
}

}  // namespace

// Existing is used instead of Get so that a source destroyed after the manager does not bring a
// new manager into being.
arImageSource::~arImageSource() {
    // No cached texture may outlive its source: another source made at the
    // same address would find it.
    if (arImageManager* manager = arImageManager::Existing()) manager->ReleaseSource(this);
}

bool arImageSource::NormaliseRectangle(float rectangle[4]) {
    // Infinities and NaN are refused before anything is shifted, because converting them to texel
    // positions later would be undefined.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(rectangle[i])) return false;
    float& s0 = rectangle[0];
    float& t0 = rectangle[1];
    float& s1 = rectangle[2];
    float& t1 = rectangle[3];
    ShiftUp(s0, s1);
    ShiftUp(t0, t1);
    // Shifting down comes last, so the end is at most 1 but the start may be negative: 0.5 to 1.5
    // becomes -0.5 to 0.5.
    ShiftDown(s0, s1);
    ShiftDown(t0, t1);
    return true;
}

bool arImageSource::PageIn(const float requested[4], int optionA, int optionB) {
    float rectangle[4] = {requested[0], requested[1], requested[2], requested[3]};
    // Normalising first lets requests that lie whole steps apart share the same resident pixels.
    if (!NormaliseRectangle(rectangle)) return false;
    if (ServesRectangle(rectangle)) return BindResident(optionA, optionB);
    return MakeResident(RequestForRectangle(rectangle), optionA, optionB);
}

bool arImageSource::PageInRegion(int x, int y, int width, int height, int optionA, int optionB) {
    arImageRegion region{x, y, width, height};
    if (ServesRegion(region)) return BindResident(optionA, optionB);
    return MakeResident(RequestForRegion(region), optionA, optionB);
}

void arImageSource::ReleaseTexture() {
    if (texture == nullptr) return;
    arImageManager::Get().FreeImageData(this);
    texture = nullptr;
}

void arImageSource::Release() {
    if (--referenceCount <= 0) arImageSourceManager::Get().DestroyType(GetType().GetName(), this);
}

bool arImageSource::MakeResident(const Request& request, int optionA, int optionB) {
    ReleaseTexture();
    // FillTexture takes no arguments, so the region has to be recorded before it runs.
    paged = request.region;
    for (int i = 0; i < 4; ++i) pagedRectangle[i] = request.rectangle[i];
    wholeImage = request.wholeImage;
    if (paged.IsEmpty() || !FitsOneTexture(paged)) return false;
    if (!FillTexture()) {
        // Clearing the texture makes the next request try the fill again instead of taking a
        // partial buffer as resident.
        ReleaseTexture();
        return false;
    }
    static uint64_t lastPixelsVersion = 0;
    // One counter serves all sources, so no two fills share a version; the first is 1. If the bind
    // below fails, the pixels stay resident.
    pixelsVersion = ++lastPixelsVersion;
    return arImageManager::Get().BindSourceTexture(this, optionA, optionB);
}

bool arImageSource::FitsOneTexture(const arImageRegion& region) {
    int largest = arImageManager::LargestTextureSize();
    // A limit of 0 means there is no GL context, and then no size is refused.
    if (largest <= 0 || (region.width <= largest && region.height <= largest)) return true;
    if (!warnedTooLarge)
        hostConsole->Warning("Image '%s' needs %lld x %lld texels at once, more than GL's largest texture (%d); it is "
                             "not drawn",
                             GetSourceName(), static_cast<long long>(region.width),
                             static_cast<long long>(region.height), largest);
    warnedTooLarge = true;
    return false;
}

bool arImageSource::BindResident(int optionA, int optionB) {
    arImageManager& manager = arImageManager::Get();
    manager.Touch(this);
    return manager.BindSourceTexture(this, optionA, optionB);
}

bool arImageSource::ServesRectangle(const float rectangle[4]) const {
    if (texture == nullptr) return false;
    if (wholeImage) return true;
    // The comparison is exact: a smaller rectangle inside the paged one is not served and is paged
    // anew.
    for (int i = 0; i < 4; ++i)
        if (rectangle[i] != pagedRectangle[i]) return false;
    return true;
}

bool arImageSource::ServesRegion(const arImageRegion& region) const {
    return texture != nullptr && (wholeImage || region == paged);
}

arImageSource::Request arImageSource::RequestForRectangle(const float rectangle[4]) const {
    int width = PagingWidth(), height = PagingHeight();
    if (FitsLargestImageSize(width, height)) return WholeImageRequest(width, height);
    Request request;
    request.region.x = int64_t(width * rectangle[0]);
    request.region.y = int64_t(height * rectangle[1]);
    // The width is measured from the truncated x, which keeps the right edge in place: 0.25 to
    // 0.75 of 8195 texels gives x 2048 and width 4098. A negative start gives a negative x, so the
    // region can reach outside the image.
    request.region.width = int64_t(width * rectangle[2] - float(request.region.x));
    request.region.height = int64_t(height * rectangle[3] - float(request.region.y));
    for (int i = 0; i < 4; ++i) request.rectangle[i] = rectangle[i];
    request.wholeImage = false;
    return request;
}

arImageSource::Request arImageSource::RequestForRegion(const arImageRegion& region) const {
    int width = PagingWidth(), height = PagingHeight();
    if (FitsLargestImageSize(width, height)) return WholeImageRequest(width, height);
    Request request;
    request.region = region;
    // The region is neither wrapped nor clamped; x 2048 and width 1024 of 8192 texels give 0.25 to
    // 0.375.
    request.rectangle[0] = float(region.x) / float(width);
    request.rectangle[1] = float(region.y) / float(height);
    request.rectangle[2] = float(region.x + region.width) / float(width);
    request.rectangle[3] = float(region.y + region.height) / float(height);
    request.wholeImage = false;
    return request;
}

arImageSource::Request arImageSource::WholeImageRequest(int width, int height) {
    return Request{arImageRegion{0, 0, width, height}, {0, 0, 1, 1}, true};
}

bool arImageSource::FitsLargestImageSize(int64_t width, int64_t height) {
    // While the limit is -1 no image fits, so requests keep their own region. Both sides must fit:
    // at 4096, an image of 8192 x 16 is paged by region.
    int64_t largest = imageOptions.largestImageSize;
    return width <= largest && height <= largest;
}

}  // namespace arSurfaceTree
