#include "ve_triangle_hash.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// The grid and every triangle's box are widened by this much, relative to the
// size of the coordinates. The triangle tests round; the slack keeps a point a
// test accepts inside the box of its triangle, so its cell lists the triangle.
constexpr double RelativeMargin = 1e-5;
// Slack, in cells, for rounding while walking a segment through the grid.
constexpr double CellSlack = 1e-6;
constexpr double Huge = std::numeric_limits<double>::max();

// Barycentric weights of a, b, c (2D, relative to the test point) when the
// origin lies in their closed triangle. Each edge value is a difference of two
// products that swap places when the edge is walked the other way, so the two
// triangles sharing an edge get exactly opposite values and one of them
// always takes a point on it.
bool WeightsAtOrigin(const double a[2], const double b[2], const double c[2], double weights[3]) {
    double u = c[0] * b[1] - c[1] * b[0];
    double v = a[0] * c[1] - a[1] * c[0];
    double w = b[0] * a[1] - b[1] * a[0];
    if ((u < 0 || v < 0 || w < 0) && (u > 0 || v > 0 || w > 0)) return false;
    double det = u + v + w;
    if (det == 0) return false;
    weights[0] = u / det;
    weights[1] = v / det;
    weights[2] = w / det;
    return true;
}

int ClampCell(double cell, int cellsPerSide) {
    return int(std::clamp(std::floor(cell), 0.0, double(cellsPerSide - 1)));
}

veVec3 ToVec3(const double weights[3]) { return {float(weights[0]), float(weights[1]), float(weights[2])}; }

}  // namespace

// A segment seen along its own direction: kz is its dominant axis, kx and ky
// the other two (ordered to keep the winding), and corners are sheared so the
// segment becomes the origin of a 2D test (the watertight ray test of Woop,
// Benthin and Wald). A vertical segment shears nothing, so it sees exactly
// what the point test sees.
struct veTriangleHash::Segment {
    double origin[3];
    double direction[3];
    int kx = 0, ky = 1, kz = 2;
    double shearX = 0, shearY = 0, shearZ = 0;
    bool valid = false;
    bool vertical = false;

    Segment(const veVec3& start, const veVec3& end) {
        for (int i = 0; i < 3; i++) {
            origin[i] = start[i];
            direction[i] = double(end[i]) - double(start[i]);
        }
        for (int i = 0; i < 3; i++)
            if (std::fabs(direction[i]) > std::fabs(direction[kz])) kz = i;
        if (direction[kz] == 0) return;
        if (!std::isfinite(origin[0] + origin[1] + origin[2]) ||
            !std::isfinite(direction[0] + direction[1] + direction[2]))
            return;
        kx = (kz + 1) % 3;
        ky = (kx + 1) % 3;
        if (direction[kz] < 0) std::swap(kx, ky);
        shearX = direction[kx] / direction[kz];
        shearY = direction[ky] / direction[kz];
        shearZ = 1.0 / direction[kz];
        valid = true;
        vertical = direction[0] == 0 && direction[1] == 0;
    }

    // The corner in the sheared frame: 2D position and distance along the segment.
    void Shear(const veVec3& corner, double planar[2], double& along) const {
        double relative[3] = {corner.x - origin[0], corner.y - origin[1], corner.z - origin[2]};
        planar[0] = relative[kx] - shearX * relative[kz];
        planar[1] = relative[ky] - shearY * relative[kz];
        along = shearZ * relative[kz];
    }
};

veTriangleHash::veTriangleHash(const float* positions, int strideBytes, int vertexCount, const uint32_t* indexes,
                               int indexCount, int cellsPerSide)
    : cellsPerSide(std::clamp(cellsPerSide, 1, MaxCellsPerSide)) {
    int triangleCount = indexes && indexCount > 0 ? indexCount / 3 : 0;
    if (!positions || strideBytes < int(3 * sizeof(float))) vertexCount = 0;
    CopyTriangles(positions, strideBytes, vertexCount, indexes, triangleCount);
    SetUpGrid();
    FillCells();
}

void veTriangleHash::CopyTriangles(const float* positions, int strideBytes, int vertexCount, const uint32_t* indexes,
                                   int triangleCount) {
    corners.assign(size_t(triangleCount), Triangle{});
    use.assign(size_t(triangleCount), Unused);
    const char* base = reinterpret_cast<const char*>(positions);
    for (int t = 0; t < triangleCount; t++) {
        Triangle& triangle = corners[size_t(t)];
        bool usable = true;
        for (int k = 0; k < 3; k++) {
            uint32_t index = indexes[3 * t + k];
            if (index >= uint32_t(std::max(vertexCount, 0))) {
                usable = false;
                break;
            }
            std::memcpy(&triangle.corner[k], base + size_t(index) * size_t(strideBytes), sizeof(veVec3));
            const veVec3& p = triangle.corner[k];
            usable = usable && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        }
        if (!usable) continue;
        const veVec3* c = triangle.corner;
        double e1[3] = {double(c[1].x) - c[0].x, double(c[1].y) - c[0].y, double(c[1].z) - c[0].z};
        double e2[3] = {double(c[2].x) - c[0].x, double(c[2].y) - c[0].y, double(c[2].z) - c[0].z};
        double normal[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        if (normal[0] == 0 && normal[1] == 0 && normal[2] == 0) continue;
        use[size_t(t)] = uint8_t(Hittable | (normal[2] != 0 ? CoversArea : 0));
    }
}

void veTriangleHash::SetUpGrid() {
    double lo[3] = {Huge, Huge, Huge}, hi[3] = {-Huge, -Huge, -Huge};
    for (size_t t = 0; t < corners.size(); t++) {
        if (!use[t]) continue;
        for (const veVec3& p : corners[t].corner)
            for (int i = 0; i < 3; i++) {
                lo[i] = std::min(lo[i], double(p[i]));
                hi[i] = std::max(hi[i], double(p[i]));
            }
    }
    if (lo[0] > hi[0]) return;  // nothing to index
    double largest = 0, extent = 0;
    for (int i = 0; i < 3; i++) {
        largest = std::max({largest, std::fabs(lo[i]), std::fabs(hi[i])});
        extent = std::max(extent, hi[i] - lo[i]);
    }
    // A usable triangle has area, so extent > 0 and the margin is too.
    margin = RelativeMargin * (largest + extent);
    for (int i = 0; i < 3; i++) {
        gridMin[i] = lo[i] - margin;
        gridMax[i] = hi[i] + margin;
    }
    SetCellsPerSide(cellsPerSide);
    while (cellsPerSide > 1 && CountCellEntries() > MaxCellEntries) SetCellsPerSide(cellsPerSide / 2);
}

void veTriangleHash::SetCellsPerSide(int cells) {
    cellsPerSide = cells;
    for (int i = 0; i < 2; i++) cellsPerUnit[i] = cellsPerSide / (gridMax[i] - gridMin[i]);
}

// The (triangle, cell) pairs the grid would list, counted in 64 bits: a
// triangle spanning the terrain alone covers every cell.
int64_t veTriangleHash::CountCellEntries() const {
    int64_t entries = 0;
    for (int t = 0; t < NumTriangles(); t++) {
        if (!use[size_t(t)]) continue;
        CellRange range = CellsOf(t);
        entries += int64_t(range.x1 - range.x0 + 1) * int64_t(range.y1 - range.y0 + 1);
    }
    return entries;
}

// Counting sort of the triangles into their cells: a count pass, offsets, a fill pass.
// Triangles go in increasing order, so every cell's run is sorted.
void veTriangleHash::FillCells() {
    if (margin == 0) return;
    cellStart.assign(size_t(cellsPerSide) * size_t(cellsPerSide) + 1, 0);
    for (int pass = 0; pass < 2; pass++) {
        for (int t = 0; t < NumTriangles(); t++) {
            if (!use[size_t(t)]) continue;
            CellRange range = CellsOf(t);
            for (int y = range.y0; y <= range.y1; y++)
                for (int x = range.x0; x <= range.x1; x++) {
                    size_t cell = size_t(y) * size_t(cellsPerSide) + size_t(x);
                    if (pass == 0) {
                        cellStart[cell + 1]++;
                    } else {
                        cellTriangles[size_t(cellStart[cell]++)] = t;
                    }
                }
        }
        if (pass == 0) {
            for (size_t c = 1; c < cellStart.size(); c++) cellStart[c] += cellStart[c - 1];
            cellTriangles.resize(size_t(cellStart.back()));
        }
    }
    // The fill pass advanced every start to the next cell's start; shift back.
    for (size_t c = cellStart.size() - 1; c > 0; c--) cellStart[c] = cellStart[c - 1];
    cellStart[0] = 0;
}

veTriangleHash::CellRange veTriangleHash::CellsOf(int triangle) const {
    const veVec3* c = corners[size_t(triangle)].corner;
    double minX = std::min({c[0].x, c[1].x, c[2].x}), maxX = std::max({c[0].x, c[1].x, c[2].x});
    double minY = std::min({c[0].y, c[1].y, c[2].y}), maxY = std::max({c[0].y, c[1].y, c[2].y});
    return {CellX(minX - margin), CellY(minY - margin), CellX(maxX + margin), CellY(maxY + margin)};
}

int veTriangleHash::CellX(double x) const { return ClampCell((x - gridMin[0]) * cellsPerUnit[0], cellsPerSide); }

int veTriangleHash::CellY(double y) const { return ClampCell((y - gridMin[1]) * cellsPerUnit[1], cellsPerSide); }

bool veTriangleHash::InsideGrid(double x, double y) const {
    return x >= gridMin[0] && x <= gridMax[0] && y >= gridMin[1] && y <= gridMax[1];
}

int veTriangleHash::TrianglesUnder(float x, float y, veList<veTriangleHit>& hits) const {
    hits.SetNum(0);
    if (cellStart.empty() || !InsideGrid(x, y)) return 0;
    size_t cell = size_t(CellY(y)) * size_t(cellsPerSide) + size_t(CellX(x));
    veTriangleHit hit;
    for (int i = cellStart[cell]; i < cellStart[cell + 1]; i++)
        if (PointInTriangle(cellTriangles[size_t(i)], x, y, hit)) hits.Append(hit);
    return hits.Num();
}

bool veTriangleHash::PointInTriangle(int triangle, float x, float y, veTriangleHit& hit) const {
    if (triangle < 0 || triangle >= NumTriangles() || !(use[size_t(triangle)] & CoversArea)) return false;
    double planar[3][2], weights[3];
    for (int k = 0; k < 3; k++) {
        const veVec3& p = corners[size_t(triangle)].corner[k];
        planar[k][0] = double(p.x) - x;
        planar[k][1] = double(p.y) - y;
    }
    if (!WeightsAtOrigin(planar[0], planar[1], planar[2], weights)) return false;
    hit = {triangle, ToVec3(weights), 0};
    return true;
}

bool veTriangleHash::TestSegment(int triangle, const Segment& segment, veTriangleHit& hit) const {
    // Seen from straight above a wall is a line; rounding must not make it a sliver.
    if (segment.vertical && !(use[size_t(triangle)] & CoversArea)) return false;
    double planar[3][2], along[3], weights[3];
    for (int k = 0; k < 3; k++) segment.Shear(corners[size_t(triangle)].corner[k], planar[k], along[k]);
    if (!WeightsAtOrigin(planar[0], planar[1], planar[2], weights)) return false;
    double fraction = weights[0] * along[0] + weights[1] * along[1] + weights[2] * along[2];
    if (!(fraction >= 0 && fraction <= 1)) return false;
    hit = {triangle, ToVec3(weights), float(fraction)};
    return true;
}

bool veTriangleHash::SegmentHitsTriangle(int triangle, const veVec3& start, const veVec3& end,
                                         veTriangleHit& hit) const {
    if (triangle < 0 || triangle >= NumTriangles() || !use[size_t(triangle)]) return false;
    Segment segment(start, end);
    return segment.valid && TestSegment(triangle, segment, hit);
}

// Nearest first, then the lower triangle number, compared as reported.
void veTriangleHash::TraceCell(int cell, const Segment& segment, veTriangleHit& best) const {
    veTriangleHit hit;
    for (int i = cellStart[size_t(cell)]; i < cellStart[size_t(cell) + 1]; i++) {
        if (!TestSegment(cellTriangles[size_t(i)], segment, hit)) continue;
        if (best.triangle < 0 || hit.fraction < best.fraction ||
            (hit.fraction == best.fraction && hit.triangle < best.triangle))
            best = hit;
    }
}

// Clips the segment to the grid's box, then walks it column by column along
// its dominant grid axis (x or y), visiting in each column the cells its
// stretch of the segment spans. Columns come in order along the segment, so
// once the best hit lies before the end of the current column no later cell
// can hold a nearer one.
bool veTriangleHash::Trace(const veVec3& start, const veVec3& end, veTriangleHit& hit) const {
    Segment segment(start, end);
    if (cellStart.empty() || !segment.valid) return false;
    double tStart = 0, tEnd = 1;
    for (int i = 0; i < 3; i++) {
        double o = segment.origin[i], d = segment.direction[i];
        if (d == 0) {
            if (o < gridMin[i] || o > gridMax[i]) return false;
            continue;
        }
        double ta = (gridMin[i] - o) / d, tb = (gridMax[i] - o) / d;
        tStart = std::max(tStart, std::min(ta, tb));
        tEnd = std::min(tEnd, std::max(ta, tb));
    }
    if (tStart > tEnd) return false;

    double cellStartAt[2], cellStep[2];
    for (int i = 0; i < 2; i++) {
        cellStartAt[i] = (segment.origin[i] - gridMin[i]) * cellsPerUnit[i];
        cellStep[i] = segment.direction[i] * cellsPerUnit[i];
    }
    int major = std::fabs(cellStep[0]) >= std::fabs(cellStep[1]) ? 0 : 1, minor = 1 - major;
    auto at = [&](int axis, double t) { return cellStartAt[axis] + t * cellStep[axis]; };
    int step = cellStep[major] < 0 ? -1 : 1;
    // Where the segment is past the column for good. A segment that does not
    // move along the major axis is never past any of its (one or two) columns.
    auto LeavesColumn = [&](int column) {
        if (cellStep[major] == 0) return -Huge;
        double edge = column + (step > 0 ? 1 : 0) - step * CellSlack;
        return (edge - cellStartAt[major]) / cellStep[major];
    };
    int first = ClampCell(at(major, tStart) - step * CellSlack, cellsPerSide);
    int last = ClampCell(at(major, tEnd) + step * CellSlack, cellsPerSide);

    veTriangleHit best;
    for (int column = first;; column += step) {
        double ta = tStart, tb = tEnd;
        if (cellStep[major] != 0) {
            double lo = column == 0 ? -Huge : column - CellSlack;
            double hi = column == cellsPerSide - 1 ? Huge : column + 1 + CellSlack;
            double t0 = (lo - cellStartAt[major]) / cellStep[major];
            double t1 = (hi - cellStartAt[major]) / cellStep[major];
            ta = std::max(tStart, std::min(t0, t1));
            tb = std::min(tEnd, std::max(t0, t1));
        }
        double a = at(minor, ta), b = at(minor, tb);
        int row0 = ClampCell(std::min(a, b) - CellSlack, cellsPerSide);
        int row1 = ClampCell(std::max(a, b) + CellSlack, cellsPerSide);
        for (int row = row0; row <= row1; row++) {
            int cell = major == 0 ? row * cellsPerSide + column : column * cellsPerSide + row;
            TraceCell(cell, segment, best);
        }
        if (column == last) break;
        // Any fraction that rounds to the best one lies below the next float up.
        if (best.triangle >= 0 && std::nextafter(best.fraction, 2.0f) <= LeavesColumn(column)) break;
    }
    if (best.triangle < 0) return false;
    hit = best;
    return true;
}

veVec3 veTriangleHash::HitPosition(const veTriangleHit& hit) const {
    if (hit.triangle < 0 || hit.triangle >= NumTriangles()) return {};
    const veVec3* c = corners[size_t(hit.triangle)].corner;
    return c[0] * hit.weights.x + c[1] * hit.weights.y + c[2] * hit.weights.z;
}
