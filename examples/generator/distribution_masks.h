#pragma once
// Where each ground lies on the demo terrain, from the heightfield's altitude and
// slope: grey images over the whole terrain in Broadmap orientation (column 0 at
// the west edge, row 0 at the north edge). Sand, rock and snow are the masks of
// layers painted in this order over grass; the grass mask is what they leave
// visible, so that the visible shares of the four add up to 1 at every texel.
// The rock and snow masks are their geometry bands (geometry_bands.h) drawn on
// the CPU.
#include "demo_heightfield.h"
#include "generated_image.h"

struct twDistributionMasks {
    twGeneratedImage sand;    // low and flat: the lake shore and the river's floor
    twGeneratedImage grass;   // what the others leave visible: mid altitudes, gentle slopes
    twGeneratedImage rock;    // steep slopes
    twGeneratedImage snow;    // high altitude, where the slope lets snow lie
    twGeneratedImage height;  // altitude from the lowest (0) to the highest point (1)
};

twDistributionMasks MakeDistributionMasks(const twHeightfield& terrain, int size);
