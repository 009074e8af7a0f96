/*
 * Scales images through stb_image_resize and derives normals and tangents for indexed triangle
 * lists. DeriveSurfaceVectors works in two passes: AddTriangle adds a triangle's directions to the
 * sums of its three corners, then StoreVectors turns the sums of each vertex into unit vectors.
 * The second pass has to wait for the whole first one, since any later triangle may still share a
 * vertex. Unusable image arguments and indices out of range give a console warning.
 */
#include "host/utility_service.h"

#include <strings.h>

#include <cmath>
#include <vector>

#include <stb/stb_image_resize.h>

#include "host/console.h"

namespace {

struct twVec3 {
    float x = 0, y = 0, z = 0;

    twVec3 operator+(const twVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    twVec3 operator-(const twVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    twVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    float Dot(const twVec3& o) const { return x * o.x + y * o.y + z * o.z; }
    twVec3 Cross(const twVec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float Length() const { return std::sqrt(Dot(*this)); }
};

twVec3 Position(const veTerrainVertex& vertex) { return {vertex.position[0], vertex.position[1], vertex.position[2]}; }

// The unit vector along v, or null when v has no usable direction.
bool Normalize(twVec3& v) {
    float length = v.Length();
    // Written as "not greater" so that a NaN length is refused as well. On failure v keeps its old
    // value.
    if (!(length > 1e-20f) || !std::isfinite(length)) return false;
    v = v * (1.0f / length);
    return true;
}

// Sums over the triangles that use one vertex.
struct twVertexSums {
    twVec3 normal;
    twVec3 sDirection;  // where s grows
    twVec3 tDirection;  // where t grows
};

void AddTriangle(const veTerrainVertex* vertices, const uint32_t* corner, std::vector<twVertexSums>& sums) {
    const veTerrainVertex& a = vertices[corner[0]];
    const veTerrainVertex& b = vertices[corner[1]];
    const veTerrainVertex& c = vertices[corner[2]];
    twVec3 edge1 = Position(b) - Position(a), edge2 = Position(c) - Position(a);
    // The cross product is twice the triangle's area long: the sums weigh by area.
    twVec3 normal = edge1.Cross(edge2);
    // Weighs the s and t directions, which lose their length when normalized; the normal carries
    // its weight in its own length.
    float area = normal.Length() * 0.5f;
    float ds1 = b.st[0] - a.st[0], dt1 = b.st[1] - a.st[1];
    float ds2 = c.st[0] - a.st[0], dt2 = c.st[1] - a.st[1];
    // Twice the signed area of the triangle in texture space. Corners (0, 0), (1, 0), (0, 1) give
    // 1; corners in one line, such as (0, 0), (1, 1), (2, 2), give 0 and leave the directions
    // undefined.
    float determinant = ds1 * dt2 - ds2 * dt1;
    twVec3 sDirection, tDirection;
    bool mapped = std::fabs(determinant) > 1e-20f;
    if (mapped) {
        // Solves edge1 = ds1 * S + dt1 * T and edge2 = ds2 * S + dt2 * T for S and T. With ds1 =
        // dt2 = 1 and dt1 = ds2 = 0, S is edge1 and T is edge2.
        sDirection = (edge1 * dt2 - edge2 * dt1) * (1.0f / determinant);
        tDirection = (edge2 * ds1 - edge1 * ds2) * (1.0f / determinant);
        mapped = Normalize(sDirection) && Normalize(tDirection);
    }
    for (int i = 0; i < 3; ++i) {
        twVertexSums& sum = sums[corner[i]];
        sum.normal = sum.normal + normal;
        // A triangle without a usable mapping still counts towards the normal.
        if (!mapped) continue;
        sum.sDirection = sum.sDirection + sDirection * area;
        sum.tDirection = sum.tDirection + tDirection * area;
    }
}

// Any unit vector perpendicular to n.
twVec3 Perpendicular(const twVec3& n) {
    // n must be a unit vector. The y axis takes over when n lies close to x, so that what remains
    // after removing the part along n cannot vanish. For n = (0, 0, 1) the result is (1, 0, 0).
    twVec3 axis = std::fabs(n.x) < 0.9f ? twVec3{1, 0, 0} : twVec3{0, 1, 0};
    twVec3 result = axis - n * n.Dot(axis);
    Normalize(result);
    return result;
}

void StoreVectors(veTerrainVertex& vertex, const twVertexSums& sum) {
    twVec3 normal = sum.normal;
    // A vertex that no triangle uses has sums of zero and ends with normal (0, 0, 1), tangent (1,
    // 0, 0) and handedness +1.
    if (!Normalize(normal)) normal = {0, 0, 1};
    // Gram-Schmidt: the part of the s direction that lies in the surface.
    twVec3 tangent = sum.sDirection - normal * normal.Dot(sum.sDirection);
    if (!Normalize(tangent)) tangent = Perpendicular(normal);
    // The tangent-space y axis runs against t: handedness +1 when cross(n, tangent) does.
    float handedness = normal.Cross(tangent).Dot(sum.tDirection) > 0.0f ? -1.0f : 1.0f;
    vertex.normal[0] = normal.x;
    vertex.normal[1] = normal.y;
    vertex.normal[2] = normal.z;
    vertex.tangent[0] = tangent.x;
    vertex.tangent[1] = tangent.y;
    vertex.tangent[2] = tangent.z;
    // With normal (0, 0, 1) and tangent (1, 0, 0) the cross product is (0, 1, 0): t growing
    // towards +y stores -1, towards -y +1.
    vertex.tangent[3] = handedness;
}

}  // namespace

bool twUtilityService::ResampleImage(const char* filter, const unsigned char* source, int sourceWidth, int sourceHeight,
                                     unsigned char* destination, int destinationWidth, int destinationHeight,
                                     int bytesPerTexel) {
    // Case does not matter, and a null filter is refused like an unknown one.
    if (!filter || strcasecmp(filter, "bspline") != 0) {
        console.Warning("ResampleImage: unknown filter '%s' (\"bspline\" is served)", filter ? filter : "");
        return false;
    }
    if (!source || !destination || sourceWidth < 1 || sourceHeight < 1 || destinationWidth < 1 ||
        destinationHeight < 1 || bytesPerTexel < 1 || bytesPerTexel > 4) {
        console.Warning("ResampleImage: cannot scale %d x %d to %d x %d at %d bytes per texel", sourceWidth,
                        sourceHeight, destinationWidth, destinationHeight, bytesPerTexel);
        return false;
    }
    // The zeros after the sizes are row strides and mean tightly packed rows. No channel is
    // treated as alpha, and the linear colour space filters the bytes as they are, without an sRGB
    // conversion. The resizer returns 0 on failure.
    return stbir_resize_uint8_generic(source, sourceWidth, sourceHeight, 0, destination, destinationWidth,
                                      destinationHeight, 0, bytesPerTexel, STBIR_ALPHA_CHANNEL_NONE, 0,
                                      STBIR_EDGE_CLAMP, STBIR_FILTER_CUBICBSPLINE, STBIR_COLORSPACE_LINEAR,
                                      nullptr) != 0;
}

void twUtilityService::DeriveSurfaceVectors(veTerrainVertex* vertices, int numVertices, const uint32_t* indices,
                                            int numIndices) {
    if (!vertices || numVertices <= 0) return;
    std::vector<twVertexSums> sums(static_cast<size_t>(numVertices));
    int skipped = 0;
    // One or two indices left over at the end are ignored: 8 indices make two triangles. Null
    // indices make none, yet the vertices still get their default vectors below.
    for (int i = 0; indices && i + 2 < numIndices; i += 3) {
        const uint32_t* corner = indices + i;
        // Has to come before AddTriangle, which uses the corners as indices into vertices and sums
        // without a test of its own.
        if (corner[0] >= uint32_t(numVertices) || corner[1] >= uint32_t(numVertices) ||
            corner[2] >= uint32_t(numVertices)) {
            ++skipped;
            continue;
        }
        AddTriangle(vertices, corner, sums);
    }
    if (skipped)
        console.Warning("DeriveSurfaceVectors: skipped %d triangles with indices beyond the %d vertices", skipped,
                        numVertices);
    for (int v = 0; v < numVertices; ++v) StoreVectors(vertices[v], sums[size_t(v)]);
}
