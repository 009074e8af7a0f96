/*
 * Turns heights into encoded normals row by row; each row reads its neighbours' heights but writes
 * only its own texels, so rows can run in parallel.
 */
#include "normal_map.h"

#include <cmath>

#include "parallel_rows.h"

twGeneratedImage NormalsFromHeights(const std::vector<float>& heights, int width, int height, float relief) {
    twGeneratedImage normals(width, height, 3);
    auto at = [&](int x, int y) {
        // Adding the size first keeps the remainder from going negative: with width 4, x = -1
        // gives 3.
        return heights[size_t((y + height) % height) * size_t(width) + size_t((x + width) % width)];
    };
    ForEachRow(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            float slopeX = (at(x + 1, y) - at(x - 1, y)) * 0.5f * relief;
            float slopeUp = (at(x, y - 1) - at(x, y + 1)) * 0.5f * relief;
            float nx = -slopeX, ny = -slopeUp, length = std::sqrt(nx * nx + ny * ny + 1);
            normals.SetColour(x, y, {0.5f + 0.5f * nx / length, 0.5f + 0.5f * ny / length, 0.5f + 0.5f / length});
        }
    });
    return normals;
}
