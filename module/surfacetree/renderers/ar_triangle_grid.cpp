/*
 * Sorts a model's triangles into a square grid by their texture-space boxes and answers which
 * boxes touch an area. The constructor measures the boxes, fits the grid around the finite ones
 * and packs the per-cell lists into one array. A query gathers candidates from the cells under the
 * area, then sorts them, removes duplicates and tests each against the model. That test reads the
 * model through the stored pointer, so the model must outlive the grid and stay unchanged.
 */
#include "surfacetree/renderers/ar_triangle_grid.h"

#include <algorithm>
#include <cmath>

#include "lib/ve_surface.h"
#include "surfacetree/renderers/ar_parallel_projection.h"

namespace arSurfaceTree {

namespace {

// The texture-space box of a triangle: low s, low t, high s, high t.
struct arTexBox {
    float low[2];
    float high[2];
};

arTexBox BoxOf(const veSurface& model, int first) {
    const veList<veTerrainVertex>& vertices = model.Vertices();
    const veList<uint32_t>& indexes = model.Indexes();
    const float* a = vertices[int(indexes[first])].st;
    const float* b = vertices[int(indexes[first + 1])].st;
    const float* c = vertices[int(indexes[first + 2])].st;
    arTexBox box;
    for (int axis = 0; axis < 2; ++axis) {
        box.low[axis] = std::min({a[axis], b[axis], c[axis]});
        box.high[axis] = std::max({a[axis], b[axis], c[axis]});
    }
    return box;
}

bool Finite(const arTexBox& box) {
    return std::isfinite(box.low[0]) && std::isfinite(box.low[1]) && std::isfinite(box.high[0]) &&
           std::isfinite(box.high[1]);
}

}  // namespace

arTriangleGrid::arTriangleGrid(const veSurface& model)
    : model(&model),
      vertexData(model.Vertices().Ptr()),
      indexData(model.Indexes().Ptr()),
      numVertices(model.NumVertices()),
      numIndexes(model.NumIndexes()) {
    arParallelProjection::Bounds(model, mins, maxs);

    float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
    std::vector<arTexBox> boxes;
    boxes.reserve(size_t(model.NumTriangles()));
    for (int first = 0; first + 2 < numIndexes; first += 3) {
        boxes.push_back(BoxOf(model, first));
        if (!Finite(boxes.back())) continue;
        for (int axis = 0; axis < 2; ++axis) {
            low[axis] = std::min(low[axis], boxes.back().low[axis]);
            high[axis] = std::max(high[axis], boxes.back().high[axis]);
        }
    }
    for (int axis = 0; axis < 2; ++axis) {
        gridMins[axis] = low[axis];
        // An axis without extent gets a factor of 0, which puts its triangles in cell 0 and avoids
        // a division by zero.
        inverseCellSize[axis] = high[axis] > low[axis] ? cellsPerAxis / (high[axis] - low[axis]) : 0.0f;
    }

    // Two walks: count each cell's triangles, then place them.
    cellStarts.assign(size_t(cellsPerAxis) * cellsPerAxis + 1, 0);
    auto eachCell = [this](const arTexBox& box, auto visit) {
        for (int t = CellOf(box.low[1], 1); t <= CellOf(box.high[1], 1); ++t)
            for (int s = CellOf(box.low[0], 0); s <= CellOf(box.high[0], 0); ++s) visit(size_t(t * cellsPerAxis + s));
    };
    for (const arTexBox& box : boxes)
        if (Finite(box)) eachCell(box, [this](size_t cell) { ++cellStarts[cell + 1]; });
    // Turns the counts, stored one place up, into offsets: counts of 2, 0 and 3 become 0, 2, 2, 5,
    // so a cell's list ends where the next one starts.
    for (size_t cell = 1; cell < cellStarts.size(); ++cell) cellStarts[cell] += cellStarts[cell - 1];
    cellTriangles.resize(cellStarts.back());
    // A write position per cell, so that cellStarts stays intact while the lists fill.
    std::vector<uint32_t> filled(cellStarts.begin(), cellStarts.end() - 1);
    for (size_t triangle = 0; triangle < boxes.size(); ++triangle) {
        int first = int(triangle) * 3;
        if (!Finite(boxes[triangle])) {
            everywhere.push_back(first);
            continue;
        }
        eachCell(boxes[triangle], [&](size_t cell) { cellTriangles[filled[cell]++] = first; });
    }
}

bool arTriangleGrid::Describes(const veSurface& surface) const {
    // Compares addresses and counts, not contents: vertices edited in place go unnoticed.
    return model == &surface && vertexData == surface.Vertices().Ptr() && indexData == surface.Indexes().Ptr() &&
           numVertices == surface.NumVertices() && numIndexes == surface.NumIndexes();
}

int arTriangleGrid::CellOf(float value, int axis) const {
    // With coordinates from 0 to 1 the factor is 128: 0.5 falls in cell 64, while 1.0 gives 128
    // and is clamped to 127. Clamping before the conversion keeps far-off values within what an
    // int can hold.
    float cell = std::floor((value - gridMins[axis]) * inverseCellSize[axis]);
    return int(std::clamp(cell, 0.0f, float(cellsPerAxis - 1)));
}

bool arTriangleGrid::Touches(int first, const float area[4]) const {
    arTexBox box = BoxOf(*model, first);
    return !(box.high[0] < area[0] || box.low[0] > area[2] || box.high[1] < area[1] || box.low[1] > area[3]);
}

void arTriangleGrid::TrianglesTouching(const float area[4], std::vector<int>& firsts) const {
    firsts.assign(everywhere.begin(), everywhere.end());
    // A triangle touching the area shares a point with it, whose cell lies in
    // both the triangle's cells and the area's: CellOf never decreases.
    for (int t = CellOf(area[1], 1); t <= CellOf(area[3], 1); ++t)
        for (int s = CellOf(area[0], 0); s <= CellOf(area[2], 0); ++s) {
            size_t cell = size_t(t * cellsPerAxis + s);
            firsts.insert(firsts.end(), cellTriangles.begin() + cellStarts[cell],
                          cellTriangles.begin() + cellStarts[cell + 1]);
        }
    // A triangle spanning several cells was gathered several times, and unique removes only
    // neighbouring duplicates, so the sort must come first.
    std::sort(firsts.begin(), firsts.end());
    firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());
    // Sharing a cell is not yet touching, so the box test decides.
    firsts.erase(std::remove_if(firsts.begin(), firsts.end(), [&](int first) { return !Touches(first, area); }),
                 firsts.end());
}

}  // namespace arSurfaceTree
