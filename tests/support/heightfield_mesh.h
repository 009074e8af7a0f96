#pragma once
// A generated terrain surface for tests and benchmarks: a square grid of quads
// over rolling hills, two triangles per quad, in the 64-byte vertex layout of
// terrain models (position as three floats at offset 0). The diagonals
// alternate, and the inner vertices of the lower-left quarter are jittered so
// that part of the surface has irregular triangles.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

struct twTerrainVertex {
    float position[3];
    float rest[13];  // texture coordinates and vectors; the lookups ignore them
};
static_assert(sizeof(twTerrainVertex) == 64, "terrain vertices are 64 bytes");

struct twHeightfieldMesh {
    std::vector<twTerrainVertex> vertices;
    std::vector<uint32_t> indexes;
    float low = 0, high = 0;  // the XY square the grid covers

    const float* Positions() const { return vertices[0].position; }
    int Stride() const { return int(sizeof(twTerrainVertex)); }
    int NumVertices() const { return int(vertices.size()); }
    int NumIndexes() const { return int(indexes.size()); }
    int NumTriangles() const { return NumIndexes() / 3; }
};

inline float twHillHeight(float x, float y) {
    return 300 * std::sin(x * 0.0011f) * std::cos(y * 0.0017f) + 80 * std::sin((x + y) * 0.006f);
}

// quadsPerSide × quadsPerSide quads of side spacing, centred on the origin.
// Jittered vertices move by up to jitter × spacing along x and y; up to 0.15
// no triangle folds over, so the surface stays a heightfield.
inline twHeightfieldMesh twMakeHeightfield(int quadsPerSide, float spacing = 40, float jitter = 0.15f,
                                           uint32_t seed = 7) {
    twHeightfieldMesh mesh;
    int side = quadsPerSide + 1;
    mesh.low = -0.5f * quadsPerSide * spacing;
    mesh.high = mesh.low + quadsPerSide * spacing;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> offset(-jitter * spacing, jitter * spacing);
    for (int j = 0; j < side; j++)
        for (int i = 0; i < side; i++) {
            twTerrainVertex vertex{};
            float x = mesh.low + i * spacing, y = mesh.low + j * spacing;
            bool inner = i > 0 && j > 0 && i < side - 1 && j < side - 1;
            if (inner && i < side / 2 && j < side / 2) {
                x += offset(random);
                y += offset(random);
            }
            vertex.position[0] = x;
            vertex.position[1] = y;
            vertex.position[2] = twHillHeight(x, y);
            mesh.vertices.push_back(vertex);
        }
    for (int j = 0; j < quadsPerSide; j++)
        for (int i = 0; i < quadsPerSide; i++) {
            uint32_t a = uint32_t(j * side + i), b = a + 1, c = a + uint32_t(side) + 1, d = a + uint32_t(side);
            bool otherDiagonal = (i + j) % 2 == 1;
            uint32_t quad[6] = {a, b, c, a, c, d};
            uint32_t flipped[6] = {a, b, d, b, c, d};
            for (uint32_t index : otherDiagonal ? flipped : quad) mesh.indexes.push_back(index);
        }
    return mesh;
}
