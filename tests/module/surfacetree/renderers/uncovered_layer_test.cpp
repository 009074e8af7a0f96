// Passes the image renderer leaves out where they cannot change a byte
// (st_leaveOutIdlePasses 1). A layer whose distribution covers none of the
// area is left out of it; the coverage test that decides it; a parallel
// layer, whose blend reads only the composite's alpha, takes it from the
// distribution; a layer without a mask draws its distribution once, and
// where that is 1 everywhere under plain alpha blending its composite
// replaces the colour below. Passes are left out, yet the accumulation holds,
// byte for byte, what drawing every pass leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "gl/ar_gl_table.h"
#include "module/surfacetree/renderers/renderer_test_support.h"
#include "services/host_services.h"
#include "surfacetree/document/ar_root_node.h"

using namespace arSurfaceTree;

namespace {

// A colour no pass writes: the composite attachment is cleared to it before a
// draw, which leaves it when the layer is left out.
const float untouched[4] = {0.2f, 0.4f, 0.6f, 0.8f};
// Normals below that are not of unit length, as a blend of layers leaves
// them: a draw that renormalises them shows.
const float shortNormals[4] = {0.7f, 0.5f, 0.6f, 1.0f};

class UncoveredLayerTest : public twRendererTest {
protected:
    void SetUp() override {
        // Blends of the user's own, found in the save folder like any
        // declaration file: plain alpha blending, and copies of the parallel
        // projections' blends.
        test.WriteFile("tilewright/blends/own.blend",
                       "own { blend { GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA } }\n"
                       "ownParallel { fragmentProgram {\n"
                       "    program tilewright/blends/parallelProjection\n"
                       "    parm 0 0.25 + parm0, parm1\n    parm 1 0, 0\n} }\n"
                       "ownParallelNormals { normalMod fragmentProgram {\n"
                       "    program tilewright/blends/addNormalsWithParallelProjection\n"
                       "    parm 0 0.25 + parm0, parm1\n    parm 1 0, 0\n} }\n");
        twRendererTest::SetUp();
        if (HasFatalFailure()) return;
        // Nothing on the left half of the map, a ramp up on the right half.
        WriteImage("textures/right.tga", 256, 4, [](int x, int) {
            auto level = uint8_t(x < 128 ? 0 : 2 * (x - 128) + 1);
            return twRGB{level, level, level};
        });
        WriteImage("textures/gradient.tga", 256, 4, [](int x, int) { return twRGB{uint8_t(x), uint8_t(255 - x), 96}; });
        WriteImage("textures/bumps.tga", 32, 32, [](int x, int y) {
            return twRGB{uint8_t(128 + 90 * std::sin(x * 0.4)), uint8_t(128 + 90 * std::cos(y * 0.3)),
                         uint8_t(200 + (x * 7 + y * 13) % 50)};
        });
        ASSERT_TRUE(root.LoadTree("maps/small", false));
        targets.modelSurface = &root.GetTerrain().GetMergedGeometry();
    }

    void SetArea(float s0, float s1) {
        const float area[4] = {s0, 0.2f, s1, 0.2f + (s1 - s0)};
        std::copy(area, area + 4, targets.rectangle);
    }

    // The accumulation after the draw with the switch set, over the texture
    // pass's clears with short normals in the local image; the composite and
    // distribution attachments afterwards go into `composite` and
    // `distribution`. The targets are put back.
    twPixels DrawWith(arNode_Visual& renderer, bool skip) {
        arRenderTargets before = targets;
        ClearTargets();
        ClearAttachment(targets.localAttachment, shortNormals);
        ClearAttachment(0, untouched);
        ClearAttachment(targets.distributionAttachment, untouched);
        SetVariable("st_leaveOutIdlePasses", skip ? "1" : "0");
        EXPECT_TRUE(renderer.Draw(targets));
        twPixels result = ReadAccumulation();
        composite = ReadAttachment(0);
        distribution = ReadAttachment(before.distributionAttachment);
        targets = before;
        return result;
    }

    void ClearAttachment(int attachment, const float colour[4]) {
        framebuffer->SelectColorAttachment(attachment);
        gl.glClearColor(colour[0], colour[1], colour[2], colour[3]);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        hostFramebufferManager->BindDefault();
    }

    static bool Untouched(const twPixels& attachment) {
        twRGBA colour{uint8_t(std::lround(untouched[0] * 255)), uint8_t(std::lround(untouched[1] * 255)),
                      uint8_t(std::lround(untouched[2] * 255)), uint8_t(std::lround(untouched[3] * 255))};
        return AllTexels(attachment, colour, 1);
    }
    bool CompositeUntouched() const { return Untouched(composite); }

    arRootNode root;
    twPixels composite;     // attachment 0 after the last draw
    twPixels distribution;  // the distribution attachment after the last draw
};

struct UncoveredCase {
    const char* label;
    int destination;
    std::string block;     // the renderer's blocks, images included
    bool parallel = false;  // its blend takes the composite's alpha from the distribution: no composite is drawn
};

class UncoveredLayerCases : public UncoveredLayerTest, public testing::WithParamInterface<UncoveredCase> {};

std::string Image(const char* slot, const char* file) { return twRendererTest::ImageKeyword(slot, file); }

// A layer of the bumps under the given distribution keywords and blend.
std::string Layer(const std::string& distribution, const std::string& rest) {
    return "{ " + Image("diffuse", "textures/bumps.tga") + Image("local", "textures/bumps.tga") + distribution +
           " texScale ( 3 2 ) rotation 30 color ( 0.9 0.7 0.5 ) " + rest + " }";
}

const std::string rightHalf = Image("distribution", "textures/right.tga");

TEST_P(UncoveredLayerCases, LeftOutWhereItCoversNothingAsEveryPassLeavesIt) {
    const UncoveredCase& c = GetParam();
    targets.destination = c.destination;
    auto renderer = ImageRenderer(c.block);
    SetArea(0.1f, 0.35f);
    twPixels passes = DrawWith(*renderer, false);
    EXPECT_FALSE(CompositeUntouched()) << "every pass draws a composite";
    twPixels skipped = DrawWith(*renderer, true);
    EXPECT_TRUE(CompositeUntouched()) << "the layer covers nothing here: no composite";
    EXPECT_TRUE(PixelsNear(skipped, passes, 0));

    // Where it covers part of the area, it is drawn in passes.
    SetArea(0.4f, 0.65f);
    passes = DrawWith(*renderer, false);
    EXPECT_TRUE(PixelsNear(DrawWith(*renderer, true), passes, 0));
    EXPECT_EQ(c.parallel, CompositeUntouched());
}

constexpr int diffuse = DESTINATION_DIFFUSE, local = DESTINATION_LOCAL;

INSTANTIATE_TEST_SUITE_P(
    BaseBlends, UncoveredLayerCases,
    testing::Values(
        UncoveredCase{"blend", diffuse, Layer(rightHalf, "rampWidth 0.6")},
        UncoveredCase{"add", diffuse, Layer(rightHalf, "blend \"add\"")},
        UncoveredCase{"multiply", diffuse, Layer(rightHalf, "blend \"multiply\"")},
        UncoveredCase{"multiply_s16", diffuse, Layer(rightHalf, "blend \"multiply_s16\" alpha 0.8")},
        UncoveredCase{"heightmap", diffuse, Layer(rightHalf, "blend \"heightmap\"")},
        UncoveredCase{"parallel", diffuse, Layer(rightHalf, "") + " { uvType \"parallelTopDown\" }", true},
        UncoveredCase{"parallelAdd", diffuse, Layer(rightHalf, "blend \"add\"") + " { uvType \"parallelTopDown\" }"},
        UncoveredCase{"projectionPattern", diffuse,
                      Layer(rightHalf + Image("projectionPattern", "textures/gradient.tga"), "") +
                          " { uvType \"parallelSide\" projectionAngle 40 }",
                      true},
        UncoveredCase{"pattern", diffuse, Layer(Image("distributionPattern", "textures/right.tga"), "")},
        UncoveredCase{"globalMask", diffuse, Layer(Image("globalMask", "textures/right.tga"), "")},
        // The normals blends renormalise what lies below even where the layer
        // covers nothing: the local image is still blended.
        UncoveredCase{"addNormals", local, Layer(rightHalf, "")},
        UncoveredCase{"addNormalsWithHeightMaps", local, Layer(rightHalf, "blend \"heightmap\"")},
        UncoveredCase{"addNormalsParallel", local, Layer(rightHalf, "") + " { uvType \"parallelTopDown\" }", true},
        UncoveredCase{"perturbateNormals", local, Layer(rightHalf, "blend \"perturbateNormals\"")}),
    [](const testing::TestParamInfo<UncoveredCase>& info) { return std::string(info.param.label); });

struct UnmaskedCase {
    const char* label;
    int destination;
    std::string block;
    bool drawsComposite;  // false: the composite replaces the colour below, or the blend takes only its alpha
};

class UnmaskedLayerCases : public UncoveredLayerTest, public testing::WithParamInterface<UnmaskedCase> {};

TEST_P(UnmaskedLayerCases, DrawsItsDistributionOnceAsEveryPassLeavesIt) {
    const UnmaskedCase& c = GetParam();
    targets.destination = c.destination;
    auto renderer = ImageRenderer(c.block);
    for (float s0 : {0.1f, 0.4f}) {
        SetArea(s0, s0 + 0.25f);
        twPixels passes = DrawWith(*renderer, false);
        EXPECT_TRUE(PixelsNear(DrawWith(*renderer, true), passes, 0)) << s0;
        EXPECT_TRUE(Untouched(distribution)) << "the distribution is kept, not drawn in the area";
        EXPECT_EQ(c.drawsComposite, !CompositeUntouched()) << s0;
    }
}

const std::string parallel = " { uvType \"parallelTopDown\" }";

INSTANTIATE_TEST_SUITE_P(
    WithoutMask, UnmaskedLayerCases,
    testing::Values(UnmaskedCase{"opaque", diffuse, Layer("", ""), false},
                    UnmaskedCase{"opaqueUnderOwnPlainBlend", diffuse, Layer("", "blend \"own\""), false},
                    UnmaskedCase{"translucent", diffuse, Layer("", "alpha 0.6"), true},
                    UnmaskedCase{"ramped", diffuse, Layer("", "rampWidth 0.5 alpha 0.9"), true},
                    UnmaskedCase{"inverted", diffuse, Layer("", "inverseAlpha"), true},
                    UnmaskedCase{"add", diffuse, Layer("", "blend \"add\""), true},
                    UnmaskedCase{"multiply_s16", diffuse, Layer("", "blend \"multiply_s16\" alpha 0.8"), true},
                    UnmaskedCase{"parallel", diffuse, Layer("", "") + parallel, false},
                    UnmaskedCase{"addNormals", local, Layer("", ""), true}),
    [](const testing::TestParamInfo<UnmaskedCase>& info) { return std::string(info.param.label); });

TEST_F(UncoveredLayerTest, TheHeightmapKeepsADistributionOfItsOwn) {
    // The heightmap's distribution pass ramps over the whole range: with a
    // narrower ramp it differs from the other destinations'.
    auto renderer = ImageRenderer("{ " + Image("heightmap", "textures/gradient.tga") +
                                  Image("diffuse", "textures/bumps.tga") + " rampWidth 0.4 alpha 0.55 }");
    SetArea(0.1f, 0.35f);
    for (int destination : {DESTINATION_DIFFUSE, DESTINATION_HEIGHTMAP}) {
        targets.destination = destination;
        twPixels passes = DrawWith(*renderer, false);
        EXPECT_TRUE(PixelsNear(DrawWith(*renderer, true), passes, 0)) << destination;
    }
}

TEST_F(UncoveredLayerTest, BlendsOfTheUsersOwnAreDrawnInPasses) {
    targets.destination = DESTINATION_DIFFUSE;
    auto renderer = ImageRenderer(Layer(rightHalf, "blend \"own\""));
    SetArea(0.1f, 0.35f);
    DrawWith(*renderer, true);
    EXPECT_FALSE(CompositeUntouched());
}

TEST_F(UncoveredLayerTest, ParallelLayersTakeTheAlphaStraightFromTheDistribution) {
    const std::string projection = " { uvType \"parallelSide\" projectionAngle 40 }";
    struct {
        int destination;
        const char* ownCopy;  // the user's copy of the blend the destination chooses
    } cases[] = {{DESTINATION_DIFFUSE, "ownParallel"}, {DESTINATION_LOCAL, "ownParallelNormals"}};
    SetArea(0.4f, 0.65f);
    for (const auto& c : cases) {
        targets.destination = c.destination;
        auto inPasses = ImageRenderer(Layer(rightHalf, "rampWidth 0.6 blend \"" + std::string(c.ownCopy) + "\"") +
                                      projection);
        twPixels passes = DrawWith(*inPasses, true);
        EXPECT_FALSE(CompositeUntouched()) << "a blend of the user's own has its composite drawn";
        auto base = ImageRenderer(Layer(rightHalf, "rampWidth 0.6") + projection);
        EXPECT_TRUE(PixelsNear(DrawWith(*base, true), passes, 0)) << c.destination;
        EXPECT_TRUE(CompositeUntouched()) << c.destination;
    }
}

TEST_F(UncoveredLayerTest, CoverageIsAnyTexelAboveZero) {
    auto renderer = ImageRenderer(Layer(rightHalf, ""));
    int attachment = targets.distributionAttachment;
    veTexture& distribution = *framebuffer->GetColorTexture(attachment);
    const float nothing[4] = {0, 0, 0, 0};
    ClearAttachment(attachment, nothing);
    twPixels mergeDestination = ReadAttachment(targets.mergeDestination);
    EXPECT_FALSE(renderer->Covers(targets, distribution));

    // One texel one step above 0 is coverage.
    const uint8_t oneStep[4] = {1, 1, 1, 1};
    distribution.Bind();
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, areaSize - 1, areaSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, oneStep);
    EXPECT_TRUE(renderer->Covers(targets, distribution));
    // The test draws into no attachment.
    EXPECT_TRUE(TexelNear(ReadAttachment(attachment), areaSize - 1, areaSize / 2, {1, 1, 1, 1}, 0));
    EXPECT_TRUE(PixelsNear(ReadAttachment(targets.mergeDestination), mergeDestination, 0));
}

}  // namespace
