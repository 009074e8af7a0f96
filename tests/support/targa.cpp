/*
 * Encodes a Targa file from its fields without checking them against each other, so a header may
 * contradict the pixels behind it. Only the ID length is derived, from the ID itself.
 */
#include "support/targa.h"

#include <gtest/gtest.h>

std::string twTarga::Bytes() const {
    veTargaHeader header{
        int(id.size()), colorMapType, type, width, height, pixelSize, topRowFirst ? veTargaHeader::topRowFirst : 0};
    uint8_t bytes[veTargaHeader::size];
    header.Encode(bytes);
    return std::string(bytes, bytes + sizeof bytes) + id + pixels;
}

twTarga twTarga::TrueColour(int width, int height, const std::function<twRGB(int x, int y)>& colourAt) {
    twTarga targa;
    targa.width = width;
    targa.height = height;
    targa.topRowFirst = true;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            twRGB colour = colourAt(x, y);
            // Targa stores blue first: the colour {255, 128, 0} becomes the bytes 0, 128, 255.
            targa.pixels += {char(colour[2]), char(colour[1]), char(colour[0])};
        }
    return targa;
}

veTargaView ReadTarga(const std::vector<uint8_t>& file) {
    veTargaView view;
    std::string error;
    if (!view.Read(file.data(), file.size(), error)) ADD_FAILURE() << "not a Targa file we read: " << error;
    return view;
}
