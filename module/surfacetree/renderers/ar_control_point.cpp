/*
 * Holds a road's control point as plain values that can be read, written, added and scaled. Load
 * fills the position and frame from the lexer and passes them through Orthonormalize, while Save
 * writes the values as they are held. The operators build new points through the full constructor,
 * so the result has no owner and its axes are generally not of unit length.
 */
#include "surfacetree/renderers/ar_control_point.h"

#include "api/ve_file.h"
#include "lib/float_string_format.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arControlPoint, arSerializable)
AR_DESCRIBE_FILE_LINES(arControlPoint, R"(A road (`arRoad`) is painted along a chain of control points joined by cubic
Bezier segments, with a road template (`template`, see Road templates). Its
own block holds the template and the points, one line each, the class name
followed directly by the point's data:

```
renderer arRoad {
    { ...visual block... }
    {
        template "demo/asphalt"
        controlPoints {
            arControlPoint( 128 256 0 )( ( 1 0 0 )( 0 1 0 )( 0 0 1 ) ) 24 60 60
            ...
        }
    }
}
```

The data of a point: its position, its frame (forward along the road, side
across it, up out of the ground), the road's width there, and the lengths of
the curve's tangents arriving at and leaving the point. The frame is kept
orthonormal on loading. Any other keyword in the road block fails the load; a
road whose template is not found paints nothing (`_default`).)")

arControlPoint::arControlPoint() : axes{veVec3(1, 0, 0), veVec3(0, 1, 0), veVec3(0, 0, 1)} {}

arControlPoint::arControlPoint(const veVec3& position, const veVec3& forward, const veVec3& side, const veVec3& up,
                               float width, float inLength, float outLength)
    : position(position), axes{forward, side, up}, width(width), inLength(inLength), outLength(outLength) {}

// Forward keeps its direction and side gives way; the up that was held before is discarded.
// Forward (2 0 0) with side (1 1 0) becomes forward (1 0 0), up (0 0 1) and side (0 1 0). A side
// parallel to forward leaves both up and side zero.
void arControlPoint::Orthonormalize() {
    axes[FORWARD].Normalize();
    axes[UP] = axes[FORWARD].Cross(axes[SIDE]);
    axes[UP].Normalize();
    axes[SIDE] = axes[UP].Cross(axes[FORWARD]);
    axes[SIDE].Normalize();
}

bool arControlPoint::Save(veFile& file) const {
    // Adding zero turns the negative zeros of cross products into plain ones.
    auto Plain = [](const veVec3& v) { return v + veVec3(0, 0, 0); };
    veVec3 p = Plain(position), f = Plain(axes[FORWARD]), s = Plain(axes[SIDE]), u = Plain(axes[UP]);
    arTextUtilities::Write(
        &file,
        FloatStringFormat("( %f %f %f )( ( %f %f %f )( %f %f %f )( %f %f %f ) ) %f %f %f\n", p.x, p.y, p.z, f.x, f.y,
                          f.z, s.x, s.y, s.z, u.x, u.y, u.z, width, inLength, outLength),
        false);
    return file.Good();
}

bool arControlPoint::Load(veLexer& lexer) {
    float frame[9];
    // The three numbers land in position.x and the two floats after it, so x, y and z must stay
    // adjacent. When either matrix fails to parse, the axes and the three lengths keep their
    // former values.
    if (lexer.Parse1DMatrix(3, &position.x) && lexer.Parse2DMatrix(3, 3, frame)) {
        for (int axis = 0; axis < 3; ++axis)
            axes[axis] = veVec3(frame[axis * 3], frame[axis * 3 + 1], frame[axis * 3 + 2]);
        width = lexer.ParseFloat();
        inLength = lexer.ParseFloat();
        outLength = lexer.ParseFloat();
    }
    Orthonormalize();
    return !lexer.HadError();
}

// Sums serve as weighted averages when the weights add up to 1. Halfway along a cubic segment
// these are 1/8, 3/8, 3/8 and 1/8, so widths of 24, 24, 40 and 40 give 3 + 9 + 15 + 5 = 32.
arControlPoint arControlPoint::operator+(const arControlPoint& other) const {
    return arControlPoint(position + other.position, axes[FORWARD] + other.axes[FORWARD], axes[SIDE] + other.axes[SIDE],
                          axes[UP] + other.axes[UP], width + other.width, inLength + other.inLength,
                          outLength + other.outLength);
}

arControlPoint arControlPoint::operator*(float scale) const {
    return arControlPoint(position * scale, axes[FORWARD] * scale, axes[SIDE] * scale, axes[UP] * scale, width * scale,
                          inLength * scale, outLength * scale);
}

}  // namespace arSurfaceTree
