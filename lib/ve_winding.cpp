/*
 * Derives a plane, a box and a centre from a polygon's points, and cuts the polygon against a
 * plane. Clipping sorts the points into front, back and on with a tolerance, then walks the edges
 * in order and builds the new outline beside the old one, which keeps the direction the points run
 * in. Nothing is cached, so results follow the current points.
 */
#include "ve_winding.h"

#include <algorithm>
#include <cmath>

namespace {

// A polygon's doubled area below this share of its squared size is no area.
constexpr float degenerateAreaShare = 1e-5f;

enum Side { FRONT, BACK, ON };

Side SideOf(float distance, float epsilon) {
    // A distance of exactly epsilon, either way, still counts as on the plane.
    if (distance > epsilon) return FRONT;
    if (distance < -epsilon) return BACK;
    return ON;
}

}  // namespace

bool veWinding::GetPlane(vePlane& plane) const {
    if (points.size() < 3) return false;
    // Newell's sum: twice the area vector of the polygon, steady for any
    // convex polygon however its points are spaced.
    veVec3 center = GetCenter();
    veVec3 normal;
    float size = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        veVec3 a = points[i].ToVec3() - center, b = points[(i + 1) % points.size()].ToVec3() - center;
        normal += a.Cross(b);
        size = std::max(size, a * a);
    }
    float twiceArea = normal.Length();
    // The limit grows with the squared size, so the polygon's scale does not matter: a unit square
    // has twiceArea 2 and size 0.5, far above the limit of 0.000005. The negated test also catches
    // a NaN, and coincident points, where both sides are 0.
    if (!(twiceArea > degenerateAreaShare * size)) return false;
    normal = normal * (1.0f / twiceArea);
    plane = vePlane(normal, normal * center);
    return true;
}

void veWinding::GetBounds(veVec3& mins, veVec3& maxs) const {
    mins = veVec3(1e30f, 1e30f, 1e30f);
    maxs = veVec3(-1e30f, -1e30f, -1e30f);
    for (const veVec5& point : points)
        for (int axis = 0; axis < 3; ++axis) {
            mins[axis] = std::min(mins[axis], point[axis]);
            maxs[axis] = std::max(maxs[axis], point[axis]);
        }
}

veVec3 veWinding::GetCenter() const {
    veVec3 sum;
    for (const veVec5& point : points) sum += point.ToVec3();
    return points.empty() ? sum : sum * (1.0f / float(points.size()));
}

bool veWinding::ClipInPlace(const vePlane& plane, float epsilon) {
    int front = 0, back = 0;
    for (const veVec5& point : points) {
        Side side = SideOf(plane.Distance(point.ToVec3()), epsilon);
        front += side == FRONT;
        back += side == BACK;
    }
    if (back == 0) return !points.empty();
    if (front == 0) {
        points.clear();
        return false;
    }

    std::vector<veVec5> clipped;
    // A convex outline gains at most two crossings and has lost at least one point behind the
    // plane.
    clipped.reserve(points.size() + 1);
    for (size_t i = 0; i < points.size(); ++i) {
        const veVec5& point = points[i];
        const veVec5& next = points[(i + 1) % points.size()];
        float distance = plane.Distance(point.ToVec3()), nextDistance = plane.Distance(next.ToVec3());
        Side side = SideOf(distance, epsilon), nextSide = SideOf(nextDistance, epsilon);
        if (side != BACK) clipped.push_back(point);
        // An edge with an end on the plane needs no new point, since that end is itself the
        // corner.
        if (side == ON || nextSide == ON || nextSide == side) continue;
        // The distances have opposite signs here, so the divisor cannot be 0: 3 in front and 1
        // behind gives 3 / (3 + 1) = 0.75 of the way to next.
        veVec5 crossing = point.Lerp(next, distance / (distance - nextDistance));
        // On a plane square to an axis the crossing lies exactly on it.
        for (int axis = 0; axis < 3; ++axis) {
            if (plane.normal[axis] == 1.0f) crossing[axis] = plane.dist;
            if (plane.normal[axis] == -1.0f) crossing[axis] = -plane.dist;
        }
        clipped.push_back(crossing);
    }
    points.swap(clipped);
    return true;
}
