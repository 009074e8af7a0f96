/*
 * Draws the stamps' images and scatters the stamps over the terrain. Each recipe's pattern is a
 * pure function of the position in the stamp; WriteStampImages samples it at every texel and
 * derives the normals from the collected heights. Placement walks a grid of cells, moves a
 * candidate within its cell by hashed noise and tests it against the terrain's slope, for craters
 * also altitude and spacing. The accepted stamps gather in one list, which ImprintText turns into
 * the file's text.
 */
#include "demo_stamps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "generated_image.h"
#include "normal_map.h"
#include "parallel_rows.h"
#include "tiling_noise.h"

namespace {

// What a stamp's images hold at one texel.
struct StampSample {
    // Weight of the stamp at this texel, 0 to 1. It also scales the height before the normals are
    // made.
    float cover;
    float height;  // relief of the normals, about 0 to 1
    twColour colour;
};

// u, v in [0, 1) across the stamp, (0.5, 0.5) its centre.
using StampPattern = std::function<StampSample(float u, float v)>;

struct StampRecipe {
    const char* name;
    int size;
    float relief;  // how strongly the relief bends the normals, per texel of a 64-texel stamp
    StampPattern pattern;
};

twColour Mix(const twColour& a, const twColour& b, float t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

twColour Scaled(const twColour& c, float factor) { return {c.red * factor, c.green * factor, c.blue * factor}; }

// Light from the north-west and above, as on the ground textures' relief.
float Lit(float nx, float ny, float nz) {
    const float lx = -0.45f, ly = 0.45f, lz = 0.77f;
    // The light's direction has a length of about 1, so a unit normal gives at most about 1. Faces
    // turned away give 0 rather than a negative light.
    return std::max(0.0f, nx * lx + ny * ly + nz * lz);
}

// A lumpy dome of stone with a dark foot.
StampSample Boulder(float u, float v) {
    float dx = u - 0.5f, dy = v - 0.5f, distance = std::sqrt(dx * dx + dy * dy);
    float angle = std::atan2(dy, dx);
    // The noise is read along a circle, so the outline closes without a seam where the angle jumps
    // from π to -π. With noise from -1 to 1 the radius runs from 0.31 to 0.45, short of the
    // image's edge at 0.5.
    float radius =
        0.38f + 0.07f * FractalNoise(0.5f + 0.45f * std::cos(angle), 0.5f + 0.45f * std::sin(angle), 3, 2, 301);
    float inside = distance / radius;
    // Outside the outline the term under the root is negative; the clamp makes the dome 0 there
    // instead of NaN.
    float dome = std::sqrt(std::max(0.0f, 1 - inside * inside));
    float grain = FractalNoise(u, v, 8, 3, 302);
    // The dome's normal, y up the image.
    float nx = dx / radius, ny = -dy / radius, nz = dome;
    // The floor of 0.2 applies to the light alone and softens the darkening at the foot, where the
    // dome's normal lies almost flat.
    float light = Lit(nx, ny, std::max(nz, 0.2f));
    twColour stone = Mix(twColour{0.50f, 0.49f, 0.46f}, twColour{0.33f, 0.32f, 0.31f}, 0.5f + 0.5f * grain);
    twColour colour = Scaled(stone, 0.35f + 0.8f * light);
    colour = Mix(colour, twColour{0.12f, 0.11f, 0.10f}, SmoothStep(0.7f, 1.0f, inside) * 0.6f);
    return {SmoothStep(1.0f, 0.85f, inside), 0.8f * dome + 0.12f * grain, colour};
}

// A heap of pebbles, each a small dome, thinning out towards the edge.
StampSample Scree(float u, float v) {
    float dx = u - 0.5f, dy = v - 0.5f, distance = std::sqrt(dx * dx + dy * dy);
    twCellDistances cells = CellularNoise(u, v, 4, 311);
    // Cells with a region value of 0.2 or less get no pebble, which leaves gaps in the heap.
    float present = cells.region > 0.2f ? 1.0f : 0.0f;
    float pebble = std::clamp(1 - cells.nearest / 0.36f, 0.0f, 1.0f);
    // The last factor reaches 0 at 0.48 from the centre, so the image's border at 0.5 cuts through
    // no visible pebble.
    float cover = SmoothStep(0.36f, 0.26f, cells.nearest) * present * SmoothStep(0.48f, 0.36f, distance);
    twColour stone = Mix(twColour{0.56f, 0.52f, 0.45f}, twColour{0.30f, 0.29f, 0.28f}, cells.region);
    // The root rounds the cone into a dome: halfway out, 0.5 becomes 0.71.
    return {cover, std::sqrt(pebble) * present, Scaled(stone, 0.6f + 0.5f * pebble)};
}

// A bowl with a raised rim and a rayed apron of thrown-out earth.
StampSample Crater(float u, float v) {
    float dx = u - 0.5f, dy = v - 0.5f;
    // Doubled, so that 1 is the middle of an image side; the noise makes the rim uneven.
    float distance = 2 * std::sqrt(dx * dx + dy * dy) + 0.05f * FractalNoise(u, v, 6, 3, 321);
    float angle = std::atan2(dy, dx);
    float rays = 0.5f + 0.5f * FractalNoise(0.5f + 0.45f * std::cos(angle), 0.5f + 0.45f * std::sin(angle), 8, 2, 322);
    // A parabola from -0.6 at the centre up to 0 at 0.7, where it meets the flat ground without a
    // step.
    float bowl = distance < 0.7f ? -0.6f * (1 - (distance / 0.7f) * (distance / 0.7f)) : 0.0f;
    // A bell curve with its crest of 0.35 at distance 0.72, down to about 0.13 at 0.1 to either
    // side.
    float rim = 0.35f * std::exp(-((distance - 0.72f) / 0.1f) * ((distance - 0.72f) / 0.1f));
    twColour floor{0.22f, 0.19f, 0.15f}, rimColour{0.55f, 0.48f, 0.38f}, apron{0.42f, 0.37f, 0.29f};
    twColour colour = Mix(floor, rimColour, SmoothStep(0.45f, 0.72f, distance));
    colour = Mix(colour, Mix(apron, rimColour, rays), SmoothStep(0.75f, 0.85f, distance));
    // Rays thin the cover only beyond 0.8, outside the crest, so the bowl and rim stay solid.
    float cover = SmoothStep(1.0f, 0.78f, distance) * (distance > 0.8f ? 0.4f + 0.6f * rays : 1.0f);
    return {cover, 0.5f + bowl + rim, colour};
}

const StampRecipe recipes[] = {
    {"boulder", 64, 18, Boulder},
    {"scree", 32, 10, Scree},
    {"crater", 128, 40, Crater},
};

bool WriteStampImages(const std::string& folder, const StampRecipe& recipe, std::string& error) {
    int size = recipe.size;
    twGeneratedImage cover(size, size, 1), colour(size, size, 3);
    std::vector<float> heights(size_t(size) * size_t(size));
    ForEachRow(size, [&](int y) {
        for (int x = 0; x < size; ++x) {
            StampSample sample = recipe.pattern((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
            cover.SetGrey(x, y, sample.cover);
            colour.SetColour(x, y, sample.colour);
            // Scaling by the cover brings the relief down to 0 where the stamp fades out, so the
            // normals turn flat there. Each texel writes its own slot, so rows don't depend on
            // each other.
            heights[size_t(y) * size_t(size) + size_t(x)] = sample.height * sample.cover;
        }
    });
    // A normal needs the heights of neighbouring rows, so this has to wait until all rows are
    // filled.
    twGeneratedImage normals = NormalsFromHeights(heights, size, size, recipe.relief * 64 / float(size));
    std::string stem = std::string("textures/demo/stamps/") + recipe.name;
    // The chain stops at the first image that fails, so `error` keeps that reason.
    return cover.WriteTarga(folder, stem + "_cover.tga", error) && colour.WriteTarga(folder, stem + "_d.tga", error) &&
           normals.WriteTarga(folder, stem + "_local.tga", error);
}

// --- the Imprint file ---

struct Stamp {
    float s, t;  // Broadmap texture space
    float angle, scale, tint;
    // Points to a string literal, so stamps can be copied freely.
    const char* material;
};

// Six decimals without trailing zeros, as the Imprint writer puts them.
std::string Number(float value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.6f", double(value));
    std::string number = text;
    // "%.6f" always prints a decimal point for finite values, and that stops the stripping: 360
    // goes from "360.000000" to "360." and then "360", while 0.25 ends as "0.25".
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
    return number;
}

std::string ImprintText(const std::vector<Stamp>& stamps) {
    std::string text = "imprintFile\nversion 1\n{\n";
    for (const Stamp& stamp : stamps) {
        // Slightly less green and blue warms the tint: 1 becomes "1 0.97 0.93".
        std::string tint = Number(stamp.tint) + " " + Number(stamp.tint * 0.97f) + " " + Number(stamp.tint * 0.93f);
        text += "\tarImprint {\n";
        text += "\t\torigin\t\t( " + Number(stamp.s) + " " + Number(stamp.t) + " )\n";
        text += "\t\tcolor\t\t( " + tint + " 1 )\n";
        text += "\t\tangle\t\t" + Number(stamp.angle) + "\n";
        text += "\t\tscale\t\t" + Number(stamp.scale) + "\n";
        text += "\t\tmaterial\t\"" + std::string(stamp.material) + "\"\n";
        text += "\t\tflags\t\t0\n";
        text += "\t}\n";
    }
    return text + "}\n";
}

float SlopeDegrees(const twHeightfield& terrain, float x, float y) {
    // Rounding can push the normal's z just above 1, where acos would return NaN.
    return std::acos(std::clamp(terrain.NormalAt(x, y).z, -1.0f, 1.0f)) * 180 / float(M_PI);
}

// A few craters on open, gentle ground between the valley and the snow line,
// well apart from each other.
void PlaceCraters(const twHeightfield& terrain, std::vector<Stamp>& stamps) {
    constexpr int grid = 24, wanted = 7;
    const float cell = terrain.Size() / grid, apart = 900;
    std::vector<Stamp> craters;
    // Rows run from south to north and stop at the seventh crater, so southern ground is served
    // first. Fewer are placed if too few cells pass.
    for (int j = 0; j < grid && int(craters.size()) < wanted; ++j)
        for (int i = 0; i < grid && int(craters.size()) < wanted; ++i) {
            // Every use of the noise has its own seed, so position, selection, angle, scale and
            // tint vary independently.
            float x = (float(i) + PixelNoise(i, j, 411)) * cell, y = (float(j) + PixelNoise(i, j, 412)) * cell;
            float altitude = terrain.HeightAt(x, y);
            if (PixelNoise(i, j, 413) > 0.2f || SlopeDegrees(terrain, x, y) > 6 || altitude < 150 || altitude > 700)
                continue;
            bool crowded = std::any_of(craters.begin(), craters.end(), [&](const Stamp& other) {
                // Turns the stored texture position back into world units; t grows southwards,
                // hence 1 - t.
                float ox = other.s * terrain.Size(), oy = (1 - other.t) * terrain.Size();
                return std::hypot(ox - x, oy - y) < apart;
            });
            if (crowded) continue;
            craters.push_back({x / terrain.Size(), 1 - y / terrain.Size(), 360 * PixelNoise(i, j, 414),
                               2.2f + 1.2f * PixelNoise(i, j, 415), 0.9f + 0.15f * PixelNoise(i, j, 416),
                               "demo_crater"});
        }
    stamps.insert(stamps.end(), craters.begin(), craters.end());
}

// Boulders and scree where the terrain is steep, the more the steeper.
void PlaceRocks(const twHeightfield& terrain, std::vector<Stamp>& stamps) {
    constexpr int grid = 128;
    // On the 8192-unit demo map a cell is 64 units wide, and each holds at most one rock.
    const float cell = terrain.Size() / grid;
    for (int j = 0; j < grid; ++j)
        for (int i = 0; i < grid; ++i) {
            float x = (float(i) + PixelNoise(i, j, 401)) * cell, y = (float(j) + PixelNoise(i, j, 402)) * cell;
            float steep = SmoothStep(24, 36, SlopeDegrees(terrain, x, y));
            // The chance rises from 0 at 24 degrees to 0.6 at 36; at 30 degrees it is 0.3. With
            // >=, a noise value of exactly 0 is still skipped on gentle ground.
            if (PixelNoise(i, j, 403) >= 0.6f * steep) continue;
            bool boulder = PixelNoise(i, j, 404) < 0.65f;
            float size = PixelNoise(i, j, 406);
            // Boulders get a scale of 0.5 to 1.3, scree 0.8 to 1.6.
            stamps.push_back({x / terrain.Size(), 1 - y / terrain.Size(), 360 * PixelNoise(i, j, 405),
                              boulder ? 0.5f + 0.8f * size : 0.8f + 0.8f * size, 0.85f + 0.25f * PixelNoise(i, j, 407),
                              boulder ? "demo_boulder" : "demo_scree"});
        }
}

}  // namespace

bool WriteDemoStamps(const std::string& folder, const twHeightfield& terrain, std::string& error) {
    // Images come first; if one fails, the Imprint file isn't written, though images already
    // finished stay on disk.
    for (const StampRecipe& recipe : recipes)
        if (!WriteStampImages(folder, recipe, error)) return false;
    std::vector<Stamp> stamps;
    PlaceCraters(terrain, stamps);
    PlaceRocks(terrain, stamps);
    return WriteGeneratedFile(folder, "maps/demo.imprint", ImprintText(stamps), error);
}
