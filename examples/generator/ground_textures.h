#pragma once
// The four grounds of the demo as tiling images: for each a colour image and a
// tangent-space normal image (x along the image's columns, y up the image,
// encoded (n + 1) / 2), both made from one height pattern so that the shading in
// the colour and the relief in the normals agree.
#include "generated_image.h"

enum class twGround { Grass, Rock, Sand, Snow };

struct twGroundTexture {
    twGeneratedImage colour;
    twGeneratedImage normals;
};

// size × size texels; the images repeat seamlessly in both directions.
twGroundTexture MakeGroundTexture(twGround ground, int size);
