/*
 * Paints the two decals texel by texel from formulas and hashed noise, without any source image.
 * Each painter first decides which part of the pattern a texel belongs to, takes that part's flat
 * colour, then scales it by a fine grain. Nothing is kept between calls, so the same size gives
 * the same picture.
 */
#include "decal_textures.h"

#include <algorithm>
#include <cmath>

#include "tiling_noise.h"

namespace {

twColour Scaled(const twColour& c, float factor) { return {c.red * factor, c.green * factor, c.blue * factor}; }

// One stone's shade, the same over the whole stone.
float StoneShade(int column, int row) { return 0.85f + 0.3f * PixelNoise(column, row, 601); }

}  // namespace

twGeneratedImage MakePlazaDecal(int width) {
    int height = width / 2;
    twGeneratedImage plaza(width, height, 3);
    // At width 512 a stone is 64 × 32 texels and the border 16. Below width 16 the stone height
    // would round to 0, and the divisions by it would fail.
    const int stoneWidth = width / 8, stoneHeight = width / 16, border = width / 32;
    const twColour stone{0.62f, 0.58f, 0.52f}, kerb{0.38f, 0.37f, 0.36f}, mortar{0.22f, 0.21f, 0.2f};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float grain = 0.9f + 0.2f * PixelNoise(x, y, 602);
            bool inBorder = x < border || y < border || x >= width - border || y >= height - border;
            int row = y / stoneHeight;
            // Odd rows move by half a stone: with stones 64 wide, row 1 has its joints at x = 32,
            // 96 and so on.
            int shifted = x + (row % 2) * stoneWidth / 2;
            bool joint = y % stoneHeight == 0 || shifted % stoneWidth == 0;
            // The border wins over joints. The shade is looked up by the shifted column, so it
            // changes exactly at a joint.
            twColour colour = inBorder ? kerb : joint ? mortar : Scaled(stone, StoneShade(shifted / stoneWidth, row));
            plaza.SetColour(x, y, Scaled(colour, grain));
        }
    return plaza;
}

twPadDecal MakePadDecal(int size) {
    twPadDecal pad{twGeneratedImage(size, size, 3), twGeneratedImage(size, size, 1)};
    const float centre = size / 2.0f, radius = size * 0.47f;
    const twColour asphalt{0.16f, 0.16f, 0.17f}, yellow{0.85f, 0.7f, 0.12f}, white{0.92f, 0.92f, 0.9f};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the texel's centre in units of the disc's radius, so the pattern keeps
            // its proportions at any size.
            float dx = (x + 0.5f - centre) / radius, dy = (y + 0.5f - centre) / radius;
            float distance = std::hypot(dx, dy);
            bool ring = distance > 0.8f && distance < 0.87f;
            // The H: two uprights and a bar, in the middle third of the disc.
            bool upright = std::fabs(dy) < 0.4f && std::fabs(std::fabs(dx) - 0.25f) < 0.06f;
            // The bar ends at 0.25, the middle line of the uprights, so no gap shows between them.
            bool bar = std::fabs(dy) < 0.05f && std::fabs(dx) < 0.25f;
            twColour colour = ring ? yellow : upright || bar ? white : asphalt;
            pad.colour.SetColour(x, y, Scaled(colour, 0.92f + 0.16f * PixelNoise(x, y, 603)));
            // Full up to 0.97 of the radius and 0 from the rim outwards. As the radius is 0.47 of
            // the size, the mask reaches 0 before the image's edge.
            pad.mask.SetGrey(x, y, SmoothStep(1.0f, 0.97f, distance));
        }
    return pad;
}
