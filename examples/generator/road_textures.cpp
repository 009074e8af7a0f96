#include "road_textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "normal_map.h"
#include "parallel_rows.h"
#include "tiling_noise.h"

namespace {

twColour Mix(const twColour& a, const twColour& b, float t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

twColour Scaled(const twColour& c, float factor) { return {c.red * factor, c.green * factor, c.blue * factor}; }

// One texel of a surface: the height of its relief and its colour.
struct SurfaceSample {
    float height;
    twColour colour;
};

// u across (or east), v along (or south), both in [0, 1); x, y the texel.
using SurfacePattern = std::function<SurfaceSample(float u, float v, int x, int y)>;

// The colour image and the normals of its relief.
void MakeSurface(const SurfacePattern& pattern, int width, int height, float relief, twGeneratedImage& colour,
                 twGeneratedImage& normals) {
    std::vector<float> heights(size_t(width) * size_t(height));
    ForEachRow(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            SurfaceSample sample = pattern(float(x) / float(width), float(y) / float(height), x, y);
            heights[size_t(y) * size_t(width) + size_t(x)] = sample.height;
            colour.SetColour(x, y, sample.colour);
        }
    });
    normals = NormalsFromHeights(heights, width, height, relief);
}

// A stripe across the road from `from` to `to` (fractions of the width), with
// soft sides a texel wide.
float Stripe(float u, float from, float to, int width) {
    float soft = 1.0f / float(width);
    return SmoothStep(from - soft, from + soft, u) * SmoothStep(to + soft, to - soft, u);
}

// Asphalt: fine dark grain with lighter aggregate, worn paler in the wheel
// tracks, white lines slightly raised; the dashes of the centre line are a
// quarter of the image long, two to an image.
SurfaceSample Asphalt(float u, float v, int x, int y) {
    float grain = PixelNoise(x, y, 501);
    float mottle = FractalNoise(u, v, 8, 4, 502);
    float wear = std::max(Stripe(u, 0.22f, 0.36f, 256), Stripe(u, 0.64f, 0.78f, 256)) *
                 (0.6f + 0.4f * FractalNoise(u, v, 16, 2, 503));
    float paintWear = SmoothStep(-0.2f, 0.5f, FractalNoise(u, v, 24, 3, 504));
    float edges = std::max(Stripe(u, 0.07f, 0.1f, 256), Stripe(u, 0.9f, 0.93f, 256));
    float dash = Stripe(u, 0.485f, 0.515f, 256) * (std::fmod(v, 0.5f) < 0.25f ? 1.0f : 0.0f);
    float paint = std::max(edges, dash) * (1 - 0.45f * paintWear);
    float across = 2 * u - 1;
    float camber = 6 * (1 - across * across);
    float height = 0.4f + camber + 0.25f * grain + 0.1f * mottle - 0.1f * wear + 0.3f * paint;

    twColour tar{0.17f, 0.17f, 0.18f}, worn{0.29f, 0.28f, 0.27f}, white{0.88f, 0.88f, 0.84f};
    twColour colour = Mix(tar, worn, 0.7f * wear + 0.15f * (mottle + 0.5f));
    if (grain > 0.93f) colour = Mix(colour, twColour{0.45f, 0.44f, 0.42f}, 0.6f);
    colour = Mix(colour, white, paint);
    return {height, Scaled(colour, 0.9f + 0.2f * grain)};
}

// Gravel: small stones of slightly different greys and browns, sunk into fines.
SurfaceSample Gravel(float u, float v, int x, int y) {
    twCellDistances stones = CellularNoise(u, v, 24, 601);
    float rim = SmoothStep(0.0f, 0.12f, stones.second - stones.nearest);
    float grain = PixelNoise(x, y, 602);
    float height = 0.3f + 0.45f * rim * (0.6f + 0.4f * stones.region) + 0.1f * grain;
    twColour fines{0.42f, 0.38f, 0.32f}, light{0.62f, 0.60f, 0.55f}, brown{0.50f, 0.42f, 0.33f};
    twColour stone = Mix(light, brown, stones.region);
    twColour colour = Mix(fines, stone, rim);
    return {height, Scaled(colour, 0.75f + 0.35f * height)};
}

// Packed earth: broad damp and dry patches, fine cracks, scattered pebbles.
SurfaceSample Dirt(float u, float v, int x, int y) {
    float patches = FractalNoise(u, v, 4, 4, 701);
    float clods = FractalNoise(u, v, 32, 3, 702);
    twCellDistances pebbles = CellularNoise(u, v, 40, 703);
    float pebble = SmoothStep(0.26f, 0.16f, pebbles.nearest) * SmoothStep(0.72f, 0.9f, pebbles.region);
    float grain = PixelNoise(x, y, 704);
    float height = 0.4f + 0.2f * clods + 0.35f * pebble + 0.08f * grain;
    twColour dry{0.55f, 0.43f, 0.30f}, damp{0.36f, 0.27f, 0.19f}, stone{0.62f, 0.58f, 0.52f};
    twColour colour = Mix(dry, damp, SmoothStep(-0.4f, 0.6f, patches));
    colour = Mix(colour, stone, pebble);
    return {height, Scaled(colour, 0.8f + 0.3f * height)};
}

// The two wheel tracks of a dirt track, 0.3 and 0.7 across: how deep the rut is
// worn at u (0 to 1), wandering a little along v.
float Ruts(float u, float v) {
    float wander = 0.015f * FractalNoise(0.5f, v, 6, 3, 1001);
    float depth = 0.8f + 0.2f * FractalNoise(0.5f, v, 12, 2, 1002);
    float left = (u - 0.3f - wander) / 0.06f, right = (u - 0.7f - wander) / 0.06f;
    return depth * (std::exp(-left * left) + std::exp(-right * right));
}

// Ruts: damp, darker earth pressed smooth, deepest in the middle of each track.
SurfaceSample Rutted(float u, float v, int x, int y) {
    float rut = Ruts(u, v);
    float grain = PixelNoise(x, y, 1003);
    float height = 0.5f - rut + 0.04f * grain + 0.06f * FractalNoise(u, v, 16, 2, 1004);
    twColour damp{0.30f, 0.22f, 0.15f}, dry{0.46f, 0.36f, 0.25f};
    twColour colour = Mix(dry, damp, std::min(rut, 1.0f));
    return {height, Scaled(colour, 0.9f + 0.15f * grain)};
}

twGeneratedImage RutsMask(int width, int height) {
    twGeneratedImage mask(width, height, 1);
    ForEachRow(height, [&](int y) {
        float v = float(y) / float(height);
        for (int x = 0; x < width; ++x)
            mask.SetGrey(x, y, std::min(1.6f * Ruts((float(x) + 0.5f) / float(width), v), 1.0f));
    });
    return mask;
}

// A ragged edge: the fraction u of the width at which a side lies, wandering along v.
float RaggedEdge(float v, float at, float wander, uint32_t seed) {
    return at + wander * FractalNoise(0.5f, v, 8, 4, seed);
}

twGeneratedImage ShoulderMask(int width, int height) {
    twGeneratedImage mask(width, height, 1);
    ForEachRow(height, [&](int y) {
        float v = float(y) / float(height);
        float left = RaggedEdge(v, 0.1f, 0.07f, 801), right = 1 - RaggedEdge(v, 0.1f, 0.07f, 802);
        for (int x = 0; x < width; ++x) {
            float u = (float(x) + 0.5f) / float(width);
            mask.SetGrey(x, y, SmoothStep(left - 0.06f, left + 0.06f, u) * SmoothStep(right + 0.06f, right - 0.06f, u));
        }
    });
    return mask;
}

twGeneratedImage TrackMask(int width, int height) {
    twGeneratedImage mask(width, height, 1);
    ForEachRow(height, [&](int y) {
        float v = float(y) / float(height);
        float left = RaggedEdge(v, 0.12f, 0.06f, 901), right = 1 - RaggedEdge(v, 0.12f, 0.06f, 902);
        float crownWidth = 0.09f + 0.04f * FractalNoise(0.5f, v, 4, 3, 903);
        for (int x = 0; x < width; ++x) {
            float u = (float(x) + 0.5f) / float(width);
            float track = SmoothStep(left - 0.05f, left + 0.05f, u) * SmoothStep(right + 0.05f, right - 0.05f, u);
            float crown = SmoothStep(crownWidth + 0.05f, crownWidth - 0.03f, std::fabs(u - 0.5f));
            float bare = 0.85f + 0.15f * FractalNoise(u, v, 16, 2, 904);
            mask.SetGrey(x, y, track * (1 - 0.75f * crown) * bare);
        }
    });
    return mask;
}

// The fine grain of asphalt, without its markings.
SurfaceSample AsphaltGrain(float u, float v, int x, int y) {
    float height = 0.45f + 0.3f * (PixelNoise(x, y, 511) - 0.5f) + 0.2f * FractalNoise(u, v, 16, 3, 512);
    return {height, {height, height, height}};
}

// A grey tile of the pattern's relief.
twGeneratedImage DetailOf(const SurfacePattern& pattern, int size) {
    twGeneratedImage detail(size, size, 1);
    ForEachRow(size, [&](int y) {
        for (int x = 0; x < size; ++x)
            detail.SetGrey(x, y, pattern(float(x) / float(size), float(y) / float(size), x, y).height);
    });
    return detail;
}

}  // namespace

twRoadTextures MakeRoadTextures() {
    twRoadTextures textures{twGeneratedImage(256, 1024, 3),
                            twGeneratedImage(256, 1024, 3),
                            twGeneratedImage(128, 256, 3),
                            twGeneratedImage(128, 256, 3),
                            ShoulderMask(128, 256),
                            twGeneratedImage(512, 512, 3),
                            twGeneratedImage(512, 512, 3),
                            TrackMask(128, 512),
                            twGeneratedImage(128, 512, 3),
                            twGeneratedImage(128, 512, 3),
                            RutsMask(128, 512),
                            DetailOf(AsphaltGrain, 256),
                            DetailOf(Gravel, 256),
                            DetailOf(Dirt, 256)};
    MakeSurface(Asphalt, 256, 1024, 2.0f, textures.asphaltColour, textures.asphaltNormals);
    MakeSurface(Gravel, 128, 256, 3.0f, textures.shoulderColour, textures.shoulderNormals);
    MakeSurface(Dirt, 512, 512, 4.0f, textures.dirtColour, textures.dirtNormals);
    MakeSurface(Rutted, 128, 512, 3.0f, textures.rutsColour, textures.rutsNormals);
    return textures;
}
