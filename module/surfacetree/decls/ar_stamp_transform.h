#pragma once
// arStampTransform: where one stamp lies in the area being rendered. It maps
// an area position (x, y), 0 to 1 across the area with y growing with t, to
// the stamp's texture coordinates (s, t), so that the stamp's texture centre
// (0.5, 0.5) lies at the stamp's origin and one stamp texel covers 1/k of the
// area:
//
//     k = target size / diffuse width, divided by the stamp's scale when it is
//         above 0 and by the area's stamp scale value when that is above 0
//     (u, v) = the origin relative to the area rectangle
//     s = c x + s y + 0.5 - (s v + c u),  t = -s x + c y + 0.5 - (-s u + c v)
//         with c = k cos(angle), s = k sin(angle)
//
// The inverse maps texture coordinates back into the area: it gives the
// stamp's pixel bounds, and its turn (the normal matrix) carries the stamp's
// normals into the area's frame.
#include "lib/ve_vector.h"

namespace arSurfaceTree {

class arImprint;

// A rectangle of target pixels: x0, y0 inclusive, x1, y1 the far edges.
struct arPixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    // Whether the two overlap or touch.
    bool Touches(const arPixelRect& other) const {
        return x0 <= other.x1 && x1 >= other.x0 && y0 <= other.y1 && y1 >= other.y0;
    }
    // The part of this rectangle inside the other; empty when they do not overlap.
    arPixelRect Within(const arPixelRect& other) const;
    // The smallest rectangle holding both; the other one when this one is empty.
    arPixelRect Around(const arPixelRect& other) const;
    bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
};

// What the transform needs of the area being drawn.
struct arStampArea {
    float rectangle[4] = {0, 0, 1, 1};  // Broadmap texture space: s0, t0, s1, t1
    int size = 512;                     // pixels along the target's side
    float stampScale = 0.0f;            // the render target set's scale; ignored unless above 0
};

class arStampTransform {
public:
    // The transform of stamp over area for a material whose diffuse image is
    // diffuseWidth texels wide.
    arStampTransform(const arImprint& stamp, const arStampArea& area, int diffuseWidth);

    float K() const { return k; }
    // Rows 0 and 1 of the transform, applied to (x, y, 0, 1).
    const veVec4& Row(int index) const { return rows[index]; }

    // False when the transform cannot be inverted: k is 0 (a scale too large
    // to represent) or something in it is not finite (a diffuse width of 0).
    // Such a stamp has no footprint and is not drawn.
    bool IsInvertible() const { return invertible; }
    // The pixels the stamp's texture square (0 to 1 in s and t) covers: its
    // four corners mapped back into the area, times the size, truncated.
    // Meaningful only when invertible.
    arPixelRect PixelBounds() const;
    // The pixels whose centres the texture square may cover: the bounds with a
    // pixel of margin on every side for truncation and rounding, x1 and y1
    // exclusive. Outside them a stamp's draw leaves the target as it was.
    arPixelRect CoveredPixels() const;
    // The turn from the stamp's texture frame into the area's: the inverse's
    // first two columns times k, as rows (m00, m01) and (m10, m11). A normal
    // (nx, ny) of the stamp, written as the (s, t) vector (nx, -ny), becomes the
    // area's (s, t) vector by this matrix.
    void NormalMatrix(veVec2 rows[2]) const;

private:
    float k = 0.0f;
    veVec4 rows[2];
    int size = 0;
    bool invertible = false;
    // The inverse's 2 x 2 part and translation, in double: the pixel bounds of
    // stamps far outside the area stay exact enough to be skipped.
    double inverse[2][2] = {{0, 0}, {0, 0}};
    double inverseOffset[2] = {0, 0};
};

}  // namespace arSurfaceTree
