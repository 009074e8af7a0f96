#pragma once
// A picture of a surface-type mask for people to look at: every surface type
// in a colour of its own, terrain without a type black, and a legend on the
// right that names each colour.
#include <array>
#include <vector>

struct twSurfaceTypeFile;

// The colour of type index `index` (red, green, blue): a fixed palette of
// well-separated colours, then hues a golden angle apart.
std::array<unsigned char, 3> SurfaceTypeColour(int index);

// An RGBA picture: the mask at one pixel per texel, then the legend panel.
struct twPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};
twPicture DrawSurfaceTypePicture(const twSurfaceTypeFile& file);
