/*
 * Builds the pixels of the two detail images and their file names. CombineChannels turns four
 * separate weight maps into one mask, scaling the weights of a texel to unit length.
 * CombineTextures loads up to four named textures, brings them to a common size and packs one byte
 * per texel from each into its own channel. A texture that is unnamed, unreadable or cannot be
 * resampled becomes a neutral channel, so a bad name costs a warning and not the whole image.
 */
#include "compiler/ar_detail_texture.h"

#include <algorithm>
#include <cmath>

#include "api/output_names.h"
#include "services/host_services.h"

// The 2 × 2 size and the value 127 repeat what CombineTextures starts from and neutralByte, so
// they have to change together.
const char* const detailTextureFilesFormat = R"(`-dtm` writes the terrain's detail texturing, two Targa files beside the
map's material (`maps/demo` gives `broadmaps/demo_...`; a map name that does
not start with `maps/` keeps its path):

- `broadmaps/<map>_lit_detailmask.tga`: a 1024 × 1024 mask whose red, green,
  blue and alpha weight detail textures 0 to 3 (a layer's
  `detailTextureType`), scaled to length 1 per texel;
- `broadmaps/<map>_lit_detail.tga`: the four detail textures the root node,
  road templates and stamp materials name, packed into the four channels of
  one image; the 2 × 2 image of 127 when none is named.)";

namespace arSurfaceTree::arDetailTexture {

namespace {

constexpr int bytesPerTexel = 4;
// What a channel without a detail texture holds: the middle of the range.
constexpr uint8_t neutralByte = 127;

// A detail texture as the host's loader gave it, freed with it; no pixels
// until loaded and when it cannot be read.
class arLoadedImage {
public:
    arLoadedImage() = default;
    ~arLoadedImage() {
        if (pixels != nullptr) hostFileSystem->FreeImage(pixels);
    }
    // The destructor frees the pixels, so a copy would free them a second time.
    arLoadedImage(const arLoadedImage&) = delete;
    arLoadedImage& operator=(const arLoadedImage&) = delete;

    void Load(const char* name) {
        // Reading with no buffer only asks whether the file exists. A missing file leaves pixels
        // null and both sizes 0, so it has no influence on the combined size. Call Load once per
        // object: it does not free pixels loaded earlier.
        if (hostFileSystem->ReadFile(name, nullptr) >= 0) hostFileSystem->LoadImage(name, &pixels, &width, &height);
        if (pixels == nullptr) hostConsole->Warning("Failed to open detail texture %s", name);
    }

    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// The image's texels at width x height: itself, resampled, or the neutral byte
// everywhere when there is none or it cannot be resampled.
std::vector<uint8_t> ChannelTexels(const arLoadedImage& image, int width, int height) {
    // Widened before multiplying, so that a large image does not overflow int.
    size_t bytes = size_t(width) * size_t(height) * bytesPerTexel;
    if (image.pixels == nullptr) return std::vector<uint8_t>(bytes, neutralByte);
    if (image.width == width && image.height == height) return std::vector<uint8_t>(image.pixels, image.pixels + bytes);
    std::vector<uint8_t> texels(bytes);
    if (!hostUtilityService->ResampleImage("bspline", image.pixels, image.width, image.height, texels.data(), width,
                                           height, bytesPerTexel))
        std::fill(texels.begin(), texels.end(), neutralByte);
    return texels;
}

}  // namespace

veStr MaskFileName(const char* mapName) { return veOutputName{veOutputName::DETAIL_MASK, mapName}.Format().c_str(); }

veStr TextureFileName(const char* mapName) {
    return veOutputName{veOutputName::DETAIL_TEXTURE, mapName}.Format().c_str();
}

void CombineChannels(const uint8_t* const channels[numChannels], int texels, uint8_t* output) {
    // Channel 0 is red but goes to byte 2, because the output texels are in blue, green, red,
    // alpha order.
    static const int storedAt[numChannels] = {2, 1, 0, 3};  // blue, green, red, alpha
    for (int texel = 0; texel < texels; ++texel) {
        float weights[numChannels];
        float squares = 0;
        for (int c = 0; c < numChannels; ++c) {
            weights[c] = channels[c][texel] / 255.0f;
            squares += weights[c] * weights[c];
        }
        float length = std::sqrt(squares);
        uint8_t* out = output + size_t(texel) * bytesPerTexel;
        for (int c = 0; c < numChannels; ++c) {
            // Weights of 255, 255, 0, 0 have length 1.414, so the first two become 0.7071 * 255 =
            // 180.3 and are cut to 180. A texel with no weight stays 0, where the division would
            // give NaN.
            float scaled = length > 0 ? weights[c] / length * 255.0f : 0.0f;
            out[storedAt[c]] = uint8_t(std::clamp(int(scaled), 0, 255));
        }
    }
}

arCombinedTexture CombineTextures(const veList<veStr>& names) {
    arLoadedImage images[numChannels];
    // Starting at 2 × 2 gives a valid image even when no texture loads.
    arCombinedTexture combined{2, 2, {}};
    // Names beyond the last channel are ignored.
    for (int k = 0; k < numChannels && k < names.Num(); ++k) {
        images[k].Load(names[k].c_str());
        // Width and height grow independently: 512 × 256 and 256 × 1024 combine to 512 × 1024, and
        // then both textures are resampled.
        combined.width = std::max(combined.width, images[k].width);
        combined.height = std::max(combined.height, images[k].height);
    }
    combined.pixels.resize(size_t(combined.width) * size_t(combined.height) * bytesPerTexel);
    // Runs over the unnamed channels too; their images have no pixels, so ChannelTexels fills them
    // with the neutral byte.
    for (int k = 0; k < numChannels; ++k) {
        std::vector<uint8_t> texels = ChannelTexels(images[k], combined.width, combined.height);
        // The index steps in bytes, four per texel. Only a texel's first byte is used, so a
        // coloured texture loses its other components, and texture k lands in byte k.
        for (size_t texel = 0; texel < texels.size(); texel += bytesPerTexel)
            combined.pixels[texel + k] = texels[texel];
    }
    return combined;
}

}  // namespace arSurfaceTree::arDetailTexture
