#pragma once
// Where each ground lies on the demo terrain, from the heightfield's altitude and
// slope: grey images over the whole terrain in Broadmap orientation (column 0 at
// the west edge, row 0 at the north edge). At every texel the four masks add up to
// about 1, so layering them paints the whole terrain.
#include "demo_heightfield.h"
#include "generated_image.h"

struct twDistributionMasks {
    twGeneratedImage sand;    // low and flat: the lake shore and the river's floor
    twGeneratedImage grass;   // what the others leave: mid altitudes, gentle slopes
    twGeneratedImage rock;    // steep slopes
    twGeneratedImage snow;    // high altitude, where the slope lets snow lie
    twGeneratedImage height;  // altitude from the lowest (0) to the highest point (1)
};

twDistributionMasks MakeDistributionMasks(const twHeightfield& terrain, int size);
