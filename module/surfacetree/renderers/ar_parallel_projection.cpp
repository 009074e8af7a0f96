#include "surfacetree/renderers/ar_parallel_projection.h"

#include <algorithm>
#include <cmath>

#include "lib/ve_surface.h"

namespace arSurfaceTree {

namespace {

constexpr float degreesToRadians = 0.0174532924f;

// Where value lies between low and high, 0 to 1; 0 for an empty span (a flat
// terrain has no height range).
float Fraction(float value, float low, float high) { return high > low ? (value - low) / (high - low) : 0.0f; }

float Distance(const veVec2& a, const veVec2& b) { return (a - b).Length(); }

}  // namespace

arParallelProjection::arParallelProjection(Kind kind, float projectionAngle, const veVec2& texScale, const veVec3& mins,
                                           const veVec3& maxs)
    : kind(kind), scale(texScale), mins(mins), maxs(maxs) {
    if (kind != SIDE) return;
    // The forward axis of a rotation with yaw -angle.
    float yaw = -ReduceAngle(projectionAngle) * degreesToRadians;
    axis = veVec2(cosf(yaw), sinf(yaw));
    FindCrossings();
}

float arParallelProjection::ReduceAngle(float degrees) {
    if (degrees < 0 || degrees >= 360) degrees -= 360 * std::floor(degrees / 360);
    return degrees;
}

void arParallelProjection::Bounds(const veSurface& surface, veVec3& mins, veVec3& maxs) {
    mins = veVec3(1e30f, 1e30f, 1e30f);
    maxs = veVec3(-1e30f, -1e30f, -1e30f);
    for (const veTerrainVertex& vertex : surface.Vertices())
        for (int i = 0; i < 3; ++i) {
            mins[i] = std::min(mins[i], vertex.position[i]);
            maxs[i] = std::max(maxs[i], vertex.position[i]);
        }
}

void arParallelProjection::FindCrossings() {
    const veVec2 corners[4] = {{mins.x, mins.y}, {maxs.x, mins.y}, {maxs.x, maxs.y}, {mins.x, maxs.y}};
    // Two edges meet at a corner: a plane through a corner crosses both there,
    // and that is one point, not two.
    float tolerance = 1e-5f * Distance(corners[0], corners[2]);
    veVec2 found[2];
    int numFound = 0;
    for (int edge = 0; edge < 4 && numFound < 2; ++edge) {
        const veVec2& from = corners[edge];
        const veVec2& to = corners[(edge + 1) % 4];
        float fromSide = axis * from, toSide = axis * to;
        if (fromSide == toSide) continue;  // parallel to the plane
        float along = fromSide / (fromSide - toSide);
        if (along < 0 || along > 1) continue;
        veVec2 point = from + (to - from) * along;
        if (numFound == 1 && Distance(point, found[0]) <= tolerance) continue;
        found[numFound++] = point;
    }
    crosses = numFound == 2;
    if (!crosses) return;
    // u grows from the viewer's left to right: start on the right.
    veVec2 right(axis.y, -axis.x);
    bool firstOnRight = (found[0] - found[1]) * right >= 0;
    start = firstOnRight ? found[0] : found[1];
    end = firstOnRight ? found[1] : found[0];
}

float arParallelProjection::SideU(const float position[3]) const {
    if (!crosses) return 0.0f;
    veVec2 point(position[0], position[1]);
    veVec2 onPlane = point - axis * (axis * point);
    return 1.0f - Distance(onPlane, start) / Distance(end, start);
}

veVec2 arParallelProjection::Coordinates(const float position[3]) const {
    float down = 1.0f - (kind == SIDE ? Fraction(position[2], mins.z, maxs.z) : Fraction(position[1], mins.y, maxs.y));
    float across = kind == SIDE ? SideU(position) : Fraction(position[0], mins.x, maxs.x);
    return veVec2(across * scale.x, down * scale.y);
}

}  // namespace arSurfaceTree
