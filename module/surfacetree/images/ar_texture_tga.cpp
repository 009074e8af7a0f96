/*
 * Supplies an image's pixels from a Targa file. A page-in first checks whether the file has
 * changed, then lets the base class decide whether the resident pixels serve. If they do not, the
 * base class calls MakeResident, which opens the file and clips the request, and FillTexture reads
 * the texels. The file is closed again at the end of each page-in, while its header stays known
 * for the next one.
 */
#include "surfacetree/images/ar_texture_tga.h"

#include <algorithm>

#include "surfacetree/images/ar_image_manager.h"
#include "surfacetree/images/ar_image_options.h"
#include "surfacetree/images/ar_image_source_manager.h"
#include "surfacetree/images/ar_texture_tga_properties.h"
#include "utility/ar_reading_place.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arTextureTGA, arImageSource)
AR_REGISTER_IMAGE_SOURCE(arTextureTGA, arTextureTGA_Properties)

arTextureTGA* arTextureTGA::CreateFrom(const arTextureTGA_Properties& properties) {
    return new arTextureTGA(properties.GetClampMode(), properties.GetFileName());
}

bool arTextureTGA::Matches(const arTextureTGA& source, const arTextureTGA_Properties& properties) {
    return source.clampMode == properties.GetClampMode() && source.fileName == properties.GetFileName();
}

bool arTextureTGA::Open() {
    if (file.IsOpen()) return true;
    // Cleared first, so a failed attempt does not leave the result of an earlier one standing.
    opened = false;
    if (refused || arTextureTGA_Properties::NamesNoFile(fileName)) return false;
    arTargaFile::OpenResult result = file.Open(fileName);
    if (result == arTargaFile::MISSING) {
        arUtility::WarnAtReadingPlace("arTextureTGA::Open : Failed to open '%s'", fileName.c_str());
        return false;
    }
    // A file the reader refused has said why once; every later area would say it again.
    refused = result == arTargaFile::REFUSED;
    // Recorded for a refused file as well, which gives CheckForChange a length to compare with.
    recordedSize = file.Length();
    opened = result == arTargaFile::OPENED;
    return opened;
}

bool arTextureTGA::CheckForChange() {
    // True tells the caller to go through Open; with no length recorded there is nothing to
    // compare.
    if (recordedSize == 0) return true;
    uint64_t round = arImageSourceManager::Get().ChangeCheckRound();
    // Further requests in the same round skip the disk and carry on with what is known.
    if (checkedRound == round) return false;
    checkedRound = round;
    arFile64 probe;
    // A file that cannot be opened now counts as changed, so that Open runs and reports it.
    if (!probe.Open(fileName)) return true;
    if (probe.Length() <= recordedSize) return false;
    // Without dropping the old pixels, the base class could answer the next request from them and
    // never read the new file.
    arImageManager::Get().ReleaseSource(this);
    ReleaseTexture();
    return true;
}

void arTextureTGA::Prepare() {
    if (file.IsOpen() || !CheckForChange()) return;
    // Open reports what it can; a file that does not open leaves the header unread.
    if (Open()) file.Close();
}

bool arTextureTGA::ReadyToPage() {
    // Runs even when the header is known, because it may release outdated pixels. An unchanged
    // file is not opened here: the resident pixels may serve, and MakeResident opens it otherwise.
    bool changed = CheckForChange();
    return (!changed && opened) || Open();
}

bool arTextureTGA::PageIn(const float rectangle[4], int optionA, int optionB) {
    if (!ReadyToPage()) return false;
    bool paged = arImageSource::PageIn(rectangle, optionA, optionB);
    file.Close();
    return paged;
}

bool arTextureTGA::PageInRegion(int x, int y, int width, int height, int optionA, int optionB) {
    if (!ReadyToPage()) return false;
    bool paged = arImageSource::PageInRegion(x, y, width, height, optionA, optionB);
    file.Close();
    return paged;
}

bool arTextureTGA::MakeResident(const Request& request, int optionA, int optionB) {
    // Texels are read here only: the page-in closes the file again.
    if (!Open()) return false;
    // Rectangles that reach beyond the image (after normalisation a start
    // may still lie below 0) are read only where they cover it.
    arImageRegion inside = request.region.Inside(GetWidth(), GetHeight());
    if (inside == request.region) return arImageSource::MakeResident(request, optionA, optionB);
    // The request is rebuilt from the clipped region, so that the recorded rectangle describes the
    // texels really read. A region at x -16, 64 wide, shrinks to x 0, 48 wide.
    return arImageSource::MakeResident(RequestForRegion(inside), optionA, optionB);
}

bool arTextureTGA::FillTexture() {
    const arTargaHeader& header = file.Header();
    const arImageRegion& region = PagedRegion();
    // Grey files expand from 1 byte to 3, while 24 and 32 bit files keep 3 and 4.
    bytesPerTexel = uint32_t(std::max(3, header.BytesPerPixel()));
    size_t size = size_t(region.width * region.height) * bytesPerTexel;
    arImageManager& manager = arImageManager::Get();

    // Stands before the run-length test, so type 10 files get the pattern too.
    if (imageOptions.debugTextureDensity) {
        texture = manager.AllocImageData(this, size);
        FillCheckerPattern();
        return true;
    }
    if (header.IsRunLength()) {
        arUtility::WarnAtReadingPlace("arTextureTGA::PageIn : RLE-encoded TGA files are not supported ('%s')",
                                      fileName.c_str());
        // Makes later calls of Open fail early, so the warning is not repeated for every area.
        refused = true;
        return false;
    }
    texture = manager.AllocImageData(this, size);
    uint8_t* rowBuffer = file.NeedsRowBuffer(region) ? manager.GetLoadBuffer(size_t(header.RowBytes())) : nullptr;
    bool read = file.ReadRegion(region, texture, int(bytesPerTexel), rowBuffer);
    // Given back before the result is looked at, so a failed read returns it too.
    manager.FreeLoadBuffer(rowBuffer);
    if (!read) arUtility::WarnAtReadingPlace("ERROR( %s ): incomplete file", fileName.c_str());
    return read;
}

void arTextureTGA::FillCheckerPattern() {
    const arImageRegion& region = PagedRegion();
    uint64_t size = uint64_t(region.width * region.height) * bytesPerTexel;
    uint8_t value = 0;
    // Counts bytes from 1. The value flips after each texel and after every region.width bytes,
    // and two flips at once cancel out. With width 4 and 3 bytes per texel the first texels are 0
    // 0 0, 255 0 0, 255 255 0 and 255 255 255.
    for (uint64_t count = 1; count <= size; ++count) {
        texture[count - 1] = value;
        if (count % bytesPerTexel == 0) value ^= 0xff;
        if (count % uint64_t(region.width) == 0) value ^= 0xff;
    }
}

}  // namespace arSurfaceTree
