#include "demo_heightfield.h"

#include <algorithm>
#include <cmath>

#include "tiling_noise.h"

namespace {

constexpr int demoQuads = 256;
constexpr float demoSize = 8192;

twVector3 Normalised(twVector3 v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

// Distance from (u, v) to the segment a-b, all in map units (0 to 1).
float SegmentDistance(float u, float v, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float along = std::clamp(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(u - ax - along * dx, v - ay - along * dy);
}

// The river's course: its northing for an easting, both in map units.
float RiverCourse(float u) {
    return 0.27f + 0.07f * std::sin(2 * float(M_PI) * (1.1f * u + 0.15f)) +
           0.025f * std::sin(2 * float(M_PI) * (3.3f * u + 0.6f));
}

// Height in world units at (u, v), both 0 to 1 over the map.
float DemoHeight(float u, float v) {
    // Lines drawn on the map (ridges, the river, the lake shore) follow warped
    // coordinates, so that none of them runs straight or round.
    float wu = u + 0.035f * FractalNoise(u, v, 3, 3, 3), wv = v + 0.035f * FractalNoise(u, v, 3, 3, 5);

    // Rolling hills everywhere.
    float hills = 0.5f + 0.5f * FractalNoise(u, v, 3, 6, 11);
    float height = 140 + 480 * hills;

    // Mountains rise towards the north-east, their crests sharp.
    float range = SmoothStep(0.55f, 0.95f, 0.62f * v + 0.48f * u + 0.12f * FractalNoise(u, v, 2, 3, 23));
    height += range * (150 + 950 * RidgedNoise(u, v, 4, 5, 37));

    // A few long ridges: rounded crests, steep flanks.
    const float ridges[][5] = {
        // from (u, v), to (u, v), crest height
        {0.48f, 0.86f, 0.93f, 0.62f, 480},
        {0.16f, 0.62f, 0.44f, 0.74f, 380},
        {0.70f, 0.97f, 0.90f, 0.86f, 300},
    };
    for (const auto& ridge : ridges) {
        float distance = SegmentDistance(wu, wv, ridge[0], ridge[1], ridge[2], ridge[3]);
        float flank = SmoothStep(0.07f, 0.0f, distance);
        height += ridge[4] * flank * (0.75f + 0.25f * FractalNoise(u, v, 8, 2, 41));
    }

    // A lake basin in the south-west.
    float lake = SmoothStep(0.22f, 0.05f, std::hypot(wu - 0.12f, (wv - 0.14f) * 1.3f));
    height += (12 - height) * lake;

    // The river valley: a flat floor sloping gently east, between walls that
    // close into a gorge in places and open into gentle slopes in others.
    float fromRiver = std::fabs(wv - RiverCourse(wu));
    float floorWidth = 0.016f + 0.01f * FractalNoise(u, v, 4, 2, 51);
    float wallWidth = 0.04f + 0.12f * SmoothStep(-0.3f, 0.3f, FractalNoise(wu, 0.5f, 3, 2, 53));
    float floorHeight = 18 + 40 * u;
    float walls = std::max(SmoothStep(floorWidth, floorWidth + wallWidth, fromRiver), lake);
    height = floorHeight + (height - floorHeight) * walls;
    return std::max(height, 0.0f);
}

}  // namespace

twHeightfield::twHeightfield(int quadsPerSide, float size)
    : quads(quadsPerSide), size(size), heights(size_t(quadsPerSide + 1) * size_t(quadsPerSide + 1), 0.0f) {}

twVector3 twHeightfield::Normal(int i, int j) const {
    int west = std::max(i - 1, 0), east = std::min(i + 1, quads);
    int south = std::max(j - 1, 0), north = std::min(j + 1, quads);
    float slopeX = (Height(east, j) - Height(west, j)) / (float(east - west) * Spacing());
    float slopeY = (Height(i, north) - Height(i, south)) / (float(north - south) * Spacing());
    return Normalised({-slopeX, -slopeY, 1});
}

twHeightfield::Corner twHeightfield::Locate(float x, float y) const {
    float gridX = std::clamp(x / Spacing(), 0.0f, float(quads)), gridY = std::clamp(y / Spacing(), 0.0f, float(quads));
    int i = std::min(int(gridX), quads - 1), j = std::min(int(gridY), quads - 1);
    return {i, j, gridX - float(i), gridY - float(j)};
}

float twHeightfield::HeightAt(float x, float y) const {
    Corner c = Locate(x, y);
    float south = Height(c.i, c.j) + (Height(c.i + 1, c.j) - Height(c.i, c.j)) * c.fx;
    float north = Height(c.i, c.j + 1) + (Height(c.i + 1, c.j + 1) - Height(c.i, c.j + 1)) * c.fx;
    return south + (north - south) * c.fy;
}

twVector3 twHeightfield::NormalAt(float x, float y) const {
    Corner c = Locate(x, y);
    twVector3 sum{0, 0, 0};
    for (int corner = 0; corner < 4; ++corner) {
        int di = corner & 1, dj = corner >> 1;
        float weight = (di ? c.fx : 1 - c.fx) * (dj ? c.fy : 1 - c.fy);
        twVector3 n = Normal(c.i + di, c.j + dj);
        sum = {sum.x + n.x * weight, sum.y + n.y * weight, sum.z + n.z * weight};
    }
    return Normalised(sum);
}

float twHeightfield::Lowest() const { return *std::min_element(heights.begin(), heights.end()); }

float twHeightfield::Highest() const { return *std::max_element(heights.begin(), heights.end()); }

twHeightfield MakeDemoHeightfield() {
    twHeightfield terrain(demoQuads, demoSize);
    for (int j = 0; j <= demoQuads; ++j)
        for (int i = 0; i <= demoQuads; ++i)
            terrain.SetHeight(i, j, DemoHeight(float(i) / demoQuads, float(j) / demoQuads));
    return terrain;
}
