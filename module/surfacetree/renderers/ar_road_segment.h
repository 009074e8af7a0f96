#pragma once
// arRoadSegment: the stretch of a road from one control point to the next, and
// the strip that drapes a stage of the road over the terrain along it.
//
// The segment's curves are cubic Beziers over whole control points: for a
// lateral offset o in [-1, 1] (the road's edges at ±1), the curve starts at the
// first point moved by -side · width/2 · o, leaves it along its forward axis for
// its out length, arrives along the second point's forward axis after its in
// length, and ends at the second point moved the same way across the road.
//
// A stage's strip is four lateral curves, spread evenly over the stage's
// lateral range, each sampled at 33 evenly spaced curve times. Every sample is
// traced down its up axis (from 5120 above to 5120 below) onto the terrain and
// takes the terrain's vertex there — position, vectors and Broadmap texture
// coordinates; a sample that misses keeps only its curve position. Vertex
// k × 4 + i is sample k of curve i; 32 × 3 quads of two triangles join them.
#include <cstdint>

#include "api/ve_terrain_vertex.h"
#include "lib/ve_curve.h"
#include "lib/ve_list.h"
#include "lib/ve_vector.h"
#include "surfacetree/renderers/ar_control_point.h"

namespace arSurfaceTree {

class arTerrain;

// One stage's triangles over one segment.
struct arRoadStrip {
    veList<veTerrainVertex> vertices{16};
    veList<uint32_t> indexes{16};

    bool IsEmpty() const { return vertices.IsEmpty() || indexes.IsEmpty(); }
};

class arRoadSegment {
public:
    static constexpr int lateralCurves = 4;
    static constexpr int samplesPerCurve = 33;
    static constexpr float sampleStep = 0.03125f;
    static constexpr int numVertices = lateralCurves * samplesPerCurve;
    static constexpr int numIndexes = (lateralCurves - 1) * (samplesPerCurve - 1) * 6;
    // How far above and below a sample its trace onto the terrain reaches.
    static constexpr float traceReach = 5120.0f;

    // The segment from start to end; both must outlive it.
    arRoadSegment(const arControlPoint& start, const arControlPoint& end) : start(start), end(end) {}

    // The curve at lateral offset o, with times 0, 1/3, 2/3 and 1.
    veCurve_CubicBezier<arControlPoint> Curve(float offset) const;
    // The centre curve's (offset 0) position at curve time u.
    veVec3 CentreAt(float u) const;
    // The centre curve's length, measured along its 33 samples.
    float Length() const;

    // Drapes the strip of the lateral range (first to second offset) over the
    // terrain, replacing what the strip held. Flattened, every vertex lies at
    // its Broadmap coordinates over the terrain's bounds:
    // (minX + (maxX - minX) s, minY + (maxY - minY) t, 0).
    void BuildStrip(const veVec2& lateralRange, const arTerrain& terrain, bool flatten, arRoadStrip& strip) const;

    // Gives the strip's vertices their coordinates along the road: across it
    // i / 3 for curve i, along it from `along` at the segment's start to
    // along + span at its end, growing with the distance travelled on the
    // centre curve. Into the vertices' texture coordinates (byte 48), or with
    // intoVectors into the first two floats of the vector at byte 32.
    void AssignRoadCoordinates(float along, float span, bool intoVectors, arRoadStrip& strip) const;

private:
    // Distances travelled along the centre curve up to each of its samples.
    void CentreDistances(float distances[samplesPerCurve]) const;

    const arControlPoint& start;
    const arControlPoint& end;
};

}  // namespace arSurfaceTree
