/*
 * Builds the map from area positions to a stamp's texture coordinates, inverts it, and uses the
 * inverse for pixel bounds and for turning normals. The constructor does all the setup; the bounds
 * mean something only if it found the map invertible.
 */
#include "surfacetree/decls/ar_stamp_transform.h"

#include <algorithm>
#include <cmath>

#include "surfacetree/decls/ar_imprint.h"

namespace arSurfaceTree {

namespace {

// Degrees to radians in single precision.
constexpr float degreesToRadians = 0.0174532924f;

// Pixel bounds are kept to this magnitude before they become integers: a stamp
// far outside the area stays far outside without overflowing an int.
constexpr double pixelLimit = 1 << 30;

int TruncatedPixel(double pixel) { return int(std::clamp(pixel, -pixelLimit, pixelLimit)); }

}  // namespace

arStampTransform::arStampTransform(const arImprint& stamp, const arStampArea& area, int diffuseWidth)
    : size(area.size) {
    const float* rectangle = area.rectangle;
    float u = (stamp.origin.x - rectangle[0]) / (rectangle[2] - rectangle[0]);
    float v = (stamp.origin.y - rectangle[1]) / (rectangle[3] - rectangle[1]);
    // Size 512, diffuse width 256 and no scales give k = 2, so the stamp spans half the area; a
    // stamp scale of 2 brings k to 1, the whole area.
    k = float(area.size) / float(diffuseWidth);
    if (stamp.scale > 0) k /= stamp.scale;
    if (area.stampScale > 0) k /= area.stampScale;

    float angle = stamp.angle * degreesToRadians;
    float c = cosf(angle) * k, s = sinf(angle) * k;
    // The offsets make (u, v) land on (0.5, 0.5) whatever the angle and k.
    rows[0] = veVec4(c, s, 0, 0.5f - (s * v + c * u));
    rows[1] = veVec4(-s, c, 0, 0.5f - (-s * u + c * v));

    // Equals k squared; in double, a small k does not underflow to 0 when squared.
    double determinant = double(c) * c + double(s) * s;
    invertible = determinant > 0 && std::isfinite(determinant) && std::isfinite(rows[0].w) && std::isfinite(rows[1].w);
    if (!invertible) return;
    inverse[0][0] = c / determinant;
    inverse[0][1] = -s / determinant;
    inverse[1][0] = s / determinant;
    inverse[1][1] = c / determinant;
    inverseOffset[0] = rows[0].w;
    inverseOffset[1] = rows[1].w;
}

arPixelRect arStampTransform::PixelBounds() const {
    double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
    for (int corner = 0; corner < 4; ++corner) {
        // The corner's two bits give s and t. A turned stamp can have its extremes at any corner,
        // so all four are tried.
        double s = corner & 1, t = corner >> 1;
        double ds = s - inverseOffset[0], dt = t - inverseOffset[1];
        for (int axis = 0; axis < 2; ++axis) {
            double pixel = (inverse[axis][0] * ds + inverse[axis][1] * dt) * size;
            low[axis] = std::min(low[axis], pixel);
            high[axis] = std::max(high[axis], pixel);
        }
    }
    return {TruncatedPixel(low[0]), TruncatedPixel(low[1]), TruncatedPixel(high[0]), TruncatedPixel(high[1])};
}

arPixelRect arStampTransform::CoveredPixels() const {
    arPixelRect bounds = PixelBounds();
    // With k = 2 and the origin central in 512 pixels, bounds of 128 to 384 become 127 to 386.
    return {bounds.x0 - 1, bounds.y0 - 1, bounds.x1 + 2, bounds.y1 + 2};
}

arPixelRect arPixelRect::Within(const arPixelRect& other) const {
    return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
}

arPixelRect arPixelRect::Around(const arPixelRect& other) const {
    // An empty rectangle is skipped, or its coordinates would stretch the union.
    if (IsEmpty()) return other;
    if (other.IsEmpty()) return *this;
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
}

void arStampTransform::NormalMatrix(veVec2 matrixRows[2]) const {
    // The inverse scales by 1/k; multiplying by k leaves a pure rotation, so normals keep their
    // length.
    for (int row = 0; row < 2; ++row) matrixRows[row] = veVec2(float(inverse[row][0] * k), float(inverse[row][1] * k));
}

}  // namespace arSurfaceTree
