/*
 * Joins triangle lists into one vertex array and one index array, rebasing added indexes so they
 * still point at their own vertices.
 */
#include "ve_surface.h"

#include <cstring>

void veSurface::Append(const veTerrainVertex* newVertices, int numVertices, const uint32_t* newIndexes,
                       int numIndexes) {
    // Taken before the vertices grow: with 4 already present, new index 0 becomes 4.
    uint32_t shift = uint32_t(vertices.Num());
    if (numVertices > 0) {
        int start = vertices.Num();
        vertices.SetNum(start + numVertices);
        memcpy(&vertices[start], newVertices, sizeof(veTerrainVertex) * size_t(numVertices));
    }
    int wholeTriangles = numIndexes > 0 ? numIndexes - numIndexes % 3 : 0;
    int start = indexes.Num();
    indexes.SetNum(start + wholeTriangles);
    for (int i = 0; i < wholeTriangles; ++i) indexes[start + i] = newIndexes[i] + shift;
}

void veSurface::Clear() {
    vertices.Clear();
    indexes.Clear();
}
