#pragma once
// Terrain models loaded by the host.
#include <cstdint>

#include "host_decls.h"
#include "ve_terrain_vertex.h"

// One surface: a triangle list with the material of its mesh. Texture coordinates
// are the model's with v flipped (t = 1 - v), so that t grows downwards as in a
// Broadmap; normals and tangents are the model's own where it has them.
struct veModelSurface {
    const veMaterial* material;  // the host's material declaration of the mesh's material name
    const veTerrainVertex* vertices;
    int numVertices;
    const uint32_t* indices;  // three per triangle
    int numIndices;
};

class veModel {
public:
    virtual ~veModel() = default;
    // The name it was found by.
    virtual const char* GetName() const = 0;
    // True for the placeholder handed out for a name that cannot be loaded.
    virtual bool IsDefaultModel() const = 0;
    // The model file's time of last change, in seconds since the epoch (0 for the placeholder).
    virtual int64_t GetTimestamp() const = 0;
    virtual int GetNumSurfaces() const = 0;
    // Surface `index`, in the model's mesh order; valid as long as the host runs.
    virtual const veModelSurface* GetSurface(int index) const = 0;
};

class HostModelManager {
public:
    virtual ~HostModelManager() = default;
    // The model of a relative file name (OBJ, LWO, ASE and whatever else the importer
    // reads), loaded on first use and again when its file changed. A name that cannot
    // be loaded gives the placeholder model, with a warning naming the file and the
    // reason; null only for an empty name.
    virtual veModel* FindModel(const char* name) = 0;
};
