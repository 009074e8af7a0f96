#pragma once
// twHeightfield: the demo map's terrain, heights on a square grid of quads.
// Vertex (i, j) lies at x = i × spacing, y = j × spacing; x runs east, y north.
#include <cstddef>
#include <vector>

struct twVector3 {
    float x, y, z;
};

class twHeightfield {
public:
    twHeightfield(int quadsPerSide, float size);

    int QuadsPerSide() const { return quads; }
    int VerticesPerSide() const { return quads + 1; }
    float Size() const { return size; }
    float Spacing() const { return size / float(quads); }

    float Height(int i, int j) const { return heights[Index(i, j)]; }
    void SetHeight(int i, int j, float height) { heights[Index(i, j)] = height; }
    // Unit normal at a vertex, from the heights of its neighbours.
    twVector3 Normal(int i, int j) const;

    // Height and unit normal anywhere over the terrain (x, y clamped to it),
    // interpolated between the four vertices around the point.
    float HeightAt(float x, float y) const;
    twVector3 NormalAt(float x, float y) const;

    float Lowest() const;
    float Highest() const;

private:
    size_t Index(int i, int j) const { return size_t(j) * size_t(quads + 1) + size_t(i); }
    struct Corner {
        int i, j;
        float fx, fy;
    };
    Corner Locate(float x, float y) const;

    int quads;
    float size;
    std::vector<float> heights;
};

// The demo terrain: 256 × 256 quads over 8192 × 8192 units; rolling hills, a
// mountain range with sharp ridges in the north-east, a flat-floored river
// valley across the south and a lake basin in the south-west. Always the same.
twHeightfield MakeDemoHeightfield();
