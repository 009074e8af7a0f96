#include "host/model_manager.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unordered_set>

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>

#include "host/console.h"
#include "host/file_system.h"

namespace {

int64_t FileTimestamp(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 ? int64_t(info.st_mtime) : 0;
}

// A file the importer reads, opened through the host's file system.
class twAssimpStream : public Assimp::IOStream {
public:
    twAssimpStream(twFileSystem& files, veFile* file) : files(files), file(file) {}
    ~twAssimpStream() override { files.CloseFile(file); }

    size_t Read(void* buffer, size_t size, size_t count) override {
        if (size == 0 || count > size_t(INT32_MAX) / size) return 0;
        return size_t(std::max(file->Read(buffer, int(size * count)), 0)) / size;
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        static const veFileSeek whence[] = {FS_SEEK_SET, FS_SEEK_CUR, FS_SEEK_END};
        return file->Seek(int64_t(offset), whence[origin]) == 0 ? aiReturn_SUCCESS : aiReturn_FAILURE;
    }
    size_t Tell() const override { return size_t(file->Tell()); }
    size_t FileSize() const override { return size_t(file->Length()); }
    void Flush() override {}

private:
    twFileSystem& files;
    veFile* file;
};

// The importer's view of files: names relative to the search path, read
// through the host's file system, so that a name inside a model (an OBJ's
// mtllib) obeys the same rules as every other name. Nothing is written.
class twAssimpFiles : public Assimp::IOSystem {
public:
    explicit twAssimpFiles(twFileSystem& files) : files(files) {}

    bool Exists(const char* name) const override {
        std::string relative = files.CheckName(SearchName(name).c_str());
        return !relative.empty() && !files.FindFile(relative).empty();
    }
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* name, const char* mode) override {
        if (mode == nullptr || strchr(mode, 'w') != nullptr || strchr(mode, 'a') != nullptr) return nullptr;
        veFile* file = files.OpenFileRead(SearchName(name).c_str());
        return file ? new twAssimpStream(files, file) : nullptr;
    }
    void Close(Assimp::IOStream* stream) override { delete stream; }

private:
    // The importer joins a model's folder and a name inside it ("maps/" and
    // "../x.mtl"): the name with "." and ".." steps taken, so that only one
    // that climbs out of the search path is refused.
    static std::string SearchName(const char* name) {
        std::string text = name ? name : "";
        std::replace(text.begin(), text.end(), '\\', '/');
        return std::filesystem::path(text).lexically_normal().generic_string();
    }

    twFileSystem& files;
};

veTerrainVertex ConvertVertex(const aiMesh& mesh, unsigned index) {
    veTerrainVertex vertex{};
    const aiVector3D& position = mesh.mVertices[index];
    vertex.position[0] = position.x;
    vertex.position[1] = position.y;
    vertex.position[2] = position.z;
    if (mesh.mNormals) {
        vertex.normal[0] = mesh.mNormals[index].x;
        vertex.normal[1] = mesh.mNormals[index].y;
        vertex.normal[2] = mesh.mNormals[index].z;
    }
    if (mesh.mTextureCoords[0]) {
        // Model formats grow v upwards; a Broadmap's t grows downwards.
        vertex.st[0] = mesh.mTextureCoords[0][index].x;
        vertex.st[1] = 1.0f - mesh.mTextureCoords[0][index].y;
    }
    return vertex;
}

// The mesh's vertices, converted, with those equal to the byte joined: the
// first of each stays, in order, and `joinedIndex` gets for every vertex of
// the mesh the index of the one that stands for it. The importer's own join
// compares vertices within a tolerance by sorting them in space, at half the
// cost of reading the file; the corners a model format repeats are equal
// all the same.
std::vector<veTerrainVertex> JoinedVertices(const aiMesh& mesh, std::vector<uint32_t>& joinedIndex) {
    std::vector<veTerrainVertex> joined;
    auto bytes = [&joined](uint32_t index) {
        return std::string_view(reinterpret_cast<const char*>(&joined[index]), sizeof(veTerrainVertex));
    };
    auto hash = [&bytes](uint32_t index) { return std::hash<std::string_view>()(bytes(index)); };
    auto equal = [&bytes](uint32_t a, uint32_t b) { return bytes(a) == bytes(b); };
    std::unordered_set<uint32_t, decltype(hash), decltype(equal)> firstOfEach(mesh.mNumVertices, hash, equal);
    joinedIndex.resize(mesh.mNumVertices);
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        joined.push_back(ConvertVertex(mesh, v));
        auto [first, isNew] = firstOfEach.insert(uint32_t(joined.size() - 1));
        if (!isNew) joined.pop_back();
        joinedIndex[v] = *first;
    }
    return joined;
}

}  // namespace

const veModelSurface* twModel::GetSurface(int index) const {
    return index >= 0 && index < int(surfaces.size()) ? &surfaces[size_t(index)] : nullptr;
}

void twModel::AddSurface(const veMaterial* material, std::vector<veTerrainVertex> vertices,
                         std::vector<uint32_t> indices) {
    geometry.push_back(std::make_unique<Geometry>(Geometry{std::move(vertices), std::move(indices)}));
    const Geometry& kept = *geometry.back();
    surfaces.push_back(
        {material, kept.vertices.data(), int(kept.vertices.size()), kept.indices.data(), int(kept.indices.size())});
}

veModel* twModelManager::FindModel(const char* rawName) {
    std::string name = rawName ? rawName : "";
    if (name.empty()) return nullptr;
    std::string fileName = name;
    std::replace(fileName.begin(), fileName.end(), '\\', '/');
    const char* refusal = twFileSystem::RefusalReason(fileName);
    std::string path = refusal ? "" : files.FindFile(fileName);
    int64_t timestamp = FileTimestamp(path);
    if (!path.empty()) files.NoteRead(fileName, path);
    auto known = current.find(name);
    if (known != current.end() && known->second->GetTimestamp() == timestamp) return known->second;

    std::string error = refusal ? refusal : "no such file in the game folders";
    std::unique_ptr<twModel> model = path.empty() ? nullptr : Import(name, fileName, timestamp, error);
    if (!model) {
        console.Warning("could not load model '%s': %s; using the placeholder model", name.c_str(), error.c_str());
        model = std::make_unique<twModel>(name, true, timestamp);
    }
    models.push_back(std::move(model));
    return current[name] = models.back().get();
}

std::unique_ptr<twModel> twModelManager::Import(const std::string& name, const std::string& fileName, int64_t timestamp,
                                                std::string& error) {
    Assimp::Importer importer;
    importer.SetIOHandler(new twAssimpFiles(files));  // the importer owns it
    const aiScene* scene =
        importer.ReadFile(fileName, aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_PreTransformVertices);
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        // Some readers give up on a file without saying why.
        const char* reason = importer.GetErrorString();
        error = reason[0] ? reason : "the importer read no model from it";
        return nullptr;
    }
    auto model = std::make_unique<twModel>(name, false, timestamp);
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh& mesh = *scene->mMeshes[m];
        std::vector<uint32_t> indices;
        for (unsigned f = 0; f < mesh.mNumFaces; ++f)
            if (mesh.mFaces[f].mNumIndices == 3)
                indices.insert(indices.end(), mesh.mFaces[f].mIndices, mesh.mFaces[f].mIndices + 3);
        if (indices.empty()) continue;  // points and lines
        std::vector<uint32_t> joinedIndex;
        std::vector<veTerrainVertex> vertices = JoinedVertices(mesh, joinedIndex);
        for (uint32_t& index : indices) index = joinedIndex[index];
        const aiMaterial* material =
            mesh.mMaterialIndex < scene->mNumMaterials ? scene->mMaterials[mesh.mMaterialIndex] : nullptr;
        model->AddSurface(FindMaterial(material ? material->GetName().C_Str() : ""), std::move(vertices),
                          std::move(indices));
    }
    return model;
}

const veMaterial* twModelManager::FindMaterial(const std::string& name) {
    int type = decls.GetDeclTypeFromName(DECL_MATERIAL);
    // Every surface has a material: a nameless one is the default material "_default".
    return static_cast<const veMaterial*>(decls.FindDecl(type, name.empty() ? "_default" : name.c_str(), true));
}
