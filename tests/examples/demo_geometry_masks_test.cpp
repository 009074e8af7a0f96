// The demo's rock and snow masks drawn on the GPU from the terrain, as its tree
// names them, against the generator's CPU masks of the same bands: away from
// the band edges they agree within 8 grey levels. The shares are printed and
// recorded, as figures of the compile's masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "examples/generated_demo.h"
#include "services/module_variables.h"
#include "support/test_compile.h"
#include "support/test_host.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_geometry_based.h"
#include "surfacetree/renderers/ar_node_visual.h"
#include "tool/ar_surface_tree_system.h"

using namespace arSurfaceTree;

namespace {

constexpr int agreement = 8;  // grey levels
constexpr int edgeReach = 2;  // texels around a band edge left out

class DemoGeometryMasksTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        demo = std::make_unique<twGeneratedDemo>();
        test = std::make_unique<twTestHost>(std::vector<std::string>{demo->folder.Path(), SourcePath("examples/demo")});
        if (demo->generation.status != 0 || !test->StartGL()) return;
        arConsoleVariable::RegisterStaticVariables();
        arSurfaceTreeSystem::Startup(true);
        root = std::make_unique<arRootNode>();
        loaded = root->LoadTree("maps/demo", false);
        if (loaded) compile = std::make_unique<twCompile>(*root);
    }
    static void TearDownTestSuite() {
        compile.reset();
        root.reset();
        if (loaded) arSurfaceTreeSystem::Shutdown();
        test.reset();
        demo.reset();
    }

    void SetUp() override {
        ASSERT_EQ(demo->generation.status, 0) << demo->generation.output;
        ASSERT_TRUE(loaded);
    }

    // The geometry-based distribution of the root's child named name, paged in.
    static arGeometryBased* GpuMask(const char* name) {
        for (int i = 0; i < root->NumChildren(); ++i) {
            arNode* node = root->GetChild(i);
            if (node->GetName() != name || node->GetRenderer() == nullptr) continue;
            auto* source = dynamic_cast<arGeometryBased*>(node->GetRenderer()->GetSlot(IMAGE_DISTRIBUTION).Source());
            const float whole[4] = {0, 0, 1, 1};
            return source != nullptr && source->PageIn(whole, 0, 4) ? source : nullptr;
        }
        return nullptr;
    }

    // A grey Targa of the generator, one byte per texel, rows top first.
    static std::vector<uint8_t> CpuMask(const std::string& name, int size) {
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        test->Host().files->LoadImage(name.c_str(), &pixels, &width, &height);
        std::vector<uint8_t> grey;
        if (pixels != nullptr && width == size && height == size)
            for (int i = 0; i < size * size; ++i) grey.push_back(pixels[i * 4]);
        test->Host().files->FreeImage(pixels);
        return grey;
    }

    struct Shares {
        double overall = 0;        // of every texel, within the agreement
        double awayFromEdges = 0;  // of the texels away from band edges, within the agreement
        double away = 0;           // of every texel, away from band edges
        double covered = 0;        // of every texel, covered on the CPU (above half)
    };

    // A texel lies away from band edges when the CPU mask is 0 all around it,
    // or 255 all around it, within edgeReach texels.
    static Shares Compare(const uint8_t* gpu, const std::vector<uint8_t>& cpu, int size) {
        long agreeing = 0, away = 0, awayAgreeing = 0, covered = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                int expected = cpu[size_t(y) * size_t(size) + size_t(x)];
                bool agrees = std::abs(int(gpu[size_t(y) * size_t(size) + size_t(x)]) - expected) <= agreement;
                agreeing += agrees;
                covered += expected > 127;
                bool level = expected == 0 || expected == 255;
                for (int dy = -edgeReach; dy <= edgeReach && level; ++dy)
                    for (int dx = -edgeReach; dx <= edgeReach && level; ++dx) {
                        int nx = std::clamp(x + dx, 0, size - 1), ny = std::clamp(y + dy, 0, size - 1);
                        level = cpu[size_t(ny) * size_t(size) + size_t(nx)] == expected;
                    }
                away += level;
                awayAgreeing += level && agrees;
            }
        double texels = double(size) * size;
        return {agreeing / texels, away > 0 ? double(awayAgreeing) / double(away) : 0, away / texels, covered / texels};
    }

    static std::unique_ptr<twGeneratedDemo> demo;
    static std::unique_ptr<twTestHost> test;
    static std::unique_ptr<arRootNode> root;
    static std::unique_ptr<twCompile> compile;
    static bool loaded;
};

std::unique_ptr<twGeneratedDemo> DemoGeometryMasksTest::demo;
std::unique_ptr<twTestHost> DemoGeometryMasksTest::test;
std::unique_ptr<arRootNode> DemoGeometryMasksTest::root;
std::unique_ptr<twCompile> DemoGeometryMasksTest::compile;
bool DemoGeometryMasksTest::loaded = false;

TEST_F(DemoGeometryMasksTest, TheGpuMasksAgreeWithTheGeneratorsAwayFromBandEdges) {
    for (const char* layer : {"rock", "snow"}) {
        SCOPED_TRACE(layer);
        arGeometryBased* gpu = GpuMask(layer);
        ASSERT_NE(gpu, nullptr);
        int size = gpu->GetWidth();
        std::vector<uint8_t> cpu = CpuMask(std::string("textures/demo/") + layer + "_mask.tga", size);
        ASSERT_EQ(cpu.size(), size_t(size) * size_t(size));
        Shares shares = Compare(gpu->GetTexture(), cpu, size);
        std::printf(
            "%s mask at %d x %d: %.2f%% of the texels within %d grey levels; %.2f%% of the %.2f%% away "
            "from band edges (%.2f%% covered)\n",
            layer, size, size, 100 * shares.overall, agreement, 100 * shares.awayFromEdges, 100 * shares.away,
            100 * shares.covered);
        RecordProperty(std::string(layer) + "AgreementAwayFromEdges", std::to_string(shares.awayFromEdges));
        RecordProperty(std::string(layer) + "Agreement", std::to_string(shares.overall));
        EXPECT_GT(shares.covered, 0.01) << "the band covers some of the terrain";
        EXPECT_GE(shares.awayFromEdges, 0.99);
        EXPECT_GE(shares.overall, 0.9) << "ramps included";
    }
}

}  // namespace
