/*
 * Turns a model into one merged terrain mesh that can be traced for an interpolated vertex. Gather
 * runs the steps in a fixed order: clear, check the first surface, merge, derive the surface
 * vectors, measure the bounds, flatten, and build the triangle lookup. The flattened mesh is a
 * second copy laid out by texture coordinates within the same bounds. Trace works on the merged
 * mesh, whose indexes the lookup's triangle numbers refer to.
 */
#include "surfacetree/document/ar_terrain.h"

#include <algorithm>

#include "lib/ve_str.h"
#include "services/host_services.h"

namespace arSurfaceTree {

namespace {

// The first Broadmap the material's stages name, or "".
const char* BroadmapOf(const veMaterial* material) {
    // The null test in the loop condition makes a surface without a material count as naming no
    // Broadmap.
    for (int stage = 0; material != nullptr && stage < material->GetNumStages(); ++stage) {
        const char* broadmap = material->GetStageBroadmap(stage);
        if (broadmap != nullptr && broadmap[0] != '\0') return broadmap;
    }
    return "";
}

bool NamesBroadmap(const veMaterial* material, const char* broadmap) {
    for (int stage = 0; material != nullptr && stage < material->GetNumStages(); ++stage) {
        const char* named = material->GetStageBroadmap(stage);
        // Any stage may match, not just the first that names a Broadmap, and letter case is
        // ignored.
        if (named != nullptr && veStr::Icmp(named, broadmap) == 0) return true;
    }
    return false;
}

bool HasVertices(const veModelSurface* surface) {
    return surface != nullptr && surface->vertices != nullptr && surface->numVertices > 0;
}

// w0 a + w1 b + w2 c for count floats.
void Blend(const float* a, const float* b, const float* c, const veVec3& weights, int count, float* result) {
    for (int i = 0; i < count; ++i) result[i] = weights.x * a[i] + weights.y * b[i] + weights.z * c[i];
}

}  // namespace

void arTerrain::Clear() {
    broadmapMaterial = nullptr;
    merged.Clear();
    flattened.Clear();
    lookup = veTriangleHash();
    // The bounds start inside out, so the first vertex measured replaces both; with no vertices,
    // mins stays above maxs.
    mins = veVec3(1e30f, 1e30f, 1e30f);
    maxs = veVec3(-1e30f, -1e30f, -1e30f);
    modelTimestamp = 0;
}

bool arTerrain::Gather(const veModel* model) {
    Clear();
    if (model == nullptr || model->IsDefaultModel()) return false;
    // Recorded before the surfaces are checked, so a model without usable geometry still leaves
    // its timestamp behind.
    modelTimestamp = model->GetTimestamp();
    if (FirstSurface(*model) == nullptr) return false;
    Merge(*model);
    hostUtilityService->DeriveSurfaceVectors(merged.Vertices().Ptr(), merged.NumVertices(), merged.Indexes().Ptr(),
                                             merged.NumIndexes());
    ComputeBounds();
    Flatten();
    // Taking the address of vertex 0 needs a mesh that is not empty, which the FirstSurface check
    // has ensured. The stride is the whole vertex, because positions are interleaved with the
    // other fields.
    lookup = veTriangleHash(merged.Vertices()[0].position, int(sizeof(veTerrainVertex)), merged.NumVertices(),
                            merged.Indexes().Ptr(), merged.NumIndexes(), lookupCellsPerSide);
    return true;
}

const veModelSurface* arTerrain::FirstSurface(const veModel& model) {
    if (model.GetNumSurfaces() <= 0) {
        hostConsole->Warning("No surfaces found in model");
        return nullptr;
    }
    const veModelSurface* first = model.GetSurface(0);
    if (!HasVertices(first)) {
        hostConsole->Warning("No geometry in model surface");
        return nullptr;
    }
    return first;
}

// Needs a model that FirstSurface has accepted. The first surface decides the material and the
// Broadmap; later surfaces join only if their material names the same Broadmap, or all of them
// when the first names none.
void arTerrain::Merge(const veModel& model) {
    const veModelSurface* first = model.GetSurface(0);
    broadmapMaterial = first->material;
    const char* broadmap = BroadmapOf(broadmapMaterial);
    if (broadmap[0] == '\0')
        hostConsole->Warning("No Broadmap specified in '%s'. All surfaces will be used.",
                             broadmapMaterial != nullptr ? broadmapMaterial->GetName() : "");
    merged.Append(first->vertices, first->numVertices, first->indices, first->numIndices);
    for (int i = 1; i < model.GetNumSurfaces(); ++i) {
        const veModelSurface* surface = model.GetSurface(i);
        if (!HasVertices(surface)) continue;
        if (broadmap[0] != '\0' && !NamesBroadmap(surface->material, broadmap)) continue;
        merged.Append(surface->vertices, surface->numVertices, surface->indices, surface->numIndices);
    }
}

// Only widens the bounds, so it relies on Clear having reset them.
void arTerrain::ComputeBounds() {
    for (const veTerrainVertex& vertex : merged.Vertices())
        for (int axis = 0; axis < 3; ++axis) {
            mins[axis] = std::min(mins[axis], vertex.position[axis]);
            maxs[axis] = std::max(maxs[axis], vertex.position[axis]);
        }
}

// Moves x and y to where the texture coordinates put them and keeps the height. With bounds from
// -512 to 512 on both axes, st (0.25, 0.25) gives x = 1024 * 0.25 - 512 = -256 and y = 0.75 * 1024
// - 512 = 256: the second coordinate runs against y.
void arTerrain::Flatten() {
    flattened = merged;
    for (veTerrainVertex& vertex : flattened.Vertices()) {
        vertex.position[0] = (maxs.x - mins.x) * vertex.st[0] + mins.x;
        vertex.position[1] = (1.0f - vertex.st[1]) * (maxs.y - mins.y) + mins.y;
    }
}

// On a miss the caller's vertex is left untouched.
bool arTerrain::Trace(const veVec3& start, const veVec3& end, veTerrainVertex& vertex) const {
    veTriangleHit hit;
    if (!lookup.Trace(start, end, hit)) return false;
    vertex = InterpolateVertex(hit);
    return true;
}

veTerrainVertex arTerrain::InterpolateVertex(const veTriangleHit& hit) const {
    // Three indexes make a triangle, so triangle 2 has its corners at indexes 6, 7 and 8. They
    // must be read from the merged mesh the lookup was built on.
    const uint32_t* corners = &merged.Indexes()[3 * hit.triangle];
    const veTerrainVertex& a = merged.Vertices()[int(corners[0])];
    const veTerrainVertex& b = merged.Vertices()[int(corners[1])];
    const veTerrainVertex& c = merged.Vertices()[int(corners[2])];
    veTerrainVertex vertex{};
    Blend(a.position, b.position, c.position, hit.weights, 3, vertex.position);
    Blend(a.normal, b.normal, c.normal, hit.weights, 3, vertex.normal);
    Blend(a.tangent, b.tangent, c.tangent, hit.weights, 4, vertex.tangent);
    Blend(a.st, b.st, c.st, hit.weights, 2, vertex.st);
    Blend(a.spare, b.spare, c.spare, hit.weights, 2, vertex.spare);
    return vertex;
}

}  // namespace arSurfaceTree
