// Compiles that paint, end to end through twhost on real GL: image renderers
// over the small terrain, and a block of the demo.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "module/compiler/compile_support.h"
#include "support/targa.h"

namespace {

// A 256 x 256 image whose red rises by one per column; green and blue fixed.
std::string GradientImage() {
    return twTarga::TrueColour(256, 256, [](int x, int) { return twRGB{uint8_t(x), 64, 32}; }).Bytes();
}

// A node whose image renderer lays textures/<name>.tga once over the terrain's
// own texture coordinates.
std::string ImageNode(const std::string& name, bool visible) {
    return ImageLayerNode(name,
                          ImageSlot("diffuse", "textures/" + name + ".tga") +
                              "\t\t\t\ttexScale ( 1 1 )\n\t\t\t\tclamp\n\t\t\t\tblend \"blend\"\n",
                          visible);
}

class PaintedCompile : public twCompileTest {
protected:
    // maps/painted.sft over the small example's terrain, with these nodes.
    void WriteTree(const std::string& nodes) const {
        WriteFile("maps/painted.sft",
                  "version 5\n{\n\tmodel \"models/terrain/small.obj\"\n}\n"
                  "arRootNode \"Root\" {\n" +
                      nodes + "}\n");
    }
    twCommandResult CompileTree(const std::string& options = "") const {
        return Compile({SourcePath("examples/small")}, options + "maps/painted");
    }
};

TEST_F(PaintedCompile, MeshImageRendererLaysAGradientSeamlesslyAcrossAreas) {
    WriteFile("textures/gradient.tga", GradientImage());
    WriteTree(ImageNode("gradient", true));
    twCommandResult result = CompileTree();
    ASSERT_EQ(0, result.status) << result.output;
    std::vector<uint8_t> diffuse = MapFile("painted_d_0_0.tga");
    ASSERT_EQ(blockFileSize, diffuse.size());

    // The small terrain's texture coordinates cover the Broadmap once: 16
    // texels of the block to one column of the image, sampled at texel centres.
    for (int t : {0, 511, 512, 2047, 2048, 4095}) {
        int previousRed = -1;
        for (int s = 0; s < 4096; ++s) {
            std::array<uint8_t, 3> texel = BlockTexel(diffuse, s, t);
            double expected = std::clamp((s + 0.5) / 16 - 0.5, 0.0, 255.0);
            ASSERT_NEAR(expected, texel[2], 1.0) << "red at " << s << ", " << t;
            ASSERT_NEAR(64, texel[1], 1) << s << ", " << t;
            ASSERT_NEAR(32, texel[0], 1) << s << ", " << t;
            if (previousRed >= 0) {
                ASSERT_LE(std::abs(texel[2] - previousRed), 1) << "a step at " << s << ", " << t;
            }
            previousRed = texel[2];
        }
    }
    // Down a column, across every area row's border, nothing changes.
    for (int s : {100, 2000, 4000})
        for (int t = 1; t < 4096; ++t)
            ASSERT_EQ(BlockTexel(diffuse, s, 0), BlockTexel(diffuse, s, t)) << s << ", " << t;
    // Without a local image the normals stay flat.
    EXPECT_EQ(0u, TexelsOtherThan(MapFile("painted_local_0_0.tga"), {255, 128, 128}));
}

// The passes the image renderer leaves out (st_leaveOutIdlePasses 1) change no
// byte of a block: a layer without a mask, whose distribution is drawn once
// and whose composite replaces the colour below; a layer whose distribution
// covers only part of the map, handed down to layers below it without masks
// of their own (one opaque, which must not replace the colour below); and a
// parallel layer under the same distribution, whose composite is its
// distribution.
TEST_F(PaintedCompile, PassesLeftOutChangeNoByte) {
    WriteFile("textures/gradient.tga", GradientImage());
    WriteFile("textures/bumps.tga", twTarga::TrueColour(32, 32, [](int x, int y) {
                                        return twRGB{uint8_t(128 + 90 * std::sin(x * 0.4)),
                                                     uint8_t(128 + 90 * std::cos(y * 0.3)), 220};
                                    }).Bytes());
    // Nothing on the left half of the map, a ramp up on the right half.
    WriteFile("textures/right.tga", twTarga::TrueColour(256, 256, [](int x, int) {
                                        auto level = uint8_t(x < 128 ? 0 : 2 * (x - 128) + 1);
                                        return twRGB{level, level, level};
                                    }).Bytes());
    std::string below = ImageLayerNode("below", ImageSlot("diffuse", "textures/gradient.tga") +
                                                    ImageSlot("local", "textures/bumps.tga") + "\t\t\t\ttexScale ( 3 3 )\n");
    std::string handedDown = ImageLayerNode("handed down", ImageSlot("diffuse", "textures/bumps.tga") +
                                                               "\t\t\t\ttexScale ( 5 5 )\n\t\t\t\tblend \"multiply\"\n");
    std::string partial = ImageLayerNode(
        "partial", ImageSlot("diffuse", "textures/bumps.tga") + ImageSlot("local", "textures/bumps.tga") +
                       ImageSlot("distribution", "textures/right.tga") +
                       "\t\t\t\ttexScale ( 2 2 )\n\t\t\t\trampWidth 0.5\n\t\t\t\tpropagateDistribution\n");
    std::string parallel = ImageLayerNode("parallel", ImageSlot("diffuse", "textures/gradient.tga") +
                                                          ImageSlot("local", "textures/bumps.tga") +
                                                          ImageSlot("distribution", "textures/right.tga") +
                                                          "\t\t\t\ttexScale ( 4 4 )\n");
    parallel.replace(parallel.find("\"mesh\""), 6, "\"parallelTopDown\"");
    std::string handedDownOpaque =
        ImageLayerNode("handed down opaque", ImageSlot("diffuse", "textures/gradient.tga") + "\t\t\t\ttexScale ( 7 7 )\n");
    // The layers below the partial one go inside its node.
    partial.insert(partial.rfind("\t}\n"), handedDown + handedDownOpaque);
    WriteTree(below + partial + parallel);

    std::vector<uint8_t> files[2][2];
    for (int leaveOut : {0, 1}) {
        twCommandResult result = Compile({SourcePath("examples/small")}, "maps/painted",
                                         "--set st_leaveOutIdlePasses=" + std::to_string(leaveOut));
        ASSERT_EQ(0, result.status) << result.output;
        files[leaveOut][0] = MapFile("painted_d_0_0.tga");
        files[leaveOut][1] = MapFile("painted_local_0_0.tga");
        ASSERT_EQ(blockFileSize, files[leaveOut][0].size());
    }
    EXPECT_TRUE(files[0][0] == files[1][0]) << "the diffuse blocks differ";
    EXPECT_TRUE(files[0][1] == files[1][1]) << "the local blocks differ";
}

struct HiddenCase {
    const char* options;
    std::array<uint8_t, 3> diffuse;  // blue, green, red at texel (2048, 2048)
};

const HiddenCase hiddenCases[] = {
    {"", {32, 64, 128}},                 // the gradient, half way
    {"-renderHidden ", {200, 100, 50}},  // the hidden cover over it
};

class HiddenNode : public PaintedCompile, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenNode, PaintsOnlyWithRenderHidden) {
    WriteFile("textures/gradient.tga", GradientImage());
    WriteFile("textures/cover.tga", twTarga::TrueColour(4, 4, [](int, int) { return twRGB{50, 100, 200}; }).Bytes());
    WriteTree(ImageNode("gradient", true) + ImageNode("cover", false));
    twCommandResult result = CompileTree(GetParam().options);
    ASSERT_EQ(0, result.status) << result.output;
    std::array<uint8_t, 3> texel = BlockTexel(MapFile("painted_d_0_0.tga"), 2048, 2048);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(GetParam().diffuse[channel], texel[channel], 1) << "channel " << channel;
}

INSTANTIATE_TEST_SUITE_P(Cases, HiddenNode, ::testing::ValuesIn(hiddenCases));

// The demo's generated assets in a folder of their own, its tree from the examples.
class DemoCompile : public twCompileTest {
protected:
    static void SetUpTestSuite() {
        assets = std::make_unique<twTempFolder>("twdemo");
        generation = RunCommand(BinaryPath("make_demo_assets") + " " + assets->Path());
    }
    static void TearDownTestSuite() { assets.reset(); }
    void SetUp() override { ASSERT_EQ(0, generation.status) << generation.output; }

    twCommandResult CompileDemoBlock() const {
        return Compile({assets->Path(), SourcePath("examples/demo")}, "-r 8192 -rx 0 1 -ry 0 1 maps/demo");
    }

    static std::unique_ptr<twTempFolder> assets;
    static twCommandResult generation;
};

std::unique_ptr<twTempFolder> DemoCompile::assets;
twCommandResult DemoCompile::generation;

TEST_F(DemoCompile, TwoCompilesOfABlockWriteIdenticalBytes) {
    twCommandResult first = CompileDemoBlock();
    ASSERT_EQ(0, first.status) << first.output;
    std::vector<uint8_t> diffuse = MapFile("demo_d_0_0.tga");
    std::vector<uint8_t> local = MapFile("demo_local_0_0.tga");
    ASSERT_EQ(blockFileSize, diffuse.size());
    // Painted: neither image is its clear colour.
    EXPECT_GT(TexelsOtherThan(diffuse, {0, 128, 255}), blockFileSize / 3 / 2);
    EXPECT_GT(TexelsOtherThan(local, {255, 128, 128}), blockFileSize / 3 / 2);

    twCommandResult second = CompileDemoBlock();
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_TRUE(diffuse == MapFile("demo_d_0_0.tga"));
    EXPECT_TRUE(local == MapFile("demo_local_0_0.tga"));
}

}  // namespace

namespace {

TEST_F(PaintedCompile, AMissingTextureAndBlendCompileWithOneFoldedWarning) {
    WriteFile("textures/gradient.tga", GradientImage());
    WriteTree(ImageNode("gradient", true) +
              "\tarNode \"lost\" {\n\t\tvisible 1\n\t\trenderer arImageRenderer {\n\t\t\t{\n"
              "\t\t\t\tdiffuse image arTextureTGA_Properties { name \"textures/nothere.tga\" }\n"
              "\t\t\t\tblend \"noSuchBlend\"\n\t\t\t}\n\t\t}\n\t}\n");
    twCommandResult result = CompileTree();
    ASSERT_EQ(0, result.status) << result.output;

    // Every area asks for the missing file: the warning is printed once and
    // the summary counts the repeats.
    const std::string warning = "arTextureTGA::Open : Failed to open 'textures/nothere.tga'";
    size_t first = result.output.find("WARNING: " + warning);
    ASSERT_NE(std::string::npos, first) << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("WARNING: " + warning, first + 1)) << result.output;
    // The 64 repeats and the missing blend, which is named once at load.
    EXPECT_NE(std::string::npos, result.output.find("--- 65 warnings while running tilewright ---")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("line 23: blend 'noSuchBlend' is not defined")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("  64 x " + warning)) << result.output;

    // The node without its image paints nothing: the gradient below shows through.
    std::vector<uint8_t> diffuse = MapFile("painted_d_0_0.tga");
    ASSERT_EQ(blockFileSize, diffuse.size());
    EXPECT_NEAR(64, BlockTexel(diffuse, 2048, 2048)[1], 1);
    EXPECT_NEAR(128, BlockTexel(diffuse, 2048, 2048)[2], 1);
}

}  // namespace
