/*
 * Picks the triangles whose texel rectangle meets a region, and lays vertices flat for drawing.
 * Culling reads only texture coordinates and indexes, so its result can be culled again with a
 * smaller region. FlattenArea overwrites positions, so it belongs on a copy that nobody needs in
 * model space any more.
 */
#include "compiler/ar_surface_culling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace arSurfaceTree {

namespace {

// The texel column and row of a vertex: its texture coordinates scaled to the
// Broadmap and truncated toward zero.
float TexelS(const veTerrainVertex& vertex, int resolution) { return std::trunc(resolution * vertex.st[0]); }
float TexelT(const veTerrainVertex& vertex, int resolution) { return std::trunc(resolution * vertex.st[1]); }

bool Touches(const veTerrainVertex* corners[3], int resolution, const arTexelRect& region) {
    float s[3], t[3];
    for (int corner = 0; corner < 3; ++corner) {
        s[corner] = TexelS(*corners[corner], resolution);
        t[corner] = TexelT(*corners[corner], resolution);
    }
    // One infinite or NaN coordinate makes the whole sum non-finite, so a single test covers all
    // six values before they are compared.
    if (!std::isfinite(s[0] + s[1] + s[2] + t[0] + t[1] + t[2])) return false;
    return *std::max_element(s, s + 3) >= region.s0 && *std::min_element(s, s + 3) <= region.s1 &&
           *std::max_element(t, t + 3) >= region.t0 && *std::min_element(t, t + 3) <= region.t1;
}

}  // namespace

void CullSurface(const veSurface& source, int resolution, const arTexelRect& region, veSurface& culled) {
    culled.Clear();
    const veList<veTerrainVertex>& vertices = source.Vertices();
    const veList<uint32_t>& indexes = source.Indexes();
    // The culled surface's number of each source vertex taken, -1 while untaken.
    std::vector<int32_t> taken(size_t(vertices.Num()), -1);
    for (int first = 0; first + 2 < indexes.Num(); first += 3) {
        const veTerrainVertex* corners[3];
        bool valid = true;
        for (int corner = 0; corner < 3; ++corner) {
            uint32_t index = indexes[first + corner];
            // Once one index is out of range, valid stays false and the remaining corners are
            // null; the triangle is then dropped before Touches could dereference them.
            valid = valid && index < uint32_t(vertices.Num());
            corners[corner] = valid ? &vertices[int(index)] : nullptr;
        }
        if (!valid || !Touches(corners, resolution, region)) continue;
        for (int corner = 0; corner < 3; ++corner) {
            // If the triangles (5, 6, 7) and (7, 6, 8) are kept first, their new indexes are 0, 1,
            // 2 and 2, 1, 3.
            int32_t& number = taken[indexes[first + corner]];
            if (number < 0) number = culled.Vertices().Append(*corners[corner]);
            culled.Indexes().Append(uint32_t(number));
        }
    }
}

void FlattenArea(veSurface& area, const veVec3& modelMins, const veVec3& modelMaxs, float bounds[4]) {
    for (veTerrainVertex& vertex : area.Vertices()) {
        bounds[0] = std::min(bounds[0], vertex.position[0]);
        bounds[1] = std::min(bounds[1], vertex.position[1]);
        bounds[2] = std::max(bounds[2], vertex.position[0]);
        bounds[3] = std::max(bounds[3], vertex.position[1]);
        vertex.position[0] = (modelMaxs.x - modelMins.x) * vertex.st[0] + modelMins.x;
        // t runs down while y runs up: with y bounds 0 and 1000, t = 0.25 gives y = 750.
        vertex.position[1] = (1.0f - vertex.st[1]) * (modelMaxs.y - modelMins.y) + modelMins.y;
        vertex.position[2] = 0.0f;
    }
}

}  // namespace arSurfaceTree
