#pragma once
// veWinding: a convex polygon whose points carry a position and texture
// coordinates (x, y, z, s, t). Used to cut geometry to a projection volume:
// clipping keeps the part in front of a plane, and the rest is handed on as
// a fan of triangles.
//
// Degenerate windings are allowed: fewer than three points, or points on one
// line, have no plane and no triangles, but can still be clipped.
#include <initializer_list>
#include <vector>

#include "ve_plane.h"
#include "ve_vector.h"

class veWinding {
public:
    veWinding() = default;
    veWinding(std::initializer_list<veVec5> points) : points(points) {}

    int NumPoints() const { return int(points.size()); }
    const veVec5& operator[](int index) const { return points[size_t(index)]; }
    veVec5& operator[](int index) { return points[size_t(index)]; }
    void AddPoint(const veVec5& point) { points.push_back(point); }
    // Removes every point; the storage is kept for the next polygon.
    void Clear() { points.clear(); }

    // The polygon's plane: the normal points to where the points run
    // counter-clockwise, and the plane passes through the centre. False,
    // leaving plane alone, for fewer than three points or an area that is
    // negligible against the polygon's size.
    bool GetPlane(vePlane& plane) const;
    // The box around the positions; (1e30, 1e30, 1e30) and (-1e30, -1e30, -1e30)
    // without points.
    void GetBounds(veVec3& mins, veVec3& maxs) const;
    // The mean of the positions; (0, 0, 0) without points.
    veVec3 GetCenter() const;

    // Keeps the part of the polygon in front of the plane. A point closer to
    // the plane than epsilon counts as lying on it and is kept as it is; new
    // points where an edge crosses the plane interpolate every component.
    // Returns false, leaving no points, when nothing in front remains (also
    // for a polygon that only touches the plane from behind).
    bool ClipInPlace(const vePlane& plane, float epsilon);

    // Calls triangle(a, b, c) for the fan of point 0 with each pair of
    // consecutive points: (0, 1, 2), (0, 2, 3) ... Nothing below three points.
    template <typename Visit>
    void ForEachFanTriangle(Visit&& triangle) const {
        for (size_t i = 1; i + 1 < points.size(); ++i) triangle(points[0], points[i], points[i + 1]);
    }

private:
    std::vector<veVec5> points;
};
