#pragma once
// Tangent-space normals from a height pattern that repeats: x along the
// image's columns, y up the image (rows grow downwards), encoded (n + 1) / 2.
#include <vector>

#include "generated_image.h"

// heights holds width × height values, rows top first. relief scales the
// slopes (height per texel) before they bend the normals. Central differences
// wrap at the edges, as the pattern does.
twGeneratedImage NormalsFromHeights(const std::vector<float>& heights, int width, int height, float relief);
