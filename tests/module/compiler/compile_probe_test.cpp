// The compile run in process, through a renderer that exists only for these
// tests: which nodes render for which destination in each pass, what each
// area's and the whole terrain's render target set holds, where an area's
// pixels land in the block files, and a GL out-of-memory error ending the
// compile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "draw/ar_render_targets.h"
#include "gl/ar_gl_table.h"
#include "host/gl/render_state.h"
#include "lib/ve_lexer.h"
#include "lib/ve_surface.h"
#include "module/compiler/compile_support.h"
#include "services/host_services.h"
#include "support/test_host.h"
#include "surfacetree/document/ar_block_reader.h"
#include "surfacetree/document/ar_node.h"
#include "surfacetree/renderers/ar_node_visual.h"
#include "tool/ar_tilewright.h"

namespace {

using namespace arSurfaceTree;

// What the probe saw in one Render call.
struct ProbeCall {
    std::string node;
    int destination;
    uint32_t flags;
    float rectangle[4];
    float bounds[4];
    int triangles;
    bool flattened;  // every area vertex at z = 0 and x, y given by s, t over the model's box
    int size;
    float scale;
};

// A render state whose next error check reports an error chosen by the test.
class InjectedError : public twRenderState {
public:
    int GetGLError(bool clear) override {
        if (injected == 0) return twRenderState::GetGLError(clear);
        int code = injected;
        if (clear) injected = 0;
        return code;
    }
    int injected = 0;
};

}  // namespace

// Records every call. Keywords: "paint" fills the diffuse output with
// (s0, t0, 0.25) and the local output with (t0, s0, 0.75) of the area's
// rectangle; "outOfMemoryAt N" makes the GL report out of memory after this
// probe's first call once the probes have been called N times; "surfaceType
// NAME" gives the node a surface type.
class compileProbe : public arNode_Visual {
public:
    AR_CLASS_TYPE(compileProbe)
    AR_CLASS_CREATABLE(compileProbe)
    AR_CLASS_CLONEABLE(compileProbe)

    bool Save(veFile& file) const override { return true; }
    bool Load(veLexer& lexer) override {
        return arReadKeywordBlock(lexer, "compileProbe::Load", [&](const veToken& keyword) {
            if (keyword.Icmp("paint") == 0) {
                paint = true;
                return arKeyword::Taken;
            }
            if (keyword.Icmp("surfaceType") == 0) {
                veToken value;
                if (lexer.ReadToken(value)) SurfaceType().Set(value);
                return arKeyword::Taken;
            }
            if (keyword.Icmp("outOfMemoryAt") != 0) return arKeyword::Unknown;
            outOfMemoryAt = lexer.ParseInt();
            return arKeyword::Taken;
        });
    }
    bool Render(arRenderTargets& targets) override;

    bool paint = false;
    int outOfMemoryAt = -1;

    static std::vector<ProbeCall> calls;
    static InjectedError* renderState;

private:
    void Fill(int attachment, float red, float green, float blue, arRenderTargets& targets) const;
};

AR_REGISTER_CLASS(compileProbe, arNode_Visual)

std::vector<ProbeCall> compileProbe::calls;
InjectedError* compileProbe::renderState = nullptr;

namespace {

// The small example terrain spans 1024 x 1024 units, with s along x and t against y.
bool Flattened(const veSurface& area) {
    for (const veTerrainVertex& vertex : area.Vertices())
        if (vertex.position[2] != 0 || std::fabs(vertex.position[0] - 1024 * vertex.st[0]) > 1e-3f ||
            std::fabs(vertex.position[1] - 1024 * (1 - vertex.st[1])) > 1e-3f)
            return false;
    return true;
}

}  // namespace

bool compileProbe::Render(arRenderTargets& targets) {
    ProbeCall call{GetTreeNode()->GetName().c_str(),
                   targets.destination,
                   targets.flags,
                   {},
                   {},
                   targets.areaSurface->NumTriangles(),
                   Flattened(*targets.areaSurface),
                   targets.size,
                   targets.scale};
    std::copy(targets.rectangle, targets.rectangle + 4, call.rectangle);
    std::copy(targets.bounds, targets.bounds + 4, call.bounds);
    if (outOfMemoryAt >= 0 && int(calls.size()) >= outOfMemoryAt) {
        renderState->injected = 0x505;
        outOfMemoryAt = -1;
    }
    calls.push_back(call);
    if (paint && targets.destination == DESTINATION_DIFFUSE)
        Fill(targets.outputAttachment, targets.rectangle[0], targets.rectangle[1], 0.25f, targets);
    if (paint && targets.destination == DESTINATION_LOCAL)
        Fill(targets.localAttachment, targets.rectangle[1], targets.rectangle[0], 0.75f, targets);
    return true;
}

void compileProbe::Fill(int attachment, float red, float green, float blue, arRenderTargets& targets) const {
    targets.framebuffer->SelectColorAttachment(attachment);
    gl.glClearColor(red, green, blue, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    hostFramebufferManager->BindDefault();
}

namespace {

namespace fs = std::filesystem;

// A tree over the small example terrain: "a" and "b" render, "hidden" (with
// its child) is hidden; "plain" has no renderer.
std::string ProbeTree(const std::string& aKeywords, const std::string& bKeywords) {
    return "version 5\n{\n\tmodel \"models/terrain/small.obj\"\n}\n"
           "arRootNode \"Root\" {\n"
           "\tarNode \"a\" { renderer compileProbe { { " +
           aKeywords +
           " } } }\n"
           "\tarNode \"hidden\" { visible 0 renderer compileProbe { { } }\n"
           "\t\tarNode \"child\" { renderer compileProbe { { } } } }\n"
           "\tarNode \"plain\" { arNode \"b\" { renderer compileProbe { { " +
           bKeywords +
           " } } } }\n"
           "}\n";
}

class CompileProbe : public twInProcessCompileTest {
protected:
    CompileProbe() : twInProcessCompileTest({SourcePath("examples/small")}) {}
    void SetUp() override {
        twInProcessCompileTest::SetUp();
        savedRenderState = hostRenderState;
        hostRenderState = &renderState;
        compileProbe::renderState = &renderState;
        compileProbe::calls.clear();
    }
    void TearDown() override { hostRenderState = savedRenderState; }

    // The files the compile wrote beside the tree.
    std::vector<std::string> MapFiles() const {
        std::vector<std::string> files = FilesUnder(testHost.SavePath() + "/maps");
        files.erase(std::remove(files.begin(), files.end(), "probe.sft"), files.end());
        return files;
    }

    InjectedError renderState;
    HostRenderState* savedRenderState = nullptr;
};

struct TraversalCase {
    const char* options;
    size_t repeats;                    // areas of the texture pass, or 1 for the whole terrain
    std::vector<std::string> perArea;  // node:destination (and /flags for the detail mask), in order
};

const TraversalCase traversalCases[] = {
    {"", 64, {"a:0", "b:0", "a:1", "a:2", "b:1", "b:2"}},
    {"-renderHidden ",
     64,
     {"a:0", "hidden:0", "child:0", "b:0", "a:1", "a:2", "hidden:1", "hidden:2", "child:1", "child:2", "b:1", "b:2"}},
    // Heightmap, diffuse, surface type; then the heightmap and the four channels of the detail mask.
    {"-notex -stm -dtm ",
     1,
     {"a:0", "b:0", "a:1", "b:1", "a:4", "b:4", "a:0", "b:0", "a:5/4", "b:5/4", "a:5/8", "b:5/8", "a:5/16", "b:5/16",
      "a:5/32", "b:5/32"}},
    {"-notex -stm -renderHidden ",
     1,
     {"a:0", "hidden:0", "child:0", "b:0", "a:1", "hidden:1", "child:1", "b:1", "a:4", "hidden:4", "child:4", "b:4"}},
};

class CompileTraversal : public CompileProbe, public ::testing::WithParamInterface<TraversalCase> {};

TEST_P(CompileTraversal, HiddenNodesAndTheDestinationsOfEachPass) {
    const TraversalCase& c = GetParam();
    testHost.WriteFile("maps/probe.sft", ProbeTree("surfaceType grass", ""));
    ASSERT_TRUE(Compile(std::string(c.options) + "maps/probe")) << output;
    const size_t perArea = c.perArea.size();
    ASSERT_EQ(c.repeats * perArea, compileProbe::calls.size());
    for (size_t i = 0; i < compileProbe::calls.size(); ++i) {
        const ProbeCall& call = compileProbe::calls[i];
        std::string seen = call.node + ":" + std::to_string(call.destination);
        if (call.destination == DESTINATION_DETAIL_MASK) seen += "/" + std::to_string(call.flags);
        ASSERT_EQ(c.perArea[i % perArea], seen) << "call " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CompileTraversal, ::testing::ValuesIn(traversalCases));

// Quads of the small terrain touching area row or column `index` at 4096: a
// quad covers 1024 texels, and one that ends or starts on the area's border
// counts.
int QuadsUnderArea(int index) { return index == 0 || index == 7 ? 1 : 2; }

TEST_F(CompileProbe, EachAreaGetsItsRectangleAndTheFlattenedTrianglesUnderIt) {
    testHost.WriteFile("maps/probe.sft", ProbeTree("", ""));
    ASSERT_TRUE(Compile("maps/probe")) << output;
    int area = 0;
    for (const ProbeCall& call : compileProbe::calls) {
        if (call.node != "a" || call.destination != 0) continue;
        int row = area / 8, column = area % 8;
        ++area;
        EXPECT_EQ((std::vector<float>{column / 8.0f, row / 8.0f, (column + 1) / 8.0f, (row + 1) / 8.0f}),
                  std::vector<float>(call.rectangle, call.rectangle + 4))
            << "area " << row << ", " << column;
        EXPECT_EQ(2 * QuadsUnderArea(row) * QuadsUnderArea(column), call.triangles) << row << ", " << column;
        EXPECT_TRUE(call.flattened) << row << ", " << column;
    }
    EXPECT_EQ(64, area);
    // Area (0, 0) lies over the quad at x 0 to 256 and, t running against y, y 768 to 1024.
    EXPECT_EQ((std::vector<float>{0, 768, 256, 1024}),
              std::vector<float>(compileProbe::calls[0].bounds, compileProbe::calls[0].bounds + 4));
}

TEST_F(CompileProbe, TheWholeTerrainPassesRenderTheWholeTerrainAtOnce) {
    testHost.WriteFile("maps/probe.sft", ProbeTree("surfaceType grass", ""));
    ASSERT_TRUE(Compile("-notex -stm -dtm maps/probe")) << output;
    ASSERT_FALSE(compileProbe::calls.empty());
    for (const ProbeCall& call : compileProbe::calls) {
        EXPECT_EQ((std::vector<float>{0, 0, 1, 1}), std::vector<float>(call.rectangle, call.rectangle + 4));
        EXPECT_EQ((std::vector<float>{0, 0, 1024, 1024}), std::vector<float>(call.bounds, call.bounds + 4));
        EXPECT_EQ(32, call.triangles) << "every triangle of the small terrain";
        EXPECT_FALSE(call.flattened) << "the terrain as modelled";
        EXPECT_EQ(1024, call.size);
        EXPECT_EQ(0.25f, call.scale) << "1024 units wide: a span of 4096";
    }
}

TEST_F(CompileProbe, AreaPixelsLandAtTheirPlaceInTheBlockFiles) {
    // Block (1, 0) of an 8192 Broadmap: bx runs along t, by along s.
    testHost.WriteFile("maps/probe.sft", ProbeTree("", "paint"));
    ASSERT_TRUE(Compile("-r 8192 -rx 1 2 -ry 0 1 maps/probe")) << output;
    ASSERT_EQ((std::vector<std::string>{"probe_d_1_0.tga", "probe_local_1_0.tga"}), MapFiles());
    std::vector<uint8_t> diffuse = ReadBytes(testHost.SavePath() + "/maps/probe_d_1_0.tga");
    std::vector<uint8_t> local = ReadBytes(testHost.SavePath() + "/maps/probe_local_1_0.tga");
    auto byte = [](float value) { return uint8_t(std::lround(value * 255)); };
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            float s0 = column / 16.0f, t0 = 0.5f + row / 16.0f;
            for (int corner : {0, 511}) {
                int s = 512 * column + corner, t = 512 * row + corner;
                EXPECT_EQ((std::array<uint8_t, 3>{byte(0.25f), byte(t0), byte(s0)}), BlockTexel(diffuse, s, t))
                    << "diffuse area " << row << ", " << column;
                EXPECT_EQ((std::array<uint8_t, 3>{byte(0.75f), byte(s0), byte(t0)}), BlockTexel(local, s, t))
                    << "local area " << row << ", " << column;
            }
        }
}

TEST_F(CompileProbe, OutOfMemoryAbandonsTheBlockAndEndsTheCompile) {
    // Six calls an area: the probes' call 96 is a's first in block (0, 0), area 16 (row 2, column 0).
    testHost.WriteFile("maps/probe.sft", ProbeTree("outOfMemoryAt 96", ""));
    EXPECT_FALSE(Compile("-r 8192 maps/probe")) << output;
    for (const char* text : {"arTilewrightWorker::RenderNode: node 'a' generated an OpenGL warning: "
                             "'GL_OUT_OF_MEMORY: Try adjusting your render cache sizes.'",
                             "\n--- Done in ", "--- Cleaning up ---\n", "Terminating render...\n"})
        EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
    EXPECT_EQ(output.find("Rendering Surface Tree: Area ( 2, 1 )"), std::string::npos) << output;
    EXPECT_EQ(output.find("Rendering block ( 0, 1 )"), std::string::npos) << output;
    EXPECT_EQ(output.find("seconds for tilewright"), std::string::npos) << output;
    EXPECT_TRUE(MapFiles().empty()) << "neither the block nor its temporary files stay";

    // The framebuffer went back: the next compile gets it again.
    testHost.WriteFile("maps/probe.sft", ProbeTree("", ""));
    EXPECT_TRUE(Compile("maps/probe")) << output;
    EXPECT_EQ((std::vector<std::string>{"probe_d_0_0.tga", "probe_local_0_0.tga"}), MapFiles());
}

struct WholeTerrainMemoryCase {
    const char* options;
    const char* passRun;     // printed by the pass that runs out of memory
    const char* passNotRun;  // printed only by a pass after it
};

const WholeTerrainMemoryCase wholeTerrainMemoryCases[] = {
    {"-notex -stm -dtm ", "--- Gathering Surface Types ---", "--- Gathering Detail Textures ---"},
    {"-notex -dtm ", "--- Gathering Detail Textures ---", "--- Generating Detail Texture ---"},
};

class WholeTerrainOutOfMemory : public CompileProbe, public ::testing::WithParamInterface<WholeTerrainMemoryCase> {};

TEST_P(WholeTerrainOutOfMemory, EndsTheCompileWithoutAFile) {
    const WholeTerrainMemoryCase& c = GetParam();
    testHost.WriteFile("maps/probe.sft", ProbeTree("surfaceType grass outOfMemoryAt 0", ""));
    EXPECT_FALSE(Compile(std::string(c.options) + "maps/probe")) << output;
    for (const char* text : {c.passRun,
                             "arTilewrightWorker::RenderNode: node 'a' generated an OpenGL warning: "
                             "'GL_OUT_OF_MEMORY: Try adjusting your render cache sizes.'",
                             "--- Cleaning up ---\n", "Terminating render...\n"})
        EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
    EXPECT_EQ(output.find(c.passNotRun), std::string::npos) << output;
    EXPECT_EQ(output.find("seconds for tilewright"), std::string::npos) << output;
    EXPECT_TRUE(MapFiles().empty());
    EXPECT_TRUE(FilesUnder(testHost.SavePath() + "/broadmaps").empty());

    // The framebuffer went back: the next compile gets it again.
    testHost.WriteFile("maps/probe.sft", ProbeTree("surfaceType grass", ""));
    EXPECT_TRUE(Compile(std::string(c.options) + "maps/probe")) << output;
}

INSTANTIATE_TEST_SUITE_P(Passes, WholeTerrainOutOfMemory, ::testing::ValuesIn(wholeTerrainMemoryCases));

}  // namespace
