#pragma once
// arControlPoint: one point of a road's chain — a position, a frame of three
// axes (forward along the road, side across it, up out of the ground), the
// road's width there, and the lengths of the curve's tangents arriving at and
// leaving the point. Road segments are cubic Bezier curves over whole control
// points (veCurve_CubicBezier), so points add and scale over all of these.
// Control points come from a pool of 256 per block: roads hold many of them.
//
// In a road's block each point is one line: the class name directly followed
// by the point's data (Save writes the data, the road the name before it):
//
//     arControlPoint( 128 256 0 )( ( 1 0 0 )( 0 1 0 )( 0 0 1 ) ) 24 60 60
//                   position      forward   side      up       width in out
//
// Loading and saving keep the frame orthonormal: forward is normalised, up is
// normalise(forward × side) and side normalise(up × forward); a zero axis stays zero.
#include "lib/ve_vector.h"
#include "utility/ar_pool_allocator.h"
#include "utility/ar_serializable.h"

namespace arSurfaceTree {

class arRoad;

class arControlPoint
    : public arUtility::arSerializable,
      public arUtility::arPoolAllocator<arControlPoint, arUtility::arPoolAllocator_DefaultIdentifier, 256> {
public:
    AR_CLASS_TYPE(arControlPoint)
    AR_CLASS_CREATABLE(arControlPoint)
    AR_CLASS_CLONEABLE(arControlPoint)

    enum Axis { FORWARD = 0, SIDE = 1, UP = 2 };

    // At the origin with the frame x forward, y side, z up; no width, no tangents.
    arControlPoint();
    arControlPoint(const veVec3& position, const veVec3& forward, const veVec3& side, const veVec3& up, float width,
                   float inLength, float outLength);

    // Writes "( x y z )( ( forward )( side )( up ) ) width in out" and a line
    // feed, numbers in compact form, without indentation; false when the file
    // could not be written.
    bool Save(veFile& file) const override;
    // Reads the data Save writes and orthonormalises the frame. False when the
    // lexer has reported an error.
    bool Load(veLexer& lexer) override;

    // Makes the frame orthonormal as described above.
    void Orthonormalize();

    // Component-wise sum and scaling of every value; the result belongs to no road.
    arControlPoint operator+(const arControlPoint& other) const;
    arControlPoint operator*(float scale) const;

    veVec3 position;
    veVec3 axes[3];
    float width = 0;
    float inLength = 0;
    float outLength = 0;
    // The road whose chain holds the point; null for a free point.
    arRoad* owner = nullptr;
};

}  // namespace arSurfaceTree
