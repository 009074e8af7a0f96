/*
 * Builds a complete uncompressed Targa file in one buffer. The request is checked first, then the
 * header is filled in, then the rows are copied one at a time, reordered and recoloured on the
 * way. The source pixels are only read and must be tightly packed, with no padding between rows.
 */
#include "host/gl/targa_writer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int headerSize = 18;

// Stores the low byte first whatever the machine's byte order: 300 becomes 0x2c, 0x01.
void PutShort(unsigned char* at, int value) {
    at[0] = static_cast<unsigned char>(value & 0xff);
    at[1] = static_cast<unsigned char>((value >> 8) & 0xff);
}

}  // namespace

std::vector<unsigned char> EncodeTarga(const unsigned char* pixels, int width, int height, int bytesPerPixel, bool swap,
                                       bool flip, std::string& error) {
    if (!pixels) {
        error = "no pixels";
        return {};
    }
    // The header has 16 bits for each dimension, so a larger size could not be recorded.
    if (width < 1 || height < 1 || width > 0xffff || height > 0xffff) {
        error = "size " + std::to_string(width) + " x " + std::to_string(height) + " is outside 1 to 65535";
        return {};
    }
    if (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) {
        error = std::to_string(bytesPerPixel) + " bytes per pixel (1, 3 or 4 are written)";
        return {};
    }
    // Computed in size_t because the product can exceed int. A 3 x 2 image at 3 bytes has rows of
    // 9 bytes and a file of 18 + 18 = 36.
    size_t rowBytes = size_t(width) * size_t(bytesPerPixel);
    // Zero filling already gives the untouched header fields their values: no identification text,
    // no colour map and an origin of 0, 0.
    std::vector<unsigned char> file(headerSize + rowBytes * size_t(height), 0);
    unsigned char* header = file.data();
    header[2] = bytesPerPixel == 1 ? 3 : 2;
    PutShort(header + 12, width);
    PutShort(header + 14, height);
    header[16] = static_cast<unsigned char>(bytesPerPixel * 8);
    // With four bytes per pixel this is 0x28, otherwise 0x20.
    header[17] = static_cast<unsigned char>(0x20 | (bytesPerPixel == 4 ? 8 : 0));

    for (int row = 0; row < height; ++row) {
        // When flipping an image of height 4, output row 0 comes from source row 3.
        const unsigned char* source = pixels + rowBytes * size_t(flip ? height - 1 - row : row);
        unsigned char* target = header + headerSize + rowBytes * size_t(row);
        memcpy(target, source, rowBytes);
        // Exchanges the first and third byte of each texel in the copy; alpha stays in place, and
        // grey pixels have nothing to exchange.
        if (swap && bytesPerPixel >= 3)
            for (size_t texel = 0; texel < rowBytes; texel += size_t(bytesPerPixel))
                std::swap(target[texel], target[texel + 2]);
    }
    return file;
}
