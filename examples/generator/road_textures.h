#pragma once
// The images of the demo's road templates. Images laid along a road have
// their columns across it (x from the road's left edge to its right) and
// their rows along it; they repeat along the road without a seam. The dirt
// tile is laid over the terrain and repeats both ways.
#include "generated_image.h"

struct twRoadTextures {
    // Asphalt with edge lines and a dashed centre line, cambered so that each
    // half sheds water to its side: 256 across, 1024 along.
    twGeneratedImage asphaltColour, asphaltNormals;
    // Gravel shoulders, and where they lie: full under the road, fading out
    // with a ragged edge beyond it. 128 across, 256 along.
    twGeneratedImage shoulderColour, shoulderNormals, shoulderMask;
    // Packed earth with pebbles, a 512 × 512 tile.
    twGeneratedImage dirtColour, dirtNormals;
    // Where a dirt track's earth shows: two wheel tracks with a grassy crown
    // between them, ragged at the sides. 128 across, 512 along.
    twGeneratedImage trackMask;
    // The ruts worn into the wheel tracks, and where they lie: 128 across, 512 along.
    twGeneratedImage rutsColour, rutsNormals, rutsMask;
    // The detail textures the stages name: grey 256 × 256 tiles of each surface's grain.
    twGeneratedImage asphaltDetail, gravelDetail, dirtDetail;
};

// The same images on every run.
twRoadTextures MakeRoadTextures();
