#pragma once
// The terrain's detail texturing (option "dtm"): a 1024 x 1024 mask whose four
// channels weight up to four detail textures per texel, and one texture that
// packs the four detail textures into its four channels. Both are Targa files
// beside the Broadmap's material: the map "maps/foo" gives
// "broadmaps/foo_lit_detailmask.tga" and "broadmaps/foo_lit_detail.tga"; a map
// name that does not start with "maps/" keeps its path.
#include <cstdint>
#include <vector>

#include "lib/ve_list.h"
#include "lib/ve_str.h"

// The files' form, for the reference of the file formats (Markdown).
extern const char* const detailTextureFilesFormat;

namespace arSurfaceTree::arDetailTexture {

constexpr int numChannels = 4;
constexpr int maskSide = 1024;
constexpr int maskTexels = maskSide * maskSide;

// "<map>_lit_detailmask.tga" and "<map>_lit_detail.tga", "maps/" (in any
// letter case) turned into "broadmaps/".
veStr MaskFileName(const char* mapName);
veStr TextureFileName(const char* mapName);

// The mask file's texels from the four channels' renders (one byte per texel
// each): per texel the four weights scaled to length 1, truncated to bytes and
// stored blue, green, red, alpha = channels 2, 1, 0, 3. A texel that no
// channel covers stays 0 in all four.
void CombineChannels(const uint8_t* const channels[numChannels], int texels, uint8_t* output);

// Texels of 4 bytes, red first, top row first.
struct arCombinedTexture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The combined detail texture of the first four names: channel k holds the red
// byte of detail texture k, read through the host's image loader and resampled
// ("bspline") to the largest width and height among them (2 x 2 at least). A
// channel without a name, or whose texture cannot be read (warning "Failed to
// open detail texture <name>"), is 127 everywhere.
arCombinedTexture CombineTextures(const veList<veStr>& names);

}  // namespace arSurfaceTree::arDetailTexture
