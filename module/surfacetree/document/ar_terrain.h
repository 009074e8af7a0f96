#pragma once
// arTerrain: the terrain a surface tree paints, gathered from the root node's
// model. The first surface's material names the Broadmap; the surfaces that
// name the same Broadmap are merged into one triangle list (the model surface
// the compile reads), which is also laid out flat in texture space and indexed
// for lookups of the triangles under a point or along a segment.
#include <cstdint>

#include "api/host_models.h"
#include "lib/ve_surface.h"
#include "lib/ve_triangle_hash.h"
#include "lib/ve_vector.h"

namespace arSurfaceTree {

class arTerrain {
public:
    // Cells per side of the triangle lookup.
    static constexpr int lookupCellsPerSide = 128;

    // Empty: no geometry, empty bounds.
    arTerrain() { Clear(); }

    // Replaces the terrain with the surfaces of model (null, or the host's
    // placeholder, gives nothing). Warns "No surfaces found in model", "No
    // geometry in model surface" or, using every surface, "No Broadmap
    // specified in '%s'. All surfaces will be used.". False when nothing could
    // be gathered; the terrain is then empty.
    bool Gather(const veModel* model);
    // Back to empty.
    void Clear();

    bool HasGeometry() const { return merged.NumVertices() > 0; }
    // The material of the model's first surface; null when empty.
    const veMaterial* GetBroadmapMaterial() const { return broadmapMaterial; }
    // The merged surfaces, with normals and tangents derived by the host.
    const veSurface& GetMergedGeometry() const { return merged; }
    // The merged geometry with x and y taken from the texture coordinates
    // over the bounds: x = minX + (maxX - minX) s, y = minY + (1 - t)(maxY - minY).
    const veSurface& GetFlattenedGeometry() const { return flattened; }
    const veTriangleHash& GetTriangleLookup() const { return lookup; }
    // Corners of the merged geometry's box; (1e30, 1e30, 1e30) and
    // (-1e30, -1e30, -1e30) when empty.
    const veVec3& GetMins() const { return mins; }
    const veVec3& GetMaxs() const { return maxs; }
    // The model file's time stamp when it was gathered.
    int64_t GetModelTimestamp() const { return modelTimestamp; }

    // Traces the segment from start to end against the merged geometry: the
    // terrain vertex at the hit nearest to start, every field interpolated
    // from the hit triangle's corners. False when nothing is hit.
    bool Trace(const veVec3& start, const veVec3& end, veTerrainVertex& vertex) const;
    // The vertex at a hit of the triangle lookup.
    veTerrainVertex InterpolateVertex(const veTriangleHit& hit) const;

private:
    // The first surface of the model, or null after the warning that says why
    // there is none.
    static const veModelSurface* FirstSurface(const veModel& model);
    void Merge(const veModel& model);
    void ComputeBounds();
    void Flatten();

    const veMaterial* broadmapMaterial = nullptr;
    veSurface merged;
    veSurface flattened;
    veTriangleHash lookup;
    veVec3 mins, maxs;
    int64_t modelTimestamp = 0;
};

}  // namespace arSurfaceTree
