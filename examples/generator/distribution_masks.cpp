#include "distribution_masks.h"

#include <algorithm>
#include <cmath>

#include "parallel_rows.h"
#include "tiling_noise.h"

namespace {

struct GroundShares {
    float sand, grass, rock, snow;
};

// Shares of the grounds at an altitude (world units) and slope (degrees). The
// noise terms break up the borders, as real snow lines and shores are not level.
GroundShares SharesAt(float altitude, float slope, float u, float v) {
    float ragged = FractalNoise(u, v, 16, 4, 501);
    float snowLine = 1080 + 90 * FractalNoise(u, v, 8, 3, 502);
    float snow = SmoothStep(snowLine - 60, snowLine + 60, altitude) * (1 - SmoothStep(40, 52, slope));
    float rock = SmoothStep(27, 38, slope + 6 * ragged) * (1 - snow);
    float low = (1 - SmoothStep(55, 95, altitude + 25 * ragged)) * (1 - SmoothStep(10, 20, slope));
    float sand = low * (1 - snow - rock);
    return {sand, 1 - snow - rock - sand, rock, snow};
}

}  // namespace

twDistributionMasks MakeDistributionMasks(const twHeightfield& terrain, int size) {
    twDistributionMasks masks{twGeneratedImage(size, size, 1), twGeneratedImage(size, size, 1),
                              twGeneratedImage(size, size, 1), twGeneratedImage(size, size, 1),
                              twGeneratedImage(size, size, 1)};
    float lowest = terrain.Lowest(), range = terrain.Highest() - lowest;
    ForEachRow(size, [&](int row) {
        for (int column = 0; column < size; ++column) {
            // Texel centres; t grows southwards while y grows northwards.
            float s = (float(column) + 0.5f) / float(size), t = (float(row) + 0.5f) / float(size);
            float x = s * terrain.Size(), y = (1 - t) * terrain.Size();
            float altitude = terrain.HeightAt(x, y);
            float slope = std::acos(std::clamp(terrain.NormalAt(x, y).z, -1.0f, 1.0f)) * 180 / float(M_PI);
            GroundShares shares = SharesAt(altitude, slope, s, t);
            masks.sand.SetGrey(column, row, shares.sand);
            masks.grass.SetGrey(column, row, shares.grass);
            masks.rock.SetGrey(column, row, shares.rock);
            masks.snow.SetGrey(column, row, shares.snow);
            masks.height.SetGrey(column, row, (altitude - lowest) / range);
        }
    });
    return masks;
}
