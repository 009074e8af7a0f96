// Terrain models through Assimp: surfaces, 64-byte vertices, t = 1 - v, materials
// and their Broadmaps, the placeholder for what cannot be loaded.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/test_host.h"

namespace {

// Loads small terrain models by name through a test host and checks what comes back: geometry,
// materials, shared vertices, reloading and refusals. A test asks Models() for a veModel and reads
// its surfaces directly; some tests first write the model file through the test host. Where a load
// should be complained about, the call runs inside CaptureStderr and the warning text is searched.
// GoogleTest builds a new fixture for each test, so one test's host is not reused by the next.
class ModelManagerTest : public testing::Test {
protected:
    twTestHost test{{SourcePath("tests/host/data")}};
    twModelManager& Models() { return *test.Host().models; }
};

// Returns the first vertex at exactly this position, or null. Comparing floats with == works
// because the tests ask for small whole numbers, which floats hold exactly. Where a seam splits a
// position into several vertices, the later ones are not reported.
const veTerrainVertex* VertexAt(const veModelSurface& surface, float x, float y, float z) {
    for (int i = 0; i < surface.numVertices; ++i) {
        const float* p = surface.vertices[i].position;
        if (p[0] == x && p[1] == y && p[2] == z) return &surface.vertices[i];
    }
    return nullptr;
}

TEST_F(ModelManagerTest, AnOBJGivesItsSurfacesWithMaterialsAndFlippedT) {
    veModel* model = Models().FindModel("models/grid.obj");
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->IsDefaultModel());
    EXPECT_STREQ(model->GetName(), "models/grid.obj");
    EXPECT_GT(model->GetTimestamp(), 0);
    ASSERT_EQ(model->GetNumSurfaces(), 2);

    const veModelSurface& terrain = *model->GetSurface(0);
    EXPECT_EQ(terrain.numVertices, 9);
    // 24 indices are eight triangles over nine vertices, so corners must have been joined:
    // unjoined, there would be 24 vertices.
    EXPECT_EQ(terrain.numIndices, 24);
    // The bounds start inside out, so the first vertex replaces all six values and the loop needs
    // no special first step.
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < terrain.numVertices; ++i)
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], terrain.vertices[i].position[axis]);
            high[axis] = std::max(high[axis], terrain.vertices[i].position[axis]);
        }
    EXPECT_EQ(std::vector<float>(low, low + 3), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(std::vector<float>(high, high + 3), (std::vector<float>{10, 10, 2}));
    for (int i = 0; i < terrain.numIndices; ++i) EXPECT_LT(terrain.indices[i], 9u);

    // The corner with v = 0 lies at t = 1; the far corner with v = 1 at t = 0. Read
    // through the byte offsets that GL vertex arrays use.
    const veTerrainVertex* origin = VertexAt(terrain, 0, 0, 0);
    const veTerrainVertex* far = VertexAt(terrain, 0, 10, 2);
    // Stops here if either corner is absent, since both pointers are read below.
    ASSERT_TRUE(origin && far);
    float st[2];
    memcpy(st, reinterpret_cast<const char*>(origin) + 48, sizeof(st));
    EXPECT_EQ(st[0], 0.0f);
    EXPECT_EQ(st[1], 1.0f);
    memcpy(st, reinterpret_cast<const char*>(far) + 48, sizeof(st));
    EXPECT_EQ(st[1], 0.0f);
    EXPECT_EQ(reinterpret_cast<const char*>(&terrain.vertices[1]) - reinterpret_cast<const char*>(&terrain.vertices[0]),
              64);

    ASSERT_NE(terrain.material, nullptr);
    EXPECT_STREQ(terrain.material->GetName(), "tests/terrain");
    ASSERT_EQ(terrain.material->GetNumStages(), 1);
    EXPECT_STREQ(terrain.material->GetStageBroadmap(0), "maps/demo");

    const veModelSurface& rim = *model->GetSurface(1);
    EXPECT_EQ(rim.numVertices, 3);
    EXPECT_EQ(rim.numIndices, 3);
    EXPECT_STREQ(rim.material->GetName(), "tests/plain");
    EXPECT_STREQ(rim.material->GetStageBroadmap(0), "");
    EXPECT_EQ(model->GetSurface(2), nullptr);

    // While the file is unchanged, the same name must give back the same object.
    EXPECT_EQ(Models().FindModel("models/grid.obj"), model);
}

TEST_F(ModelManagerTest, CornersAreSharedOnlyWhereEveryAttributeIsEqual) {
    // Two triangles over the same four points: along their shared edge one
    // corner has the same texture coordinate in both, the other a seam.
    test.WriteFile("models/seam.obj",
                   "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                   "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.5 0.5\n"
                   "f 1/1 2/2 3/3\nf 1/1 3/5 4/4\n");
    const veModelSurface& surface = *Models().FindModel("models/seam.obj")->GetSurface(0);
    // Six corners but five vertices: position 3 comes once with texture coordinate 3 and once with
    // 5, while the pair 1/1 occurs in both faces. The indices follow the order of the faces, so
    // indices 2 and 4 are the two sides of the seam.
    ASSERT_EQ(surface.numIndices, 6);
    EXPECT_EQ(surface.numVertices, 5);
    EXPECT_EQ(surface.indices[0], surface.indices[3]);  // the corner at the origin is one vertex
    EXPECT_NE(surface.indices[2], surface.indices[4]);  // the seam keeps two
    for (int i = 0; i < surface.numIndices; ++i) EXPECT_LT(surface.indices[i], 5u);
}

TEST_F(ModelManagerTest, AChangedFileIsLoadedAgainWhileTheOldModelStaysValid) {
    test.WriteFile("models/copy.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    veModel* first = Models().FindModel("models/copy.obj");
    ASSERT_EQ(first->GetNumSurfaces(), 1);
    EXPECT_TRUE(first->GetSurface(0)->material->IsDefault());  // no material: the default one

    std::string path = test.SavePath() + "/models/copy.obj";
    std::ofstream(path, std::ios::app) << "v 1 1 0\nf 2 4 3\n";
    // Moves the file's time ten seconds past the one the first model recorded. The append alone
    // could fall within the same second and leave the timestamp as it was.
    struct utimbuf later = {first->GetTimestamp() + 10, first->GetTimestamp() + 10};
    utime(path.c_str(), &later);
    veModel* second = Models().FindModel("models/copy.obj");
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetSurface(0)->numIndices, 6);
    // The first model must still be readable after the reload, with its one triangle, for callers
    // that hold the old pointer.
    EXPECT_EQ(first->GetSurface(0)->numIndices, 3);
}

TEST_F(ModelManagerTest, WhatCannotBeLoadedIsThePlaceholderWithTheReason) {
    struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"models/broken.lwo", "LWO: The file is too small"},  // Assimp's own words
        {"models/broken.ase", "the importer read no model from it"},
        {"models/missing.obj", "no such file in the game folders"},
        {"../models/grid.obj", "may not leave the game folders"},
    };
    for (const auto& c : cases) {
        veModel* model = nullptr;
        std::string warnings = CaptureStderr([&] { model = Models().FindModel(c.name); });
        ASSERT_NE(model, nullptr) << c.name;
        EXPECT_TRUE(model->IsDefaultModel());
        EXPECT_EQ(model->GetNumSurfaces(), 0);
        // The prefix ties the warning to the requested name; the text after it is the reason.
        std::string prefix = std::string("could not load model '") + c.name + "': ";
        size_t at = warnings.find(prefix);
        ASSERT_NE(at, std::string::npos) << warnings;
        std::string reason = warnings.substr(at + prefix.size());
        EXPECT_NE(reason.find(c.reason), std::string::npos) << warnings;
        // With no reason, the first character after the prefix that is not a space would be the
        // semicolon of "; using the placeholder", and both searches would give the same position.
        EXPECT_NE(reason.find_first_not_of(' '), reason.find("; using the placeholder"))
            << "empty reason: " << warnings;
    }
    // An empty or null name is no request for a model: the answer is null, not the placeholder.
    EXPECT_EQ(Models().FindModel(""), nullptr);
    EXPECT_EQ(Models().FindModel(nullptr), nullptr);
}

TEST_F(ModelManagerTest, NamesInsideAModelObeyTheFileSystemsRules) {
    // The importer reads a model's material library through the host's file
    // system: one beside the model is read, one that climbs out of the search
    // path, or leads out of it through a link, is refused by name.
    twTempFolder outside("twoutside");
    outside.WriteFile("lib.mtl", "newmtl secret\n");
    // The folder must exist first, because create_symlink makes no parent folders and throws when
    // it fails.
    std::filesystem::create_directories(test.SavePath() + "/materials");
    std::filesystem::create_symlink(outside.Path() + "/lib.mtl", test.SavePath() + "/materials/linked.mtl");
    test.WriteFile("materials/lib.mtl", "newmtl fromlib\nKd 1 1 1\n");
    const std::string triangle = "usemtl fromlib\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    test.WriteFile("models/inside.obj", "mtllib ../materials/lib.mtl\n" + triangle);
    // Resolved from models/, the first step up is spent on leaving that folder, so the name in the
    // expected warning has one .. fewer than this line.
    test.WriteFile("models/climbs.obj", "mtllib ../../../../../../../../etc/passwd\n" + triangle);
    test.WriteFile("models/linked.obj", "mtllib ../materials/linked.mtl\n" + triangle);
    struct {
        const char* model;
        const char* warning;  // null when none
    } cases[] = {
        {"models/inside.obj", nullptr},
        {"models/climbs.obj", "refused file name '../../../../../../../etc/passwd'"},
        {"models/linked.obj", "refused file 'materials/linked.mtl': its real path"},
    };
    for (const auto& c : cases) {
        veModel* model = nullptr;
        std::string warnings = CaptureStderr([&] { model = Models().FindModel(c.model); });
        ASSERT_NE(model, nullptr) << c.model;
        EXPECT_FALSE(model->IsDefaultModel()) << c.model << ": the geometry still loads\n" << warnings;
        if (c.warning == nullptr)
            EXPECT_EQ(warnings.find("refused"), std::string::npos) << c.model << "\n" << warnings;
        else
            EXPECT_NE(warnings.find(c.warning), std::string::npos) << c.model << "\n" << warnings;
    }
}

}  // namespace
