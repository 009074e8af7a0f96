#pragma once
// vePlane: an oriented plane, the points p with normal · p = dist. Points on
// the side the normal points to are in front (positive distance).
#include "ve_vector.h"

struct vePlane {
    veVec3 normal;
    float dist = 0;

    vePlane() = default;
    vePlane(const veVec3& normal, float dist) : normal(normal), dist(dist) {}

    // Signed distance of a point: positive in front, negative behind.
    float Distance(const veVec3& point) const { return normal * point - dist; }
    // The same plane facing the other way.
    vePlane Flipped() const { return vePlane(-normal, -dist); }
};
