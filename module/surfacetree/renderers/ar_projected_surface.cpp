/*
 * Collects cut terrain triangles into an indexed list with shared vertices, gives each vertex
 * image coordinates and can lay the result flat. Reset lays the grid that Weld searches, so it
 * comes before AddTriangle. ProjectFromPolygon measures terrain positions and Flatten overwrites
 * them, so projecting from a polygon has to come first; ProjectFromMesh reads only mesh
 * coordinates and works on either side. Overlaps sees the box of the last ComputeBounds, which
 * therefore has to follow Flatten.
 */
#include "surfacetree/renderers/ar_projected_surface.h"

#include <algorithm>
#include <cmath>

#include "lib/ve_winding.h"

namespace arSurfaceTree {

namespace {

constexpr float weldBoundsMargin = 0.064f;
constexpr float weldPositionEpsilon = 0.01f;
constexpr float weldTexCoordEpsilon = 0.00001f;
constexpr float shortestSide = 1.1920929e-07f;

// Reversed on purpose: the first vertex replaces both ends, and an empty surface fails every
// comparison in Overlaps.
const veVec3 emptyMins(1e30f, 1e30f, 1e30f), emptyMaxs(-1e30f, -1e30f, -1e30f);

// The direction of a side and its reciprocal length (0 for a side too short to have one).
float UnitSide(veVec3& side) {
    // Normalize scales the side in place and returns its former length. The 0 for a tiny side
    // makes its term vanish in ProjectFromPolygon instead of dividing by almost nothing.
    float length = side.Normalize();
    return length < shortestSide ? 0.0f : 1.0f / length;
}

}  // namespace

void arProjectedSurface::Reset(const veVec3& terrainMins, const veVec3& terrainMaxs) {
    vertices.Clear();
    indexes.Clear();
    weldIndex.Clear();
    for (int axis = 0; axis < 3; ++axis) {
        float low = terrainMins[axis] - weldBoundsMargin, high = terrainMaxs[axis] + weldBoundsMargin;
        gridMins[axis] = low;
        // The margin gives even a flat axis a width: terrain at z = 0 throughout gets 0.128 / 32 =
        // 0.004 per cell. A reversed box gets 0, which puts all corners in cell 0.
        inverseCellSize[axis] = high > low ? weldCellsPerAxis / (high - low) : 0.0f;
    }
    mins = emptyMins;
    maxs = emptyMaxs;
    flatMins = veVec2(1e30f, 1e30f);
    flatMaxs = veVec2(-1e30f, -1e30f);
}

void arProjectedSurface::AddTriangle(const veVec5& a, const veVec5& b, const veVec5& c) {
    for (const veVec5* corner : {&a, &b, &c}) indexes.Append(Weld(*corner));
}

void arProjectedSurface::WidenFlattening(const veVec3& position) {
    flatMins = veVec2(std::min(flatMins.x, position.x), std::min(flatMins.y, position.y));
    flatMaxs = veVec2(std::max(flatMaxs.x, position.x), std::max(flatMaxs.y, position.y));
}

int arProjectedSurface::CellOf(float value, int axis) const {
    float cell = std::floor((value - gridMins[axis]) * inverseCellSize[axis]);
    // Clamped while still a float, as converting an out-of-range float to int is undefined.
    // Corners outside the box share the border cells.
    return int(std::clamp(cell, 0.0f, float(weldCellsPerAxis - 1)));
}

// Mesh coordinates count too, so corners at one position on either side of a texture seam stay
// separate vertices.
bool arProjectedSurface::SameCorner(const arProjectedVertex& vertex, const veVec5& corner) {
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(vertex.position[axis] - corner[axis]) > weldPositionEpsilon) return false;
    return std::fabs(vertex.meshST.x - corner.s) <= weldTexCoordEpsilon &&
           std::fabs(vertex.meshST.y - corner.t) <= weldTexCoordEpsilon;
}

uint32_t arProjectedSurface::Weld(const veVec5& corner) {
    // An equal corner may lie in a neighbouring cell when this one is near a cell's side.
    int low[3], high[3];
    // Cells can be smaller than the tolerance: with 0.004 cells around z = 0, the range -0.01 to
    // 0.01 covers cells 13 to 18.
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = CellOf(corner[axis] - weldPositionEpsilon, axis);
        high[axis] = CellOf(corner[axis] + weldPositionEpsilon, axis);
    }
    for (int x = low[0]; x <= high[0]; ++x)
        for (int y = low[1]; y <= high[1]; ++y)
            for (int z = low[2]; z <= high[2]; ++z)
                for (int i = weldIndex.First(CellKey(x, y, z)); i >= 0; i = weldIndex.Next(i))
                    if (SameCorner(vertices[i], corner)) return uint32_t(i);
    arProjectedVertex vertex;
    vertex.meshST = veVec2(corner.s, corner.t);
    vertex.position = corner.ToVec3();
    // The projections write only x and y, so 0 and 1 stay in the last two components.
    vertex.projected = veVec4(0, 0, 0, 1);
    int index = vertices.Append(vertex);
    // Filed under its own cell alone, which is why the search spans a range. Flatten does not
    // refile vertices, so triangles are added before it.
    weldIndex.Add(CellKey(CellOf(corner.x, 0), CellOf(corner.y, 1), CellOf(corner.z, 2)), index);
    return uint32_t(index);
}

void arProjectedSurface::ProjectFromMesh() {
    veVec2 low(1e30f, 1e30f), high(-1e30f, -1e30f);
    for (const arProjectedVertex& vertex : vertices)
        for (int axis = 0; axis < 2; ++axis) {
            low[axis] = std::min(low[axis], vertex.meshST[axis]);
            high[axis] = std::max(high[axis], vertex.meshST[axis]);
        }
    for (arProjectedVertex& vertex : vertices)
        for (int axis = 0; axis < 2; ++axis) {
            // With s from 0.25 to 0.75, a vertex at 0.625 gets 0.375 / 0.5 = 0.75.
            float range = high[axis] - low[axis];
            vertex.projected[axis] = range > 0 ? (vertex.meshST[axis] - low[axis]) / range : 0.0f;
        }
}

void arProjectedSurface::ProjectFromPolygon(const veWinding& polygon) {
    if (polygon.NumPoints() < 3) return;
    veVec3 p0 = polygon[0].ToVec3();
    veVec3 u = polygon[1].ToVec3() - p0, v = polygon[2].ToVec3() - polygon[1].ToVec3();
    float a = UnitSide(u), b = UnitSide(v);
    for (arProjectedVertex& vertex : vertices) {
        veVec3 offset = vertex.position - p0;
        // For points (0,0,0), (4,0,0), (4,2,0) and s0 = t0 = 0, a vertex at (1,1,0) gets s = 0.25
        // * 1 and t = 1 - 0.5 * 1 = 0.5.
        vertex.projected.x = a * (u * offset) + polygon[0].s;
        vertex.projected.y = 1 - (b * (v * offset) + polygon[0].t);
    }
}

void arProjectedSurface::Flatten() {
    for (arProjectedVertex& vertex : vertices)
        vertex.position = veVec3(flatMins.x + (flatMaxs.x - flatMins.x) * vertex.meshST.x,
                                 flatMins.y + (flatMaxs.y - flatMins.y) * vertex.meshST.y, 0);
}

void arProjectedSurface::ComputeBounds() {
    mins = emptyMins;
    maxs = emptyMaxs;
    for (const arProjectedVertex& vertex : vertices)
        for (int axis = 0; axis < 3; ++axis) {
            mins[axis] = std::min(mins[axis], vertex.position[axis]);
            maxs[axis] = std::max(maxs[axis], vertex.position[axis]);
        }
}

void arProjectedSurface::FlattenedRectangle(const float area[4], float rectangle[4]) const {
    // Takes the two (s, t) pairs in turn, with the mapping of Flatten, so the result compares
    // directly with flattened positions.
    for (int corner = 0; corner < 4; corner += 2) {
        rectangle[corner] = flatMins.x + (flatMaxs.x - flatMins.x) * area[corner];
        rectangle[corner + 1] = flatMins.y + (flatMaxs.y - flatMins.y) * area[corner + 1];
    }
}

bool arProjectedSurface::Overlaps(const float rectangle[4]) const {
    // Written as a negated test so that NaN is rejected as well. Below it, touching edges count as
    // overlap.
    if (!(rectangle[2] > rectangle[0] && rectangle[3] > rectangle[1])) return false;
    return rectangle[0] <= maxs.x && rectangle[2] >= mins.x && rectangle[1] <= maxs.y && rectangle[3] >= mins.y;
}

}  // namespace arSurfaceTree
