/*
 * Builds and reads uncompressed Targa images in memory. On the way out, EncodeTarga checks the
 * request, has Uncompressed and Encode lay out the header, then copies the pixels row by row. On
 * the way in, Read decodes and checks the header and keeps a pointer into the caller's bytes, from
 * which Texel works out the place of one pixel. Encode and Decode must agree on every byte offset,
 * since one reads what the other writes.
 */
#include "targa.h"

#include <algorithm>
#include <cstring>

namespace {

// Stores the low byte first whatever the machine's own byte order: 300, which is 0x012c, becomes
// 0x2c 0x01. Bits above the low 16 are dropped.
void PutShort(uint8_t* at, int value) {
    at[0] = static_cast<uint8_t>(value & 0xff);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xff);
}

int GetShort(const uint8_t* at) { return at[0] | (at[1] << 8); }

}  // namespace

veTargaHeader veTargaHeader::Uncompressed(int width, int height, int bytesPerPixel) {
    veTargaHeader header;
    header.imageType = bytesPerPixel == 1 ? 3 : 2;
    header.width = width;
    header.height = height;
    header.pixelSize = bytesPerPixel * 8;
    // Four bytes per pixel give 0x20 | 8 = 0x28, the other sizes 0x20.
    header.descriptor = topRowFirst | (bytesPerPixel == 4 ? 8 : 0);
    return header;
}

void veTargaHeader::Encode(uint8_t (&bytes)[size]) const {
    // Bytes 3 to 11 get their zeros here, as no line below sets them.
    memset(bytes, 0, size);
    bytes[0] = static_cast<uint8_t>(idLength);
    bytes[1] = static_cast<uint8_t>(colorMapType);
    bytes[2] = static_cast<uint8_t>(imageType);
    PutShort(bytes + 12, width);
    PutShort(bytes + 14, height);
    bytes[16] = static_cast<uint8_t>(pixelSize);
    bytes[17] = static_cast<uint8_t>(descriptor);
}

veTargaHeader veTargaHeader::Decode(const uint8_t (&bytes)[size]) {
    veTargaHeader header;
    header.idLength = bytes[0];
    header.colorMapType = bytes[1];
    header.imageType = bytes[2];
    header.width = GetShort(bytes + 12);
    header.height = GetShort(bytes + 14);
    header.pixelSize = bytes[16];
    header.descriptor = bytes[17];
    return header;
}

std::vector<unsigned char> EncodeTarga(const unsigned char* pixels, int width, int height, int bytesPerPixel, bool swap,
                                       bool flip, std::string& error) {
    if (!pixels) {
        error = "no pixels";
        return {};
    }
    if (width < 1 || height < 1 || width > 0xffff || height > 0xffff) {
        error = "size " + std::to_string(width) + " x " + std::to_string(height) + " is outside 1 to 65535";
        return {};
    }
    if (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) {
        error = std::to_string(bytesPerPixel) + " bytes per pixel (1, 3 or 4 are written)";
        return {};
    }
    size_t rowBytes = size_t(width) * size_t(bytesPerPixel);
    std::vector<unsigned char> file(veTargaHeader::size + rowBytes * size_t(height), 0);
    uint8_t header[veTargaHeader::size];
    veTargaHeader::Uncompressed(width, height, bytesPerPixel).Encode(header);
    memcpy(file.data(), header, sizeof header);

    for (int row = 0; row < height; ++row) {
        // With 3 rows and flip set, file row 0 comes from source row 2, so the stored order
        // matches the top-row-first bit in the header.
        const unsigned char* source = pixels + rowBytes * size_t(flip ? height - 1 - row : row);
        unsigned char* target = file.data() + veTargaHeader::size + rowBytes * size_t(row);
        memcpy(target, source, rowBytes);
        // Exchanges the first and third byte of each texel; green and alpha stay in place, and
        // grey has nothing to exchange.
        if (swap && bytesPerPixel >= 3)
            for (size_t texel = 0; texel < rowBytes; texel += size_t(bytesPerPixel))
                std::swap(target[texel], target[texel + 2]);
    }
    return file;
}

bool veTargaView::Read(const uint8_t* bytes, size_t length, std::string& error) {
    *this = veTargaView();
    if (length < size_t(veTargaHeader::size)) {
        error = "shorter than a Targa header";
        return false;
    }
    veTargaHeader read = veTargaHeader::Decode(*reinterpret_cast<const uint8_t(*)[veTargaHeader::size]>(bytes));
    if (read.colorMapType != 0 || (read.imageType != 2 && read.imageType != 3)) {
        error = "image type " + std::to_string(read.imageType) + " with colour map type " +
                std::to_string(read.colorMapType) + " (uncompressed true colour or grey are read)";
        return false;
    }
    if (read.pixelSize != 8 && read.pixelSize != 24 && read.pixelSize != 32) {
        error = std::to_string(read.pixelSize) + " bits per pixel (8, 24 or 32 are read)";
        return false;
    }
    size_t pixelBytes = size_t(read.width) * size_t(read.height) * size_t(read.BytesPerPixel());
    size_t pixelsStart = veTargaHeader::size + size_t(read.idLength);
    // The first test keeps the unsigned subtraction from wrapping. A 2 x 2 image of 24 bits with a
    // 5-byte ID starts at 18 + 5 = 23 and needs 12 bytes, so 35 is the least length accepted.
    if (length < pixelsStart || length - pixelsStart < pixelBytes) {
        error = "the pixels of " + std::to_string(read.width) + " x " + std::to_string(read.height) +
                " texels do not fit in " + std::to_string(length) + " bytes";
        return false;
    }
    header = read;
    pixels = bytes + pixelsStart;
    return true;
}

const uint8_t* veTargaView::Texel(int x, int y) const {
    // In a bottom-up image 4 rows high, y = 0 is stored row 3. Neither x nor y is checked, so both
    // must lie within the image.
    int row = header.TopRowFirst() ? y : header.height - 1 - y;
    return pixels + (size_t(row) * size_t(header.width) + size_t(x)) * size_t(BytesPerPixel());
}
