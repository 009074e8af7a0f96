/*
 * Reads rectangles of texels from a Targa file and hands them out as RGB or RGBA, top row first.
 * Both ways of opening end in ReadHeader, which decodes the header, has CheckHeader judge it and
 * closes the file again when it is refused. ReadRegion then relies on that header to find the
 * rows, so it needs a file that opened and is still open. It reads in file order, converts the
 * texels and turns the rows over last.
 */
#include "surfacetree/images/ar_targa_file.h"

#include <algorithm>

#include "utility/ar_reading_place.h"

namespace arSurfaceTree {

namespace {

// Converts count texels of the file (blue, green, red[, alpha], or grey) into
// RGB or RGBA texels. Works from the last texel back, so that texels may
// convert in place: destination bytes never run ahead of unread source bytes
// while bytesPerTexel is at least bytesPerPixel.
void ConvertTexels(const uint8_t* source, uint8_t* destination, int64_t count, int bytesPerPixel, int bytesPerTexel) {
    // Grey to RGB in place shows why: going forward, texel 0 would write bytes 0 to 2 and destroy
    // the unread texels 1 and 2.
    for (int64_t i = count - 1; i >= 0; --i) {
        const uint8_t* in = source + i * bytesPerPixel;
        uint8_t* out = destination + i * bytesPerTexel;
        // All components are held here before any is written, because in and out can be the same
        // bytes: red stored in out[0] would overwrite blue. Texels without alpha become opaque.
        uint8_t red, green, blue, alpha = 255;
        if (bytesPerPixel == 1) {
            red = green = blue = in[0];
        } else {
            blue = in[0];
            green = in[1];
            red = in[2];
            if (bytesPerPixel == 4) alpha = in[3];
        }
        out[0] = red;
        out[1] = green;
        out[2] = blue;
        if (bytesPerTexel == 4) out[3] = alpha;
    }
}

void FlipRows(uint8_t* texels, int64_t rowBytes, int64_t rows) {
    // Five rows swap 0 with 4 and 1 with 3, and row 2 stays; with fewer than two rows nothing
    // moves.
    for (int64_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(texels + top * rowBytes, texels + (top + 1) * rowBytes, texels + bottom * rowBytes);
}

}  // namespace

arTargaFile::OpenResult arTargaFile::Open(const char* relativeName) {
    if (!file.Open(relativeName)) return MISSING;
    return ReadHeader(relativeName);
}

arTargaFile::OpenResult arTargaFile::OpenOSPath(const char* path, const char* displayName) {
    if (!file.OpenOSPath(path)) return MISSING;
    return ReadHeader(displayName);
}

arTargaFile::OpenResult arTargaFile::ReadHeader(const char* displayName) {
    // Taken before any check, so the length is known for a refused file too; arTextureTGA::Open
    // records it in that case.
    length = file.Length();
    uint8_t bytes[arTargaHeader::size];
    if (!file.ReadAt(0, bytes, sizeof(bytes))) {
        arUtility::WarnAtReadingPlace("ERROR( %s ): incomplete file", displayName);
        Close();
        return REFUSED;
    }
    header = arTargaHeader::Decode(bytes);
    if (!CheckHeader(header, length, displayName)) {
        Close();
        return REFUSED;
    }
    return OPENED;
}

bool arTargaFile::CheckHeader(const arTargaHeader& header, int64_t fileLength, const char* displayName) {
    int type = header.imageType, pixelSize = header.pixelSize;
    if (type != 2 && type != 3 && type != 10) {
        arUtility::WarnAtReadingPlace("ERROR (%s): Only type 2 (RGB), 3 (gray), and 10 (RGB) TGA images supported",
                                      displayName);
        return false;
    }
    if (header.colorMapType != 0) {
        arUtility::WarnAtReadingPlace("ERROR( %s ): colormaps not supported", displayName);
        return false;
    }
    if (pixelSize != 32 && pixelSize != 24 && type != 3) {
        arUtility::WarnAtReadingPlace("ERROR( %s ): Only 32 or 24 bit images supported (no colormaps)", displayName);
        return false;
    }
    // The length of run-length data does not follow from the image size, so the test below cannot
    // apply to it.
    if (header.IsRunLength()) return true;
    // The cast comes first so that the whole product is 64-bit: 65535 x 65535 texels of 4 bytes
    // exceed 32 bits.
    int64_t pixelBytes = int64_t(header.BytesPerPixel()) * header.height * header.width;
    // A 64 x 64 image of 24 bits without an id field needs 12288 + 18 = 12306 bytes; extra bytes
    // at the end are accepted.
    if (pixelBytes > fileLength - header.idLength - arTargaHeader::size) {
        arUtility::WarnAtReadingPlace("ERROR( %s ): incomplete file", displayName);
        return false;
    }
    // Only grey images can fail here, for instance with 16 bits; type 2 was held to 24 or 32
    // above.
    if (pixelSize != 8 && pixelSize != 24 && pixelSize != 32) {
        arUtility::WarnAtReadingPlace("ERROR( %s ): illegal pixel_size '%d'", displayName, pixelSize);
        return false;
    }
    // An image without texels cannot become a texture.
    if (header.width == 0 || header.height == 0) {
        arUtility::WarnAtReadingPlace("ERROR( %s ): illegal image size %d x %d", displayName, header.width,
                                      header.height);
        return false;
    }
    return true;
}

bool arTargaFile::NeedsRowBuffer(const arImageRegion& region) const {
    return region.x != 0 || region.width != header.width;
}

bool arTargaFile::ReadRegion(const arImageRegion& region, uint8_t* texels, int bytesPerTexel,
                             uint8_t* rowBuffer) const {
    int bytesPerPixel = header.BytesPerPixel();
    int64_t rowBytes = header.RowBytes();
    // In a bottom-up file of 100 rows, a region at y 10 with 20 rows starts at file row 70, which
    // is image row 29.
    int64_t firstRow = header.TopRowFirst() ? region.y : header.height - region.y - region.height;
    int64_t offset = header.PixelDataOffset() + firstRow * rowBytes;

    if (!NeedsRowBuffer(region)) {
        // Whole rows lie together in the file, so one read fetches them all. They fit in texels
        // because a texel takes at least as many bytes there as in the file.
        if (!file.ReadAt(offset, texels, size_t(region.height * rowBytes))) return false;
        ConvertTexels(texels, texels, region.width * region.height, bytesPerPixel, bytesPerTexel);
    } else {
        int64_t texelRowBytes = region.width * bytesPerTexel;
        for (int64_t row = 0; row < region.height; ++row) {
            if (!file.ReadAt(offset + row * rowBytes, rowBuffer, size_t(rowBytes))) return false;
            ConvertTexels(rowBuffer + region.x * bytesPerPixel, texels + row * texelRowBytes, region.width,
                          bytesPerPixel, bytesPerTexel);
        }
    }
    // Comes after the conversion, so a row is measured in output bytes.
    if (!header.TopRowFirst()) FlipRows(texels, region.width * bytesPerTexel, region.height);
    return true;
}

}  // namespace arSurfaceTree
