#pragma once
// veTriangleHash: a spatial index over the triangles of a terrain surface.
//
// The terrain is treated as a heightfield seen from above (looking along -z).
// The index is a uniform grid over the XY bounds of the surface: `cellsPerSide`
// cells along x and as many along y (128 for the terrain), each holding the
// triangles whose XY bounding box touches it. A lookup tests only the
// triangles of the cells it crosses. Large triangles are listed in many cells:
// when the (triangle, cell) pairs would pass MaxCellEntries the grid is made
// coarser, halving its cells per side until they fit (one cell lists each
// triangle once), so the index stays bounded at the cost of slower lookups.
//
// Triangle rules, shared by both lookups:
// - Containment is closed and watertight: a point exactly on an edge or a
//   vertex belongs to every triangle whose edge test gives zero or better
//   there, so a point on a shared edge belongs to both triangles or, when
//   rounding puts it to one side, to exactly one; never to neither. The two
//   triangles sharing an edge compute its test as exact negatives of each
//   other, which is what rules out gaps. Segments follow the same rule in a
//   frame sheared along their direction.
// - Triangles with an index outside the vertex list, a non-finite corner or
//   zero area are never returned. Triangles with zero area seen from above
//   (vertical walls) are never returned by `TrianglesUnder`, but a slanted
//   trace can hit them.
// - Both faces count: the winding of a triangle does not matter.
// - The index keeps its own copy of the corner positions; the surface may
//   change or go away after the build.
#include <cstdint>
#include <vector>
#include "ve_list.h"
#include "ve_vector.h"

// One triangle found by a lookup.
struct veTriangleHit {
    // Triangle number: its corners are indexes[3 * triangle + 0, 1, 2].
    int triangle = -1;
    // Barycentric weights of those three corners, in index-list order, each in
    // 0 to 1 and summing to 1; interpolate any vertex field with them.
    veVec3 weights;
    // Traces only: where the hit lies along the segment, 0 at its start, 1 at its end.
    float fraction = 0;
};

class veTriangleHash {
public:
    static constexpr int DefaultCellsPerSide = 128;
    static constexpr int MaxCellsPerSide = 4096;
    // The most (triangle, cell) pairs the grid lists, 4 bytes each.
    static constexpr int64_t MaxCellEntries = int64_t(1) << 26;

    // An empty index: every lookup finds nothing.
    veTriangleHash() = default;
    // Builds the index. positions points at the first vertex's x, y, z floats;
    // the next vertex's position lies strideBytes further on (64 for terrain
    // vertices; less than 12 uses no vertex). Every three entries of indexes
    // make one triangle; a trailing incomplete triangle is ignored.
    // cellsPerSide is clamped to 1 to MaxCellsPerSide, then halved while the
    // grid would hold more than MaxCellEntries pairs.
    veTriangleHash(const float* positions, int strideBytes, int vertexCount, const uint32_t* indexes, int indexCount,
                   int cellsPerSide = DefaultCellsPerSide);

    int NumTriangles() const { return int(corners.size()); }
    int CellsPerSide() const { return cellsPerSide; }

    // Every triangle whose projection onto the XY plane contains (x, y), in
    // increasing triangle order, with weights that reproduce (x, y). hits is
    // emptied first. Returns the number found.
    int TrianglesUnder(float x, float y, veList<veTriangleHit>& hits) const;

    // The hit nearest to start along the segment from start to end (both ends
    // included), with its fraction. Equal fractions (as reported) go to the
    // lower triangle number. A segment of zero length or with a non-finite
    // end hits nothing. A vertical segment sees exactly the triangles, with
    // the same weights, that TrianglesUnder finds at its x, y; it hits the
    // nearest of those within its z range.
    bool Trace(const veVec3& start, const veVec3& end, veTriangleHit& hit) const;

    // The rules above applied to one triangle, without the grid: a scan of
    // every triangle with these gives the same answers as the lookups.
    bool PointInTriangle(int triangle, float x, float y, veTriangleHit& hit) const;
    bool SegmentHitsTriangle(int triangle, const veVec3& start, const veVec3& end, veTriangleHit& hit) const;

    // The surface position at a hit, interpolated from the triangle's corners.
    veVec3 HitPosition(const veTriangleHit& hit) const;

private:
    struct Triangle {
        veVec3 corner[3];
    };
    enum TriangleUse : uint8_t { Unused = 0, Hittable = 1, CoversArea = 2 };
    struct Segment;
    struct CellRange {
        int x0, y0, x1, y1;
    };

    void CopyTriangles(const float* positions, int strideBytes, int vertexCount, const uint32_t* indexes,
                       int triangleCount);
    void SetUpGrid();
    void SetCellsPerSide(int cells);
    int64_t CountCellEntries() const;
    void FillCells();
    CellRange CellsOf(int triangle) const;
    int CellX(double x) const;
    int CellY(double y) const;
    bool InsideGrid(double x, double y) const;
    bool TestSegment(int triangle, const Segment& segment, veTriangleHit& hit) const;
    void TraceCell(int cell, const Segment& segment, veTriangleHit& best) const;

    std::vector<Triangle> corners;
    std::vector<uint8_t> use;
    int cellsPerSide = 0;
    // Slack around the bounds and every triangle's box (see the .cpp).
    double margin = 0;
    double gridMin[3] = {0, 0, 0};
    double gridMax[3] = {0, 0, 0};
    double cellsPerUnit[2] = {0, 0};
    // cellStart[c] to cellStart[c + 1] is cell c's run in cellTriangles.
    std::vector<int> cellStart;
    std::vector<int> cellTriangles;
};
