/*
 * Builds the mesh of one road segment between two control points. Curve yields a cubic Bezier at a
 * lateral offset; BuildStrip samples several of them, traces each sample onto the terrain and
 * joins the hits into a triangle grid. AssignRoadCoordinates then writes coordinates along the
 * road into that grid, so it needs a strip BuildStrip has already filled.
 */
#include "surfacetree/renderers/ar_road_segment.h"

#include "surfacetree/document/ar_terrain.h"

namespace arSurfaceTree {

namespace {

// The lateral coordinate of curve i: 0, 1/3, 2/3, 1.
float Across(int curve) { return float(curve) / float(arRoadSegment::lateralCurves - 1); }

// The point with its frame made orthonormal, moved across the road to the
// lateral offset.
arControlPoint AtOffset(const arControlPoint& point, float offset) {
    arControlPoint moved = point;
    moved.owner = nullptr;
    moved.Orthonormalize();
    // The offset counts half widths, positive against the SIDE axis: width 24 and offset 0.5 move
    // the point 6 units.
    moved.position = moved.position - moved.axes[arControlPoint::SIDE] * (moved.width * 0.5f * offset);
    return moved;
}

}  // namespace

veCurve_CubicBezier<arControlPoint> arRoadSegment::Curve(float offset) const {
    arControlPoint first = AtOffset(start, offset);
    arControlPoint last = AtOffset(end, offset);
    arControlPoint leaving = first, arriving = last;
    // Handle lengths do not change with the offset, so the lateral curves of a bend are not exact
    // parallels.
    leaving.position = first.position + first.axes[arControlPoint::FORWARD] * start.outLength;
    arriving.position = last.position - last.axes[arControlPoint::FORWARD] * end.inLength;

    veCurve_CubicBezier<arControlPoint> curve;
    // Whole control points are blended, so a sample carries a frame as well as a position;
    // BuildStrip needs its UP axis.
    curve.AddValue(0.0f, first);
    curve.AddValue(1.0f / 3.0f, leaving);
    curve.AddValue(2.0f / 3.0f, arriving);
    curve.AddValue(1.0f, last);
    return curve;
}

veVec3 arRoadSegment::CentreAt(float u) const { return Curve(0).GetCurrentValue(u).position; }

// Sums straight chords between the same samples BuildStrip uses, so distances[k] belongs to vertex
// row k.
void arRoadSegment::CentreDistances(float distances[samplesPerCurve]) const {
    veCurve_CubicBezier<arControlPoint> centre = Curve(0);
    veVec3 previous = centre.GetCurrentValue(0).position;
    distances[0] = 0;
    for (int k = 1; k < samplesPerCurve; ++k) {
        veVec3 next = centre.GetCurrentValue(float(k) * sampleStep).position;
        distances[k] = distances[k - 1] + (next - previous).Length();
        previous = next;
    }
}

float arRoadSegment::Length() const {
    float distances[samplesPerCurve];
    CentreDistances(distances);
    return distances[samplesPerCurve - 1];
}

void arRoadSegment::BuildStrip(const veVec2& lateralRange, const arTerrain& terrain, bool flatten,
                               arRoadStrip& strip) const {
    veCurve_CubicBezier<arControlPoint> curves[lateralCurves];
    for (int i = 0; i < lateralCurves; ++i)
        curves[i] = Curve(lateralRange.x + (lateralRange.y - lateralRange.x) * Across(i));

    const veVec3& mins = terrain.GetMins();
    const veVec3& maxs = terrain.GetMaxs();
    strip.vertices.SetNum(numVertices);
    for (int k = 0; k < samplesPerCurve; ++k)
        for (int i = 0; i < lateralCurves; ++i) {
            arControlPoint sample = curves[i].GetCurrentValue(float(k) * sampleStep);
            // The trace runs along the road's own up axis, from above the sample to below it, so a
            // banked road projects along its tilt.
            veVec3 reach = sample.axes[arControlPoint::UP] * traceReach;
            veTerrainVertex& vertex = strip.vertices[k * lateralCurves + i];
            if (!terrain.Trace(sample.position + reach, sample.position - reach, vertex)) {
                // A miss still fills its grid slot, which keeps the index pattern valid.
                vertex = veTerrainVertex{};
                for (int axis = 0; axis < 3; ++axis) vertex.position[axis] = sample.position[axis];
            }
            if (!flatten) continue;
            // Uses the st of the terrain hit, so this must happen before AssignRoadCoordinates may
            // overwrite st.
            vertex.position[0] = mins.x + (maxs.x - mins.x) * vertex.st[0];
            vertex.position[1] = mins.y + (maxs.y - mins.y) * vertex.st[1];
            vertex.position[2] = 0;
        }

    strip.indexes.SetNum(0);
    for (int k = 0; k + 1 < samplesPerCurve; ++k)
        for (int i = 0; i + 1 < lateralCurves; ++i) {
            uint32_t here = uint32_t(k * lateralCurves + i), across = here + 1;
            uint32_t along = here + lateralCurves, diagonal = along + 1;
            // With four curves the first cell gives triangles 0, 4, 1 and 1, 4, 5.
            for (uint32_t corner : {here, along, across, across, along, diagonal}) strip.indexes.Append(corner);
        }
}

// The coordinate runs from along to along + span by distance travelled: along 2, span 1.5, halfway
// gives 2.75. With intoVectors it goes into the tangent, and st keeps the terrain coordinates.
void arRoadSegment::AssignRoadCoordinates(float along, float span, bool intoVectors, arRoadStrip& strip) const {
    float distances[samplesPerCurve];
    CentreDistances(distances);
    float length = distances[samplesPerCurve - 1];
    for (int k = 0; k < samplesPerCurve; ++k) {
        // The fraction of the segment travelled; evenly spaced when the centre
        // curve does not move.
        float fraction = length > 0 ? distances[k] / length : float(k) * sampleStep;
        for (int i = 0; i < lateralCurves; ++i) {
            veTerrainVertex& vertex = strip.vertices[k * lateralCurves + i];
            float* coordinates = intoVectors ? vertex.tangent : vertex.st;
            coordinates[0] = Across(i);
            coordinates[1] = along + fraction * span;
        }
    }
}

}  // namespace arSurfaceTree
