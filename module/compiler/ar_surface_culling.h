#pragma once
// Culling of the terrain for the texture pass: the triangles under one block or
// one area of the Broadmap, so that rendering an area touches only the
// triangles beneath it. A triangle belongs wherever its texel rectangle (the
// truncated texel coordinates of its corners, smallest to largest) touches the
// region, bounds included: a triangle on a border belongs to both neighbours.
#include "lib/ve_surface.h"
#include "lib/ve_vector.h"

namespace arSurfaceTree {

// A region of Broadmap texels, both bounds included: [s0, s1] x [t0, t1].
struct arTexelRect {
    float s0, t0, s1, t1;

    // The square of `size` texels starting at texel (s, t), its far edge included.
    static arTexelRect Square(int s, int t, int size) { return {float(s), float(t), float(s + size), float(t + size)}; }
};

// Replaces `culled` with the triangles of `source` whose texel rectangle at
// `resolution` touches `region`, in source order. Vertices are copied
// unchanged, each once however many of the kept triangles share it, and the
// indexes renumbered to the new vertex order. Triangles whose texture
// coordinates are not finite are never kept.
void CullSurface(const veSurface& source, int resolution, const arTexelRect& region, veSurface& culled);

// Lays an area's vertices flat in texture space over the model's bounds:
// x = minX + (maxX - minX) s, y = minY + (1 - t)(maxY - minY), z = 0. Before
// that, widens `bounds` (min x, min y, max x, max y) with each vertex's x and y
// as they were.
void FlattenArea(veSurface& area, const veVec3& modelMins, const veVec3& modelMaxs, float bounds[4]);

}  // namespace arSurfaceTree
