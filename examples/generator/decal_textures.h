#pragma once
// The demo's decals, painted onto the terrain through polygons: a paved plaza
// (projected straight down) and a round landing pad (projected from a point
// above it) with the mask that cuts it round.
#include "generated_image.h"

struct twPadDecal {
    twGeneratedImage colour;
    twGeneratedImage mask;  // 1 on the pad, 0 around it, soft at its rim
};

// Stone paving in a running bond inside a border of kerb stones, twice as
// wide as high (width × width / 2).
twGeneratedImage MakePlazaDecal(int width);
// A dark disc with a yellow ring and a white H, on a square of size × size.
twPadDecal MakePadDecal(int size);
