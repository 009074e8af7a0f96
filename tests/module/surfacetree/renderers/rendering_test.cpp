// The renderers on real GL: the distribution pass, the propagation merge and
// the image renderer drawing into a framebuffer laid out as the texture pass
// lays it out, read back texel by texel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "gl/ar_gl_table.h"
#include "lib/ve_lexer.h"
#include "module/surfacetree/renderers/renderer_test_support.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/document/ar_node.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_image_options.h"
#include "surfacetree/images/ar_image_source.h"
#include "tool/ar_surface_tree_system.h"

using namespace arSurfaceTree;

namespace {

// Texels of the horizontal gradient: red grows with the column, green falls.
constexpr int gradientWidth = 256;
// A width of 256 makes the column fit a byte exactly, so the red of a texel names its column:
// column 64 is (64, 191, 96). The constant blue lets a test tell the image from the clear colour,
// whose blue is 0.
twRGB GradientAt(int x, int y) { return {uint8_t(x), uint8_t(255 - x), 96}; }

// The linear filter's value of the gradient's red at texture coordinate s,
// texel centres at (i + 0.5) / width.
float GradientRedAt(float s) { return std::clamp(s * gradientWidth - 0.5f, 0.0f, 255.0f); }

// s of the centre of pixel x of an area from s0 to s1 drawn at areaSize texels.
float PixelS(int x, float s0, float s1) { return s0 + (float(x) + 0.5f) / float(twRendererTest::areaSize) * (s1 - s0); }

// Writes the test images afresh for each test. Most of them carry their own coordinate as a
// colour, so a value read back tells which texel was sampled, and the expected value can be
// computed with GradientRedAt and PixelS instead of being compared with a stored picture.
class RenderingTest : public twRendererTest {
protected:
    void SetUp() override {
        twRendererTest::SetUp();
        WriteImage("textures/gradient.tga", gradientWidth, 4, GradientAt);
        // Grey equal to the column. Used as a distribution, the mask rises from 0 at the left to 1
        // at the right, whatever the row.
        WriteImage("textures/ramp.tga", gradientWidth, 4, [](int x, int) {
            return twRGB{uint8_t(x), uint8_t(x), uint8_t(x)};
        });
        // The same ramp turned by a quarter: grey equals the row, counted from the top, so the
        // mask rises with t and does not depend on s.
        WriteImage("textures/rows.tga", 4, gradientWidth, [](int, int y) {
            return twRGB{uint8_t(y), uint8_t(y), uint8_t(y)};
        });
        // 128 / 255 is 0.502, not 0.5, which is why the expected values below are written with 128
        // / 255.
        WriteImage("textures/half.tga", 4, 4, [](int, int) { return twRGB{128, 128, 128}; });
        WriteImage("textures/black.tga", 4, 4, [](int, int) { return twRGB{0, 0, 0}; });
    }

    // The order is left, top, right, bottom in Broadmap coordinates. The same s0 and s1 have to go
    // to PixelS for an expected value to belong to the pixel compared.
    void SetArea(float s0, float t0, float s1, float t1) {
        targets.rectangle[0] = s0;
        targets.rectangle[1] = t0;
        targets.rectangle[2] = s1;
        targets.rectangle[3] = t1;
    }

    // Loads a node block (class name first) into node.
    static void LoadNode(arNode& node, const std::string& text) {
        // The lexer gets the flags trees are read with, so the text is split into tokens as a tree
        // file would be.
        veLexer lexer(arRootNode::treeLexerFlags);
        ASSERT_TRUE(lexer.LoadMemory(text.data(), int(text.size()), "nodes.sft"));
        veToken className;
        // The class name is consumed here because node.Load goes on from the token after it. A
        // failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(lexer.ReadToken(className) && node.Load(lexer)) << text;
    }
};

// A quarter of the 256 columns falls on 64 pixels, one column to a pixel: pixel 0 has s = 0.25 +
// 0.5 / 64 * 0.25 = 0.25195, which is red 64, and pixel 63 is red 127. A shift of the area by two
// texels would exceed the tolerance.
TEST_F(RenderingTest, MeshUVImageCompositesTheGradientIntoTheDiffuseOutput) {
    auto renderer = ImageRenderer("{ " + ImageKeyword("diffuse", "textures/gradient.tga") + " }");
    SetArea(0.25f, 0.5f, 0.5f, 0.75f);
    // Both indexes are taken before the draw, since Draw exchanges them in targets.
    int accumulation = targets.outputAttachment, merge = targets.mergeDestination;
    ASSERT_TRUE(renderer->Draw(targets));
    // The merge destination is now where the diffuse output accumulates.
    EXPECT_EQ(targets.outputAttachment, merge);
    EXPECT_EQ(targets.mergeDestination, accumulation);

    twPixels pixels = ReadAccumulation();
    Look(targets.outputAttachment, "gradient_area");
    // The image is the same in every row, so the top, middle and bottom rows must show the same
    // values.
    for (int y : {0, 31, 63})
        for (int x = 0; x < areaSize; ++x) {
            float red = GradientRedAt(PixelS(x, 0.25f, 0.5f));
            ASSERT_NEAR(pixels.At(x, y, 0), red, 1.5) << x << ", " << y;
            ASSERT_NEAR(pixels.At(x, y, 1), 255 - red, 1.5) << x << ", " << y;
            ASSERT_NEAR(pixels.At(x, y, 2), 96, 1) << x << ", " << y;
        }
    EXPECT_TRUE(console.warnings.empty());
}

// Two neighbouring areas are drawn by the same renderer and compared at their common edge. With
// texScale 2 each pixel is one column: the left area ends on column 191 and the right one begins
// on 192.
TEST_F(RenderingTest, GradientContinuesAcrossTheAreaBorder) {
    auto renderer = ImageRenderer("{ " + ImageKeyword("diffuse", "textures/gradient.tga") + " texScale ( 2 1 ) }");
    SetArea(0.25f, 0, 0.375f, 0.125f);
    ASSERT_TRUE(renderer->Draw(targets));
    twPixels left = ReadAccumulation();
    // The first result has been copied into left by now, so the attachments can be cleared and
    // used again for the second area.
    ClearTargets();
    SetArea(0.375f, 0, 0.5f, 0.125f);
    ASSERT_TRUE(renderer->Draw(targets));
    twPixels right = ReadAccumulation();
    // texScale 2 repeats the image twice over the Broadmap: s 0.375 is column 192.
    EXPECT_NEAR(left.At(0, 10, 0), GradientRedAt(2 * PixelS(0, 0.25f, 0.375f)), 1.5);
    for (int y = 0; y < areaSize; y += 9) {
        // The expected step is 192 - 191 = 1. A step of 0 would mean that the border column was
        // drawn twice, a step above 2 that columns were skipped.
        int step = std::abs(int(right.At(0, y, 0)) - int(left.At(areaSize - 1, y, 0)));
        EXPECT_LE(step, 2) << y;
        EXPECT_GT(step, 0) << y;
    }
}

// One row of the table: the extra keywords of the renderer, the destination drawn for, and the
// distribution expected for a mask value from 0 to 1. expected is a plain function pointer, so the
// lambdas given for it cannot capture anything.
struct DistributionCase {
    const char* label;
    const char* keywords;
    int destination;
    float (*expected)(float mask);
};

class DistributionPass : public RenderingTest, public testing::WithParamInterface<DistributionCase> {};

TEST_P(DistributionPass, OnAKnownMask) {
    const DistributionCase& c = GetParam();
    // Every case has both a mask and a pattern image; whether the pattern counts depends on the
    // destination alone.
    auto renderer = ImageRenderer(std::string("{ ") + ImageKeyword("distribution", "textures/ramp.tga") +
                                  ImageKeyword("distributionPattern", "textures/half.tga") + c.keywords + " }");
    // GenerateDistribution is called directly rather than through Draw, so the test sets the
    // rectangles itself. The whole image lies over the target, which is what PixelS(x, 0, 1) below
    // assumes.
    renderer->GetSlot(IMAGE_DISTRIBUTION).SetTexCoordRectangle(0, 0, 1, 1);
    renderer->GetSlot(IMAGE_DISTRIBUTION_PATTERN).SetTexCoordRectangle(0, 0, 1, 1);
    targets.destination = c.destination;
    veTexture* drawn = renderer->GenerateDistribution(targets, true, false);
    ASSERT_EQ(drawn, framebuffer->GetColorTexture(targets.distributionAttachment));
    twPixels pixels = ReadAttachment(targets.distributionAttachment);
    for (int x = 0; x < areaSize; ++x) {
        // The ramp has four columns to a pixel: pixel 32 has s = 0.5078, red 129.5 and so a mask
        // of 0.508.
        float mask = GradientRedAt(PixelS(x, 0, 1)) / 255.0f;
        ASSERT_NEAR(pixels.At(x, 20, 0) / 255.0f, c.expected(mask), 2.5f / 255) << x << " mask " << mask;
    }
}

// The heightmap destination shows the mask without pattern or ramp; the diffuse and local ones
// multiply by the pattern first. A rampWidth of 0.5 then stretches the range 0.25 to 0.75 to 0 to
// 1: a mask of 1 becomes 0.502 under the pattern and (0.502 - 0.25) * 2 = 0.504, and masks below
// about 0.498 end at 0.
INSTANTIATE_TEST_SUITE_P(
    VisualNode, DistributionPass,
    testing::Values(DistributionCase{"Plain", "", DESTINATION_HEIGHTMAP, [](float d) { return d; }},
                    DistributionCase{"PatternHalves", "", DESTINATION_DIFFUSE, [](float d) { return d * 128 / 255; }},
                    DistributionCase{"Inverted", "inverseAlpha", DESTINATION_HEIGHTMAP, [](float d) { return 1 - d; }},
                    DistributionCase{"Opacity", "alpha 0.5", DESTINATION_HEIGHTMAP, [](float d) { return d / 2; }},
                    DistributionCase{"SharperRamp", "rampWidth 0.5", DESTINATION_LOCAL,
                                     [](float d) { return std::clamp((d * 128 / 255 - 0.25f) * 2, 0.0f, 1.0f); }},
                    DistributionCase{"HeightmapIgnoresRampAndPattern", "rampWidth 0.5", DESTINATION_HEIGHTMAP,
                                     [](float d) { return d; }}),
    [](const testing::TestParamInfo<DistributionCase>& info) { return std::string(info.param.label); });

// The chain shows where the merge starts and what takes part. The black mask of top would turn the
// whole product to 0 if it were included, while b counts although it does not carry the flag
// itself, because it lies between the propagating a and c.
TEST_F(RenderingTest, PropagatedDistributionsMergeFromTheTopmostPropagatingAncestor) {
    // top (black mask, not propagating) > a (half, propagating) > b (columns) > c (rows).
    auto layer = [](const char* name, const char* mask, const char* flags, const std::string& children) {
        // Children are nested inside the braces of their parent, so the innermost layer call
        // builds the deepest node.
        return std::string("arNode \"") + name + "\" { renderer arImageRenderer { { " +
               ImageKeyword("distribution", mask) + flags + " } } " + children + " }";
    };
    arNode top;
    LoadNode(top, layer("top", "textures/black.tga", "",
                        layer("a", "textures/half.tga", "propagateDistribution",
                              layer("b", "textures/ramp.tga", "", layer("c", "textures/rows.tga", "", "")))));
    arNode* nodes[3] = {top.GetChild(0), top.GetChild(0)->GetChild(0), top.GetChild(0)->GetChild(0)->GetChild(0)};
    // The merge is called without a draw, so each mask in the chain gets its rectangle here, top
    // included.
    for (arNode* node : {&top, nodes[0], nodes[1], nodes[2]})
        node->GetRenderer()->GetSlot(IMAGE_DISTRIBUTION).SetTexCoordRectangle(0, 0, 1, 1);
    arNode_Visual* c = nodes[2]->GetRenderer();
    // c inherits through b from a. The first node below top does not, since top has no
    // propagateDistribution.
    EXPECT_TRUE(c->InheritsDistribution());
    EXPECT_FALSE(nodes[0]->GetRenderer()->InheritsDistribution());

    // The indexes are noted first because each merge step swaps them. After the two steps, a with
    // b and the result with c, they stand as before and the product lies in the attachment that
    // was the alternate one at the start.
    int merge = targets.mergeDestination, alternate = targets.alternateDistributionAttachment;
    veTexture* merged = c->MergePropagatedDistribution(targets);
    // Two merge steps swap the indexes twice.
    EXPECT_EQ(targets.mergeDestination, merge);
    EXPECT_EQ(targets.alternateDistributionAttachment, alternate);
    ASSERT_EQ(merged, framebuffer->GetColorTexture(alternate));
    twPixels pixels = ReadAttachment(alternate);
    for (int y = 0; y < areaSize; y += 7)
        for (int x = 0; x < areaSize; x += 5) {
            // The product of a, b and c: at pixel (32, 32) it is 0.502 * 0.508 * 0.508 = 0.13,
            // about 33 as a byte.
            float expected = 128.0f / 255 * GradientRedAt(PixelS(x, 0, 1)) / 255 * GradientRedAt(PixelS(y, 0, 1)) / 255;
            ASSERT_NEAR(pixels.At(x, y, 0) / 255.0f, expected, 3.0f / 255) << x << ", " << y;
        }

    // Outside the targets' framebuffer c composites with its own distribution only.
    c->SetImage(IMAGE_DIFFUSE, nodes[0]->GetRenderer()->GetSlot(IMAGE_DISTRIBUTION).image);
    c->GetSlot(IMAGE_DIFFUSE).SetTexCoordRectangle(0, 0, 1, 1);
    veFramebuffer* scratch = Context().LargeScratchFramebuffer();
    // The composite arrives in colour attachment 2 of the scratch framebuffer, which has its own
    // size, so the loop below works from composite.width and height instead of areaSize.
    ASSERT_EQ(c->RenderToRenderTargets(targets, false), scratch->GetColorTexture(2));
    twPixels composite = ReadTexture(*scratch->GetColorTexture(2));
    // Eight rows, one in the middle of each eighth of the height. The alpha read at the middle
    // column must be the row ramp alone; with a and b merged in it would be only about a quarter
    // of that.
    for (int y = composite.height / 16; y < composite.height; y += composite.height / 8)
        ASSERT_NEAR(composite.At(composite.width / 2, y, 3), GradientRedAt((y + 0.5f) / composite.height), 2) << y;
}

// The tint is a product per channel: 200 * 0.5 = 100, 200 * 0.25 = 50 and 200 * 1 = 200. The
// factors for red and green differ on purpose, so a tint applied to the local image would pull its
// x and y apart.
TEST_F(RenderingTest, ColourTintsOnlyTheDiffuseOutput) {
    WriteImage("textures/light.tga", 4, 4, [](int, int) { return twRGB{200, 200, 200}; });
    auto renderer = ImageRenderer("{ " + ImageKeyword("diffuse", "textures/light.tga") +
                                  ImageKeyword("local", "textures/light.tga") + " color ( 0.5 0.25 1 ) }");
    ASSERT_TRUE(renderer->Draw(targets));
    EXPECT_TRUE(TexelNear(ReadAccumulation(), 7, 7, {100, 50, 200}, 1));
    targets.destination = DESTINATION_LOCAL;
    ASSERT_TRUE(renderer->Draw(targets));
    twPixels local = ReadAccumulation();
    EXPECT_NEAR(local.At(7, 7, 0), local.At(7, 7, 1), 1);  // untinted: the normal keeps x = y
}

TEST_F(RenderingTest, ImageLargerThanTheLargestImageSizeIsPagedByArea) {
    // Only the part of the image under the area is resident; its texture
    // holds that part alone.
    constexpr int wide = 2560;
    // A precondition of the test: with a larger limit the image would be loaded whole and the
    // paging would not be exercised.
    ASSERT_LT(imageOptions.largestImageSize, wide);
    // Red rises from 0 to 255 over the whole width, so its value at s is s * 255 to within the
    // integer division.
    WriteImage("textures/wide.tga", wide, 64, [](int x, int) { return twRGB{uint8_t(x * 255 / (wide - 1)), 0, 0}; });
    auto renderer = ImageRenderer("{ " + ImageKeyword("diffuse", "textures/wide.tga") + " }");
    SetArea(0.5f, 0, 0.625f, 0.125f);
    ASSERT_TRUE(renderer->Draw(targets));
    EXPECT_FALSE(renderer->GetSlot(IMAGE_DIFFUSE).Source()->IsWholeImage());
    twPixels pixels = ReadAccumulation();
    // The area covers columns 1280 to 1600, five to a pixel, and pixel 32 should read about 144.
    // The outermost pixels are left out because their filtering may reach the edge of the resident
    // part.
    for (int x = 1; x < areaSize - 1; ++x) ASSERT_NEAR(pixels.At(x, 9, 0), PixelS(x, 0.5f, 0.625f) * 255, 1.5) << x;
}

// A failed load must show in the return value and in a warning, and must leave the clear colour
// (1, 0.5, 0), read as (255, 128, 0), in place.
TEST_F(RenderingTest, ImageThatCannotBeReadDrawsNothing) {
    auto renderer = ImageRenderer("{ " + ImageKeyword("diffuse", "textures/missing.tga") + " }");
    EXPECT_FALSE(renderer->Draw(targets));
    EXPECT_TRUE(Warned("missing.tga"));
    twPixels pixels = ReadAccumulation();
    for (int x = 0; x < areaSize; x += 9) {
        EXPECT_EQ(pixels.At(x, x, 0), 255);
        EXPECT_EQ(pixels.At(x, x, 1), 128);
        EXPECT_EQ(pixels.At(x, x, 2), 0);
    }
}

TEST_F(RenderingTest, NodeWithoutBlendDrawsNothing) {
    // Made before the surface tree system started: no blend could be looked up.
    arSurfaceTreeSystem::Shutdown();
    // The renderer has to be made between Shutdown and Startup. Its blend is looked up on creation
    // and not again at the draw, so it stays null after the restart.
    auto renderer = ImageRenderer("{ " + ImageKeyword("diffuse", "textures/gradient.tga") + " }");
    arSurfaceTreeSystem::Startup(true);
    UseTree(EmptyTree());
    EXPECT_EQ(renderer->GetBlend(), nullptr);
    // The failed draw must not swap the attachments; otherwise the next layer would accumulate in
    // the wrong one.
    int merge = targets.mergeDestination;
    EXPECT_FALSE(renderer->Draw(targets));
    EXPECT_TRUE(Warned("No blend found for ImageRenderer"));
    EXPECT_EQ(targets.mergeDestination, merge);
}

// Where the distribution is above 0.5 the red byte is the index of the type in the tree's list,
// here 1 for the second entry. Elsewhere the 255 of the clear colour stays. "ROCK" finds "rock",
// so the names are compared without regard to case.
TEST_F(RenderingTest, SurfaceTypeIndexWhereTheDistributionPassesTheThreshold) {
    auto renderer = ImageRenderer("{ " + ImageKeyword("diffuse", "textures/half.tga") +
                                  ImageKeyword("distribution", "textures/ramp.tga") +
                                  " surfaceType \"ROCK\" surfaceTypeThreshold 0.5 }");
    arRootNode root;
    root.SurfaceTypeNames().Append("grass");
    root.SurfaceTypeNames().Append("rock");
    UseTree(root);
    targets.destination = DESTINATION_SURFACE_TYPE;
    ASSERT_TRUE(renderer->Draw(targets));
    // root is a local and ends with this test, while the compile belongs to the fixture and lives
    // longer; it must not go on referring to root.
    UseTree(EmptyTree());
    twPixels pixels = ReadAccumulation();
    for (int x = 0; x < areaSize; ++x) {
        float distribution = GradientRedAt(PixelS(x, 0, 1)) / 255;
        // Pixels are four levels apart, so only 31 (0.492) and 32 (0.508) are this close to the
        // threshold, where rounding could decide either way.
        if (std::fabs(distribution - 0.5f) < 0.02f) continue;
        EXPECT_EQ(pixels.At(x, 5, 0), distribution > 0.5f ? 1 : 255) << x;
    }
}

TEST_F(RenderingTest, DetailMaskHoldsTheDistributionOfTheChannelsNode) {
    struct Case {
        const char* type;
        uint32_t flags;
        bool matches;
    };
    // Type 1 is drawn under flag 0x8 and type 0 under 0x4, which prevails when both are set.
    // Without either flag type 0 matches nothing.
    const Case cases[] = {{"1", 0x8, true}, {"2", 0x8, false}, {"0", 0x4 | 0x8, true}, {"0", 0, false}};
    for (const Case& c : cases) {
        auto renderer =
            ImageRenderer("{ " + ImageKeyword("diffuse", "textures/half.tga") +
                          ImageKeyword("distribution", "textures/ramp.tga") + " detailTextureType " + c.type + " }");
        targets.destination = DESTINATION_DETAIL_MASK;
        targets.flags = c.flags;
        // The fixture clears the output to red 1, which would hide a mask of 0, so black is laid
        // down first. The index is read again in each round because a draw can swap the
        // attachments.
        framebuffer->SelectColorAttachment(targets.outputAttachment);
        gl.glClearColor(0, 0, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        // Draw succeeds in the cases that do not match too; the difference is in the pixels, which
        // are then 0 instead of the distribution.
        ASSERT_TRUE(renderer->Draw(targets));
        twPixels pixels = ReadAccumulation();
        for (int x = 0; x < areaSize; x += 3) {
            float expected = c.matches ? GradientRedAt(PixelS(x, 0, 1)) / 255 : 0;
            ASSERT_NEAR(pixels.At(x, 40, 0) / 255.0f, expected, 3.0f / 255) << c.type << " " << x;
        }
    }
    // Type 4 is refused: the draw returns false and the warning names the node, which is why the
    // renderer is given one here.
    auto outside = ImageRenderer("{ " + ImageKeyword("diffuse", "textures/half.tga") + " detailTextureType 4 }");
    arNode node;
    node.SetName("pebbles");
    outside->SetTreeNode(&node);
    EXPECT_FALSE(outside->Draw(targets));
    EXPECT_TRUE(Warned("detailTextureType >= 4 on node pebbles"));
    // node is declared after outside and so is destroyed before it; the reset keeps the renderer
    // from holding a pointer to a node that is gone.
    outside->SetTreeNode(nullptr);
}

// Adds a loaded map to the fixture, because the projections take their coordinates from the
// positions of the terrain's geometry rather than from the area alone.
class TerrainRenderingTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        ASSERT_TRUE(root.LoadTree("maps/small", false));
        // The pointer leads into the terrain of root, so root has to stay loaded for as long as
        // the targets are drawn with.
        targets.modelSurface = &root.GetTerrain().GetMergedGeometry();
        ASSERT_GT(targets.modelSurface->NumTriangles(), 0);
    }

    // The diffuse output of the gradient laid over the whole Broadmap with uvType.
    twPixels RenderGradient(const char* uvType, float projectionAngle = 0) {
        // The images stand in the first block, the projection keywords in the second.
        // projectionAngle is in degrees and is written out even where uvType makes no use of it.
        auto renderer = ImageRenderer("{ " + ImageKeyword("diffuse", "textures/gradient.tga") + " } { uvType \"" +
                                      uvType + "\" projectionAngle " + std::to_string(projectionAngle) + " }");
        // Tests call this more than once, and clearing keeps the earlier image from showing
        // through in the later one.
        ClearTargets();
        EXPECT_TRUE(renderer->Draw(targets));
        return ReadAccumulation();
    }

    arRootNode root;
};

// The mesh result serves as the reference: both ways of finding coordinates must agree on this
// terrain, so no expected colour has to be computed.
TEST_F(TerrainRenderingTest, TopDownProjectionMatchesMeshUVOnATerrainMappedFromAbove) {
    // The small terrain's texture coordinates are its x and y over the bounds.
    SetArea(0.5f, 0.25f, 0.75f, 0.5f);
    twPixels mesh = RenderGradient("mesh");
    twPixels topDown = RenderGradient("parallelTopDown");
    Look(targets.outputAttachment, "top_down");
    for (int y = 0; y < areaSize; y += 3)
        for (int x = 0; x < areaSize; x += 3)
            for (int channel = 0; channel < 3; ++channel)
                ASSERT_NEAR(topDown.At(x, y, channel), mesh.At(x, y, channel), 2) << x << ", " << y;
}

TEST_F(TerrainRenderingTest, SideProjectionAtZeroDegreesRunsAlongY) {
    // Looking along +x, u runs against y; y runs against t on this terrain.
    SetArea(0, 0, 1, 1);
    // Here u equals t, so each row has one colour: PixelS is given y, and row 32 should read 129.5
    // in every column.
    twPixels side = RenderGradient("parallelSide", 0);
    Look(targets.outputAttachment, "side_0");
    for (int y = 0; y < areaSize; y += 3)
        for (int x = 0; x < areaSize; x += 7)
            ASSERT_NEAR(side.At(x, y, 0), GradientRedAt(PixelS(y, 0, 1)), 2) << x << ", " << y;
    // At 45 degrees (405 reduced) the plane x = y through the world origin
    // crosses the terrain from corner (0, 0), the viewer's right, to
    // (1024, 1024): u = 1 - (x + y) / 2048, that is (1 - s + t) / 2.
    SetArea(0.25f, 0.25f, 0.75f, 0.75f);
    twPixels turned = RenderGradient("parallelSide", 405);
    Look(targets.outputAttachment, "side_405");
    for (int y = 0; y < areaSize; y += 5)
        for (int x = 0; x < areaSize; x += 5) {
            // At the centre of the area s and t are both 0.5 and u is 0.5; towards the top right
            // corner (0.75, 0.25) it falls to 0.25, towards the bottom left it rises to 0.75.
            float u = (1 - PixelS(x, 0.25f, 0.75f) + PixelS(y, 0.25f, 0.75f)) / 2;
            ASSERT_NEAR(turned.At(x, y, 0), GradientRedAt(u), 2) << x << ", " << y;
        }
}

// The flat normal below adds no lean, so the east normal comes out as it is. Its blue is 128
// rather than a saturated 255, which shows that normals are combined and not colour bytes summed.
// The heightmap starts from black, so 0 + 128 gives 128.
TEST_F(RenderingTest, LocalAndHeightmapDestinationsAddToWhatIsBelow) {
    WriteImage("textures/east.tga", 4, 4, [](int, int) { return twRGB{255, 128, 128}; });
    auto renderer = ImageRenderer("{ " + ImageKeyword("local", "textures/east.tga") +
                                  ImageKeyword("heightmap", "textures/half.tga") + " }");
    targets.destination = DESTINATION_LOCAL;
    ASSERT_TRUE(renderer->Draw(targets));
    EXPECT_TRUE(TexelNear(ReadAccumulation(), 10, 10, {255, 128, 128}, 2));

    targets.destination = DESTINATION_HEIGHTMAP;
    ASSERT_TRUE(renderer->Draw(targets));
    EXPECT_NEAR(ReadAccumulation().At(50, 20, 0), 128, 2);
}

TEST_F(RenderingTest, HeightmapWithProjectionPatternGetsAFourthBlendParameterOfOne) {
    // The block is left open on purpose; each use below appends its own keywords and the closing
    // brace.
    std::string block = "{ " + ImageKeyword("heightmap", "textures/half.tga") + " blendParms ( 0.1 0.2 0.3 0.4 ) ";
    targets.destination = DESTINATION_HEIGHTMAP;
    ASSERT_TRUE(ImageRenderer(block + "}")->Draw(targets));
    // The parameter block is static and holds what the latest draw wrote, so it is checked right
    // after each draw, when the temporary renderer is already gone.
    EXPECT_FLOAT_EQ(arDeclBlend::ParameterBlock()[3], 0.4f);
    ASSERT_TRUE(ImageRenderer(block + ImageKeyword("projectionPattern", "textures/half.tga") + "}")->Draw(targets));
    EXPECT_FLOAT_EQ(arDeclBlend::ParameterBlock()[0], 0.1f);
    EXPECT_FLOAT_EQ(arDeclBlend::ParameterBlock()[3], 1.0f);
    // Translucent, so that the diffuse draw blends (an opaque layer's replaces the colour below).
    targets.destination = DESTINATION_DIFFUSE;
    // The pattern is present again, but the destination is not the heightmap, so the fourth value
    // goes back from 1 to the 0.4 of the block.
    ASSERT_TRUE(ImageRenderer(block + ImageKeyword("diffuse", "textures/half.tga") +
                              ImageKeyword("projectionPattern", "textures/half.tga") + " alpha 0.5 }")
                    ->Draw(targets));
    EXPECT_FLOAT_EQ(arDeclBlend::ParameterBlock()[3], 0.4f);
}

// The black image makes the lines stand out. The points (i, 63 - i) lie on the other diagonal and
// must stay black, which shows that only one diagonal is drawn and that the whole area is not
// filled.
TEST_F(RenderingTest, DebugLinesOutlineTheArea) {
    auto renderer = ImageRenderer("{ " + ImageKeyword("diffuse", "textures/black.tga") + " }");
    targets.flags = RENDER_FLAG_DEBUG_LINES;
    ASSERT_TRUE(renderer->Draw(targets));
    twPixels pixels = ReadAccumulation();
    for (int i : {3, 20, 40, 60}) {
        EXPECT_EQ(pixels.At(i, i, 0), 255) << i;  // the diagonal
        EXPECT_EQ(pixels.At(i, i, 1), 255) << i;
        EXPECT_EQ(pixels.At(i, areaSize - 1 - i, 0), 0) << i;
    }
}

}  // namespace
