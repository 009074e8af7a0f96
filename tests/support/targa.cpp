#include "support/targa.h"

std::string twTarga::Bytes() const {
    std::string bytes(18, '\0');
    bytes[0] = char(id.size());
    bytes[1] = char(colorMapType);
    bytes[2] = char(type);
    bytes[12] = char(width & 0xff);
    bytes[13] = char(width >> 8);
    bytes[14] = char(height & 0xff);
    bytes[15] = char(height >> 8);
    bytes[16] = char(pixelSize);
    bytes[17] = char(topRowFirst ? 0x20 : 0);
    return bytes + id + pixels;
}

twTarga twTarga::TrueColour(int width, int height, const std::function<twRGB(int x, int y)>& colourAt) {
    twTarga targa;
    targa.width = width;
    targa.height = height;
    targa.topRowFirst = true;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            twRGB colour = colourAt(x, y);
            targa.pixels += {char(colour[2]), char(colour[1]), char(colour[0])};
        }
    return targa;
}
