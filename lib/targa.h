#pragma once
// Uncompressed Targa files, the form of every image a compile writes: the one
// encoder behind the host's WriteTGA, the block writer's header and the demo's
// asset generator, and the one reader with which tests and tools look at what
// was written. (The compile reads its source images through its own paging
// reader, arTargaFile, which also takes run-length files and reads large
// files in parts.)
//
// The 18-byte header, little-endian: ID length, colour map type, image type
// (2 true colour, 3 grey), a colour map description (unused here), x and y
// origin, width, height, bits per pixel, and the descriptor: its low four bits
// count the alpha bits, bit 0x20 says the first row stored is the top row
// (without it the rows run bottom-up, as GL reads them back). Pixels are
// stored blue, green, red (then alpha).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The fields this code reads and writes; the colour map description and the
// origin are written 0 and passed over when read.
struct veTargaHeader {
    static constexpr int size = 18;
    static constexpr int topRowFirst = 0x20;

    int idLength = 0;
    int colorMapType = 0;
    int imageType = 0;
    int width = 0;
    int height = 0;
    int pixelSize = 0;  // bits
    int descriptor = 0;

    // The header EncodeTarga writes for an image: grey (type 3) for 1 byte per
    // pixel, else true colour (type 2), 4 bytes with 8 alpha bits; top row first.
    static veTargaHeader Uncompressed(int width, int height, int bytesPerPixel);

    void Encode(uint8_t (&bytes)[size]) const;
    static veTargaHeader Decode(const uint8_t (&bytes)[size]);

    bool TopRowFirst() const { return (descriptor & topRowFirst) != 0; }
    bool IsRunLength() const { return imageType == 10; }
    int BytesPerPixel() const { return pixelSize / 8; }
    int64_t PixelDataOffset() const { return size + idLength; }
    int64_t RowBytes() const { return int64_t(width) * BytesPerPixel(); }
};

// The whole file: the header then the pixels, top row first. 1, 3 or 4 bytes
// per pixel. swap: the pixels are red-green-blue and are stored blue-green-red
// as Targa wants; flip: the rows are bottom-up, as GL reads them back. Empty,
// with the reason in `error`, for an impossible request.
std::vector<unsigned char> EncodeTarga(const unsigned char* pixels, int width, int height, int bytesPerPixel, bool swap,
                                       bool flip, std::string& error);

// A Targa file read where it lies, without copying its pixels: a block file is
// 48 MiB. Valid while the bytes it was read from are.
class veTargaView {
public:
    // Reads an uncompressed image (type 2 or 3, no colour map, 8, 24 or 32
    // bits) whose pixels all lie within the bytes. False, with the reason in
    // `error` and the view left empty, for anything else.
    [[nodiscard]] bool Read(const uint8_t* bytes, size_t length, std::string& error);

    const veTargaHeader& Header() const { return header; }
    int Width() const { return header.width; }
    int Height() const { return header.height; }
    int BytesPerPixel() const { return header.BytesPerPixel(); }
    // Texel (x, y), y counted from the top whichever way the rows are stored:
    // its blue, green, red (and alpha) or grey byte.
    const uint8_t* Texel(int x, int y) const;
    // The pixels in the order stored, and their bytes; after them the file may
    // hold more (a footer), which the view passes over.
    const uint8_t* Pixels() const { return pixels; }
    size_t PixelBytes() const { return size_t(header.width) * size_t(header.height) * size_t(BytesPerPixel()); }

private:
    veTargaHeader header;
    const uint8_t* pixels = nullptr;
};
