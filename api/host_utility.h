#pragma once
// Image resampling and geometry helpers.
#include <cstdint>

#include "ve_terrain_vertex.h"

class HostUtilityService {
public:
    virtual ~HostUtilityService() = default;
    // Scales an image of 1 to 4 bytes per texel (rows top first, tightly packed) into
    // the destination's size. filter: "bspline", the cubic B-spline (smooth, never
    // overshoots). False, with a warning naming the filter or the sizes, when the
    // request cannot be served.
    virtual bool ResampleImage(const char* filter, const unsigned char* source, int sourceWidth, int sourceHeight,
                               unsigned char* destination, int destinationWidth, int destinationHeight,
                               int bytesPerTexel) = 0;
    // Fills the normal and tangent of every vertex from the triangles (three indices
    // each): area-weighted sums over the triangles that use the vertex, the tangent
    // made perpendicular to the normal, w its handedness (see veTerrainVertex). A
    // vertex that no triangle gives a direction gets the normal (0, 0, 1) and the
    // tangent (1, 0, 0, 1); triangles with an index out of range are skipped.
    virtual void DeriveSurfaceVectors(veTerrainVertex* vertices, int numVertices, const uint32_t* indices,
                                      int numIndices) = 0;
};
