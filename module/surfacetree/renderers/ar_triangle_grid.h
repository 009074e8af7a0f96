#pragma once
// arTriangleGrid: a terrain model's triangles sorted into a grid over texture
// space, so that a draw over one area of the Broadmap walks the triangles near
// the area instead of all of the model's; with the model's bounds, which the
// projections need, computed in the same walk. Built once per model (the
// surface tree system holds it until shutdown) and read for every area.
#include <cstdint>
#include <vector>

#include "lib/ve_vector.h"

class veSurface;

namespace arSurfaceTree {

class arTriangleGrid {
public:
    static constexpr int cellsPerAxis = 128;

    explicit arTriangleGrid(const veSurface& model);

    // Whether the grid was built from this model as it is now (the same
    // surface, its lists unchanged in place and size).
    bool Describes(const veSurface& model) const;

    // The index of the first corner of every triangle whose texture-space box
    // (smallest to largest s and t of its corners) touches the area (s0, t0,
    // s1, t1, bounds included), in the model's order. A triangle whose texture
    // coordinates are not finite is listed for every area.
    void TrianglesTouching(const float area[4], std::vector<int>& firsts) const;

    // The box around the model's vertex positions.
    const veVec3& GetMins() const { return mins; }
    const veVec3& GetMaxs() const { return maxs; }

private:
    // The cell of a texture coordinate on an axis (0 for s, 1 for t), kept
    // inside the grid; never decreases as the coordinate grows.
    int CellOf(float value, int axis) const;
    // Whether the triangle starting at index `first` has a box that touches the area.
    bool Touches(int first, const float area[4]) const;

    const veSurface* model;
    const void* vertexData;
    const void* indexData;
    int numVertices;
    int numIndexes;

    veVec3 mins, maxs;
    float gridMins[2] = {0, 0};
    float inverseCellSize[2] = {0, 0};
    std::vector<uint32_t> cellStarts;  // cellsPerAxis² + 1 offsets into cellTriangles
    std::vector<int> cellTriangles;    // first indexes, each cell's in model order
    std::vector<int> everywhere;       // triangles with texture coordinates that are not finite
};

}  // namespace arSurfaceTree
