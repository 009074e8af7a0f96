#pragma once
// twModelManager: terrain models read through Assimp. Each mesh with triangles
// becomes a surface of 64-byte vertices with 32-bit indices (node transforms
// applied, polygons triangulated, identical vertices joined, v flipped to t); its
// material is the host `material` declaration of the mesh's material name. A
// model is kept and handed out again until its file changes. The importer reads
// every file, the model's and those it names (an OBJ's mtllib), through the
// host's file system and its rules.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/host_decls.h"
#include "api/host_models.h"

class twConsole;
class twFileSystem;

class twModel : public veModel {
public:
    twModel(std::string name, bool isDefault, int64_t timestamp)
        : name(std::move(name)), isDefault(isDefault), timestamp(timestamp) {}

    const char* GetName() const override { return name.c_str(); }
    bool IsDefaultModel() const override { return isDefault; }
    int64_t GetTimestamp() const override { return timestamp; }
    int GetNumSurfaces() const override { return int(surfaces.size()); }
    const veModelSurface* GetSurface(int index) const override;

    // Adds a surface; the model keeps the geometry.
    void AddSurface(const veMaterial* material, std::vector<veTerrainVertex> vertices, std::vector<uint32_t> indices);

private:
    struct Geometry {
        std::vector<veTerrainVertex> vertices;
        std::vector<uint32_t> indices;
    };

    std::string name;
    bool isDefault;
    int64_t timestamp;
    std::vector<std::unique_ptr<Geometry>> geometry;
    std::vector<veModelSurface> surfaces;
};

class twModelManager : public HostModelManager {
public:
    twModelManager(twConsole& console, twFileSystem& files, HostDeclManager& decls)
        : console(console), files(files), decls(decls) {}

    veModel* FindModel(const char* name) override;

private:
    // The model read from a file of the search path, or null with the reason in `error`.
    std::unique_ptr<twModel> Import(const std::string& name, const std::string& fileName, int64_t timestamp,
                                    std::string& error);
    const veMaterial* FindMaterial(const std::string& name);

    twConsole& console;
    twFileSystem& files;
    HostDeclManager& decls;
    std::map<std::string, veModel*> current;       // by name, the model last handed out
    std::vector<std::unique_ptr<twModel>> models;  // every model handed out stays valid
};
