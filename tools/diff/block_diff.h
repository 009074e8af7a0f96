#pragma once
// Comparing two pictures of one block: how far apart they are overall (PSNR,
// largest channel difference) and where (a coarse grid of the largest
// difference per cell, for the heat map).
#include <cstdint>
#include <string>
#include <vector>

// A picture as three 8-bit channels per texel, top row first.
struct twRGBPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> texels;
};

// Loads an image file (Targa, PNG, ...) as RGB; false with error set when it cannot.
bool LoadRGBPicture(const std::string& path, twRGBPicture& picture, std::string& error);

struct twBlockDiff {
    bool sameSize = true;
    double psnr = 0;       // dB; infinite when identical
    int largest = 0;       // largest difference of one channel, 0 to 255
    int cellsPerSide = 0;  // side of the heat grid
    // The largest channel difference within each cell, row by row.
    std::vector<uint8_t> cells;

    bool Identical() const { return sameSize && largest == 0; }
};

// Compares two pictures; when their sizes differ only sameSize is meaningful.
// The heat grid is cellsPerSide cells a side over the picture.
twBlockDiff DiffPictures(const twRGBPicture& a, const twRGBPicture& b, int cellsPerSide);
