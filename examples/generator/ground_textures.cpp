#include "ground_textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "normal_map.h"
#include "parallel_rows.h"
#include "tiling_noise.h"

namespace {

// What a ground is at one texel: the height of its relief (about 0 to 1) and its colour.
struct GroundSample {
    float height;
    twColour colour;
};

// u, v in [0, 1) over the tile; x, y the texel.
using GroundPattern = std::function<GroundSample(float u, float v, int x, int y)>;

constexpr float twoPi = 2 * float(M_PI);

twColour Mix(const twColour& a, const twColour& b, float t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

twColour Scaled(const twColour& c, float factor) { return {c.red * factor, c.green * factor, c.blue * factor}; }

// Meadow grass: lush and dry patches, tufts with bright tips and dark gaps
// between the blades, bare soil here and there.
GroundSample Grass(float u, float v, int x, int y) {
    float patches = FractalNoise(u, v, 4, 4, 101);
    float tufts = FractalNoise(u, v, 48, 2, 102);
    float blades = FractalNoise(u, v, 256, 2, 103);
    float soil = SmoothStep(0.3f, 0.5f, FractalNoise(u, v, 6, 4, 104) + 0.15f * tufts);
    float grain = PixelNoise(x, y, 105);
    float height = 0.45f + 0.2f * tufts + 0.35f * blades + 0.2f * (grain - 0.5f) - 0.25f * soil;

    twColour lush{0.17f, 0.33f, 0.07f}, dry{0.50f, 0.47f, 0.19f}, bluish{0.13f, 0.30f, 0.14f};
    twColour earth{0.33f, 0.25f, 0.16f};
    twColour colour = Mix(lush, dry, 0.7f * SmoothStep(-0.35f, 0.55f, patches));
    colour = Mix(colour, bluish, 0.5f * SmoothStep(0.1f, 0.6f, tufts));
    colour = Mix(colour, earth, 0.75f * soil);
    return {height, Scaled(colour, 0.45f + 0.95f * std::clamp(height, 0.0f, 1.0f))};
}

// Bare rock: rough ridged relief, slabs of slightly different stone split by
// cracks of varying width, faint strata, lichen and iron stains.
GroundSample Rock(float u, float v, int x, int y) {
    float warpU = u + 0.03f * FractalNoise(u, v, 4, 3, 201), warpV = v + 0.03f * FractalNoise(u, v, 4, 3, 202);
    float rough = RidgedNoise(warpU, warpV, 3, 7, 203);
    twCellDistances slabs = CellularNoise(warpU, warpV, 5, 204);
    // Only part of the region borders are open cracks, and they narrow and fade.
    float open = SmoothStep(-0.2f, 0.4f, FractalNoise(u, v, 6, 2, 205));
    float crack = open * (1 - SmoothStep(0.0f, 0.015f + 0.04f * open, slabs.second - slabs.nearest));
    float strata = 0.5f + 0.5f * std::sin(twoPi * (7 * v) + 3 * FractalNoise(u, v, 2, 3, 206));
    float grit = FractalNoise(u, v, 128, 2, 207);
    float height = 0.55f * rough + 0.15f * slabs.region + 0.06f * strata + 0.08f * grit - 0.35f * crack + 0.15f;

    twColour grey{0.46f, 0.45f, 0.43f}, rust{0.52f, 0.41f, 0.31f}, dark{0.30f, 0.30f, 0.31f};
    twColour lichen{0.60f, 0.60f, 0.42f};
    twColour colour = Mix(grey, rust, 0.6f * SmoothStep(-0.2f, 0.6f, FractalNoise(u, v, 3, 4, 208)));
    colour = Mix(colour, dark, 0.4f * slabs.region);
    float lichenCover = SmoothStep(0.35f, 0.55f, FractalNoise(u, v, 24, 3, 209)) * SmoothStep(0.4f, 0.7f, rough);
    colour = Mix(colour, lichen, 0.7f * lichenCover);
    float mottle = 0.85f + 0.3f * (0.5f + 0.5f * FractalNoise(u, v, 12, 4, 211));
    float speckle = 0.9f + 0.2f * PixelNoise(x, y, 210);
    return {height, Scaled(colour, (0.35f + 0.9f * height) * mottle * speckle * (1 - 0.5f * crack))};
}

// Sand: wind ripples over low dunes, and single grains, the darker ones lying
// deeper than the bright ones on top.
GroundSample Sand(float u, float v, int x, int y) {
    // Whole wave counts across the tile keep the ripples seamless.
    float phase = twoPi * (3 * u + 22 * v) + 3 * FractalNoise(u, v, 3, 4, 301);
    float ripple = std::pow(0.5f + 0.5f * std::sin(phase), 1.6f);
    float dunes = FractalNoise(u, v, 2, 3, 302);
    float grain = PixelNoise(x, y, 303);
    float height = 0.35f * ripple + 0.25f * dunes + 0.06f * grain + 0.3f;

    twColour pale{0.84f, 0.74f, 0.54f}, warm{0.74f, 0.61f, 0.42f};
    twColour colour = Mix(pale, warm, SmoothStep(-0.5f, 0.6f, FractalNoise(u, v, 6, 4, 304)));
    if (grain < 0.06f) colour = Mix(colour, twColour{0.45f, 0.38f, 0.30f}, 0.5f);
    if (grain > 0.97f) colour = Mix(colour, twColour{0.97f, 0.95f, 0.88f}, 0.6f);
    return {height, Scaled(colour, (0.86f + 0.2f * ripple) * (0.95f + 0.1f * grain))};
}

// Snow: soft drifts carved by the wind into shallow ridges, faintly blue in the
// hollows, with a glint here and there.
GroundSample Snow(float u, float v, int x, int y) {
    float drifts = FractalNoise(u, v, 3, 5, 401);
    float phase = twoPi * (2 * u + 11 * v) + 4 * FractalNoise(u, v, 3, 3, 402);
    float carved = std::pow(0.5f + 0.5f * std::sin(phase), 3.0f);
    float crust = FractalNoise(u, v, 96, 2, 403);
    float height = 0.5f + 0.3f * drifts + 0.15f * carved + 0.04f * crust;

    twColour white{0.95f, 0.96f, 0.98f}, hollow{0.80f, 0.85f, 0.93f};
    twColour colour = Mix(hollow, white, SmoothStep(0.2f, 0.7f, height));
    float glint = PixelNoise(x, y, 404);
    if (glint > 0.997f) return {height, twColour{1, 1, 1}};
    return {height, Scaled(colour, 0.97f + 0.05f * glint)};
}

struct GroundRecipe {
    GroundPattern pattern;
    float relief;  // how strongly the height pattern bends the normals
};

GroundRecipe RecipeOf(twGround ground) {
    switch (ground) {
    case twGround::Grass: return {Grass, 6};
    case twGround::Rock: return {Rock, 10};
    case twGround::Sand: return {Sand, 5};
    case twGround::Snow: return {Snow, 4};
    }
    return {Grass, 6};
}

}  // namespace

twGroundTexture MakeGroundTexture(twGround ground, int size) {
    GroundRecipe recipe = RecipeOf(ground);
    twGeneratedImage colour(size, size, 3);
    std::vector<float> heights(size_t(size) * size_t(size));
    ForEachRow(size, [&](int y) {
        for (int x = 0; x < size; ++x) {
            GroundSample sample = recipe.pattern(float(x) / float(size), float(y) / float(size), x, y);
            heights[size_t(y) * size_t(size) + size_t(x)] = sample.height;
            colour.SetColour(x, y, sample.colour);
        }
    });
    // Relief is given per texel of a 1024 tile; a smaller tile packs it closer.
    return {std::move(colour), NormalsFromHeights(heights, size, size, recipe.relief * float(size) / 1024)};
}
