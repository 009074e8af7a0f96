#pragma once
// arProjectedSurface: the part of the terrain a winding projector paints, as
// a list of triangles — the terrain's triangles cut to the projection volume,
// their corners welded, with the texture coordinates of the projector's image
// and, once flattened, laid out in the plane of the Broadmap.
//
// Corners weld when their positions lie within 0.01 units and their mesh
// texture coordinates within 0.00001 of each other; they are found through a
// grid of 32 cells per axis over the terrain's box (widened by 0.064 on every
// side), so that only neighbours are compared.
#include <cstdint>

#include "lib/ve_hash_index.h"
#include "lib/ve_list.h"
#include "lib/ve_vector.h"

class veWinding;

namespace arSurfaceTree {

struct arProjectedVertex {
    veVec2 meshST;     // the terrain's texture coordinates: the Broadmap's s and t
    veVec3 position;   // on the terrain, or in the Broadmap's plane once flattened
    veVec4 projected;  // the texture coordinates of the projector's image: s, t, 0, 1
};

class arProjectedSurface {
public:
    static constexpr int weldCellsPerAxis = 32;

    // Empties the surface, resets its bounds and lays the welding grid over
    // the terrain's box.
    void Reset(const veVec3& terrainMins, const veVec3& terrainMaxs);
    // Adds a triangle of corners (x, y, z, mesh s, mesh t); a corner equal to
    // one already present reuses it.
    void AddTriangle(const veVec5& a, const veVec5& b, const veVec5& c);
    // Widens the flattening bounds by a terrain position's x and y.
    void WidenFlattening(const veVec3& position);

    // The image's coordinates from the mesh's: s and t rescaled so that their
    // least and greatest values over the surface become 0 and 1.
    void ProjectFromMesh();
    // The image's coordinates from the polygon's first three points p0, p1,
    // p2, with (s0, t0) those of p0: u the direction of p1 - p0 and a its
    // reciprocal length, v the direction of p2 - p1 and b its reciprocal
    // length; s = a (u . (x - p0)) + s0 and t = 1 - (b (v . (x - p0)) + t0).
    // A side shorter than 1.1920929e-07 counts as length 0 (a or b is 0).
    // Nothing for fewer than three points.
    void ProjectFromPolygon(const veWinding& polygon);
    // Moves every vertex into the Broadmap's plane over the flattening bounds:
    // (minX + (maxX - minX) s, minY + (maxY - minY) t, 0) of its mesh s, t.
    void Flatten();
    // The box around the positions; (1e30 ...) and (-1e30 ...) when empty.
    void ComputeBounds();

    // A rectangle of the Broadmap's texture space (s0, t0, s1, t1) in the
    // flattened plane: (x0, y0, x1, y1).
    void FlattenedRectangle(const float area[4], float rectangle[4]) const;
    // Whether the surface's box reaches into a flattened rectangle of some size.
    bool Overlaps(const float rectangle[4]) const;

    const veList<arProjectedVertex>& Vertices() const { return vertices; }
    const veList<uint32_t>& Indexes() const { return indexes; }
    int NumTriangles() const { return indexes.Num() / 3; }
    const veVec3& GetMins() const { return mins; }
    const veVec3& GetMaxs() const { return maxs; }

private:
    // The index of the corner's vertex, appending it when it is new.
    uint32_t Weld(const veVec5& corner);
    static bool SameCorner(const arProjectedVertex& vertex, const veVec5& corner);
    // The grid cell of a coordinate on an axis, kept inside the grid.
    int CellOf(float value, int axis) const;
    static int CellKey(int x, int y, int z) { return (x * weldCellsPerAxis + y) * weldCellsPerAxis + z; }

    veList<arProjectedVertex> vertices{64};
    veList<uint32_t> indexes{192};
    veHashIndex weldIndex{weldCellsPerAxis * weldCellsPerAxis * weldCellsPerAxis, 1024, 1024};
    veVec3 gridMins, inverseCellSize;
    veVec3 mins, maxs;
    veVec2 flatMins, flatMaxs;
};

}  // namespace arSurfaceTree
