/*
 * Decodes block pictures to plain RGB and measures how far two of them differ. One pass over the
 * texels feeds both results: the squared differences add up to the PSNR, and the largest channel
 * difference of each texel raises its heat cell. The overall largest difference is then read from
 * the cells, since every texel falls in one of them.
 */
#include "tools/diff/block_diff.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

bool LoadRGBPicture(const std::string& path, twRGBPicture& picture, std::string& error) {
    int channels = 0;
    stbi_uc* texels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if (texels == nullptr) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
        return false;
    }
    // Copied so that the picture owns its texels and stb's buffer can be freed here.
    picture.texels.assign(texels, texels + size_t(picture.width) * picture.height * 3);
    stbi_image_free(texels);
    return true;
}

twBlockDiff DiffPictures(const twRGBPicture& a, const twRGBPicture& b, int cellsPerSide) {
    twBlockDiff diff;
    diff.sameSize = a.width == b.width && a.height == b.height;
    if (!diff.sameSize) return diff;
    diff.cellsPerSide = cellsPerSide;
    diff.cells.assign(size_t(cellsPerSide) * cellsPerSide, 0);
    // The heat cell of every column, worked out once.
    std::vector<int> cellOfColumn(size_t(a.width));
    // With 1024 columns and 256 cells, columns 0 to 3 share cell 0 and column 1023 gives 1023 *
    // 256 / 1024 = 255; the product is taken in 64 bits so that it cannot overflow.
    for (int x = 0; x < a.width; ++x) cellOfColumn[x] = int(int64_t(x) * cellsPerSide / a.width);
    double squares = 0;
    for (int y = 0; y < a.height; ++y) {
        uint8_t* cellRow = &diff.cells[size_t(int64_t(y) * cellsPerSide / a.height) * cellsPerSide];
        const uint8_t* rowA = &a.texels[size_t(y) * a.width * 3];
        const uint8_t* rowB = &b.texels[size_t(y) * a.width * 3];
        uint64_t rowSquares = 0;
        for (int x = 0; x < a.width; ++x) {
            int largest = 0;
            for (int c = x * 3; c < x * 3 + 3; ++c) {
                int difference = std::abs(int(rowA[c]) - int(rowB[c]));
                rowSquares += uint64_t(difference * difference);
                largest = std::max(largest, difference);
            }
            uint8_t& cell = cellRow[cellOfColumn[x]];
            cell = std::max(cell, uint8_t(largest));
        }
        squares += double(rowSquares);
    }
    for (uint8_t cell : diff.cells) diff.largest = std::max(diff.largest, int(cell));
    double meanSquare = squares / (double(a.width) * a.height * 3);
    // Equal pictures would divide by zero here; a mean square of 1 gives 10 * log10(65025), about
    // 48.13 dB.
    diff.psnr = meanSquare == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / meanSquare);
    return diff;
}
