#pragma once
// twTarga: Targa files built byte by byte, so that a test can write any header
// a reader must accept or refuse; and ReadTarga, a written file read in place.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/targa.h"

using twRGB = std::array<uint8_t, 3>;

// An uncompressed Targa file: header fields and the pixel bytes as stored.
struct twTarga {
    int type = 2;
    int colorMapType = 0;
    int width = 0;
    int height = 0;
    int pixelSize = 24;
    bool topRowFirst = false;
    std::string id;      // image ID bytes
    std::string pixels;  // rows as stored, blue-green-red[-alpha] or grey

    // The header followed by the ID and the pixels.
    std::string Bytes() const;

    // A 24-bit true-colour image, top row first, whose texel at column x of
    // row y (top row 0) has the colour colourAt(x, y).
    static twTarga TrueColour(int width, int height, const std::function<twRGB(int x, int y)>& colourAt);
};

// The Targa file of these bytes, read in place (the bytes must outlive it); a
// test failure naming the reason, and an empty view, when it cannot be read.
veTargaView ReadTarga(const std::vector<uint8_t>& file);
