#pragma once
// veSurface: a triangle list in the terrain vertex layout: vertices, and 32-bit
// indexes into them, three per triangle.
#include <cstdint>

#include "api/ve_terrain_vertex.h"
#include "ve_list.h"

class veSurface {
public:
    int NumVertices() const { return vertices.Num(); }
    int NumIndexes() const { return indexes.Num(); }
    int NumTriangles() const { return indexes.Num() / 3; }

    veList<veTerrainVertex>& Vertices() { return vertices; }
    const veList<veTerrainVertex>& Vertices() const { return vertices; }
    veList<uint32_t>& Indexes() { return indexes; }
    const veList<uint32_t>& Indexes() const { return indexes; }

    // Appends another triangle list: its vertices after the present ones, its
    // indexes shifted by the number of vertices already present. A trailing
    // incomplete triangle is left out.
    void Append(const veTerrainVertex* newVertices, int numVertices, const uint32_t* newIndexes, int numIndexes);
    void Clear();

private:
    veList<veTerrainVertex> vertices;
    veList<uint32_t> indexes;
};
