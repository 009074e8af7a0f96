#pragma once
// The altitude and slope bands of the demo's rock and snow layers. The demo's
// tree hands the same numbers to its geometry-based distributions, which the
// compile draws on the GPU; the generator draws the same bands on the CPU, as
// the masks a test compares the GPU's with.
//
// A band has a lower and an upper edge for the altitude and for the slope.
// Inside the band the cover is 1; a soft edge ramps linearly, inside the
// band, over (upper - lower) × fuzziness; a hard edge includes the edge
// itself. A disabled edge restricts nothing.
struct twBandEdge {
    bool enabled;
    float value;
    float fuzziness;
};

struct twGeometryBand {
    twBandEdge lowerAltitude, upperAltitude, lowerSlope, upperSlope;
};

// Steep slopes: 28 degrees and up, reaching full cover 9.3 degrees further.
constexpr twGeometryBand rockBand = {{false, 0, 0}, {false, 0, 0}, {true, 28, 0.15f}, {true, 90, 0}};
// High ground where the slope lets snow lie: from 1040 up (full 118.4 higher),
// thinning out from 34.5 degrees to none at 46.
constexpr twGeometryBand snowBand = {{true, 1040, 0.04f}, {true, 4000, 0}, {false, 0, 0}, {true, 46, 0.25f}};

// The cover of the band at an altitude and a slope (degrees) on a terrain
// whose heights run from lowest to highest.
float BandCover(const twGeometryBand& band, float altitude, float slope, float lowest, float highest);
