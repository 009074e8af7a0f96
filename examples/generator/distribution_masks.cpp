#include "distribution_masks.h"

#include <algorithm>
#include <cmath>

#include "geometry_bands.h"
#include "parallel_rows.h"
#include "tiling_noise.h"

namespace {

struct GroundShares {
    float sand, grass, rock, snow;
};

// The layer masks of the grounds at an altitude (world units) and slope
// (degrees), on a terrain from lowest to highest. Sand, rock and snow are
// painted in this order over the grass, each over the ones before, so the
// grass keeps what the three leave. The noise term breaks up the shore, as
// real shores are not level; rock and snow follow their bands exactly.
GroundShares SharesAt(float altitude, float slope, float u, float v, float lowest, float highest) {
    float ragged = FractalNoise(u, v, 16, 4, 501);
    float sand = (1 - SmoothStep(55, 95, altitude + 25 * ragged)) * (1 - SmoothStep(10, 20, slope));
    float rock = BandCover(rockBand, altitude, slope, lowest, highest);
    float snow = BandCover(snowBand, altitude, slope, lowest, highest);
    return {sand, (1 - sand) * (1 - rock) * (1 - snow), rock, snow};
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
            GroundShares shares = SharesAt(altitude, slope, s, t, lowest, terrain.Highest());
            masks.sand.SetGrey(column, row, shares.sand);
            masks.grass.SetGrey(column, row, shares.grass);
            masks.rock.SetGrey(column, row, shares.rock);
            masks.snow.SetGrey(column, row, shares.snow);
            masks.height.SetGrey(column, row, (altitude - lowest) / range);
        }
    });
    return masks;
}
