#pragma once
// arParallelProjection: the texture coordinates with which the image
// renderer's parallel UV types lay an image over the terrain, from a
// terrain vertex's position.
//
// Top down: the terrain's x-y bounding rectangle spans the image once, x
// across and y upwards (north is the image's top).
// Side: the image stands on the vertical plane through the world origin
// whose normal is the viewing direction (projectionAngle degrees clockwise
// from the x axis, seen from above); u runs along the plane's crossing of the
// bounding rectangle, from the viewer's left to right, and the image's top is
// the terrain's highest point. A plane that misses the rectangle gives u = 0.
// Both are scaled by texScale.
#include "lib/ve_vector.h"

class veSurface;

namespace arSurfaceTree {

class arParallelProjection {
public:
    enum Kind { TOP_DOWN, SIDE };

    // The projection of a terrain with corners mins and maxs.
    arParallelProjection(Kind kind, float projectionAngle, const veVec2& texScale, const veVec3& mins,
                         const veVec3& maxs);

    // The texture coordinates of a vertex at position.
    veVec2 Coordinates(const float position[3]) const;
    // Whether the side projection's plane crosses the bounding rectangle twice.
    bool Crosses() const { return crosses; }

    // An angle in degrees moved into [0, 360) by whole turns.
    static float ReduceAngle(float degrees);
    // The corners of the box around the surface's vertex positions.
    static void Bounds(const veSurface& surface, veVec3& mins, veVec3& maxs);

private:
    void FindCrossings();
    float SideU(const float position[3]) const;

    Kind kind;
    veVec2 scale;
    veVec3 mins, maxs;
    veVec2 axis;        // horizontal viewing direction, the plane's normal
    veVec2 start, end;  // where the plane crosses the rectangle, right then left
    bool crosses = false;
};

}  // namespace arSurfaceTree
