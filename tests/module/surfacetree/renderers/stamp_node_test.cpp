// The stamp node on real GL: its block in and out, its stamp file property,
// the surface types and detail textures of its stamps, and the stamps drawn
// by the surface tree system's rasteriser into a framebuffer laid out as the
// texture pass lays it out, read back texel by texel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gl/ar_gl_table.h"
#include "lib/ve_lexer.h"
#include "module/surfacetree/renderers/renderer_test_support.h"
#include "services/host_services.h"
#include "support/memory_file.h"
#include "surfacetree/decls/ar_imprint.h"
#include "surfacetree/decls/ar_imprint_file.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/renderers/ar_stamp_node.h"
#include "tool/ar_surface_tree_system.h"

using namespace arSurfaceTree;

namespace {

// The clear colours of the output and local attachments, as bytes.
const twRGB clearDiffuse{255, 128, 0};
const twRGB clearLocal{128, 128, 255};

// A 32-texel stamp whose every diffuse texel differs: on the 64-texel test
// area it spans half the area, one texel per pixel.
constexpr int gradientSide = 32;
twRGB GradientTexel(int x, int y) { return {uint8_t(8 * x), uint8_t(8 * y), 100}; }

// Its normals lean along s on the left half of the texture, along t (down
// the image, so y is negative) on the right.
twRGB Encoded(float x, float y, float z) {
    float length = std::sqrt(x * x + y * y + z * z);
    auto byte = [&](float v) { return uint8_t(std::lround((v / length + 1) / 2 * 255)); };
    return {byte(x), byte(y), byte(z)};
}
twRGB GradientNormal(int x, int) { return x < gradientSide / 2 ? Encoded(0.6f, 0, 0.8f) : Encoded(0, -0.6f, 0.8f); }

const char* const stampMaterials =
    "stamptest_gradient {\n"
    "\tcover image arTextureTGA_Properties { name \"textures/stamptest/white32.tga\" }\n"
    "\tdiffuse image arTextureTGA_Properties { name \"textures/stamptest/gradient.tga\" }\n"
    "\tlocal image arTextureTGA_Properties { name \"textures/stamptest/normals.tga\" }\n"
    "\tsurfaceType Boulder\n"
    "\tdetailTexture gravel\n"
    "}\n"
    "stamptest_solid {\n"
    "\tcover image arTextureTGA_Properties { name \"textures/stamptest/white16.tga\" }\n"
    "\tdiffuse image arTextureTGA_Properties { name \"textures/stamptest/blue16.tga\" }\n"
    "\tsurfaceType boulder\n"
    "}\n"
    "stamptest_untyped {\n"
    "\tdiffuse image arTextureTGA_Properties { name \"textures/stamptest/white16.tga\" }\n"
    "\tsurfaceType ignored\n"
    "\tsurfaceTypeThreshold 0\n"
    "\tdetailTexture sand\n"
    "}\n";

// One stamp's block.
struct twStamp {
    float s = 0.5f, t = 0.5f;
    float angle = 0, scale = 1;
    const char* material = "stamptest_gradient";
    int flags = 0;
    const char* color = "1 1 1 1";
};

std::string ImprintText(const std::vector<twStamp>& stamps) {
    std::string text = "imprintFile version 1 {\n";
    for (const twStamp& stamp : stamps)
        text += "arImprint { origin ( " + std::to_string(stamp.s) + " " + std::to_string(stamp.t) + " ) color ( " +
                stamp.color + " ) angle " + std::to_string(stamp.angle) + " scale " + std::to_string(stamp.scale) +
                " material \"" + stamp.material + "\" flags " + std::to_string(stamp.flags) + " }\n";
    return text + "}\n";
}

// The pixels of an attachment that differ from a colour, as a bounding
// rectangle; empty when none does.
struct twFootprint {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;

    bool Empty() const { return x1 < x0; }
    bool operator==(const twFootprint& other) const {
        return (Empty() && other.Empty()) || (x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1);
    }
};

std::ostream& operator<<(std::ostream& os, const twFootprint& f) {
    if (f.Empty()) return os << "nothing";
    return os << "(" << f.x0 << ", " << f.y0 << ") to (" << f.x1 << ", " << f.y1 << ")";
}

twFootprint FootprintOf(const twPixels& pixels, const twRGB& background) {
    twFootprint footprint{pixels.width, pixels.height, -1, -1};
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs = differs || std::abs(pixels.At(x, y, c) - background[size_t(c)]) > 2;
            if (!differs) continue;
            footprint.x0 = std::min(footprint.x0, x);
            footprint.y0 = std::min(footprint.y0, y);
            footprint.x1 = std::max(footprint.x1, x);
            footprint.y1 = std::max(footprint.y1, y);
        }
    return footprint.x1 < 0 ? twFootprint{} : footprint;
}

class StampNodeTest : public twRendererTest {
protected:
    // The materials are declarations: they are written before the surface
    // tree system starts and reads its folders.
    StampNodeTest() { WriteFile("tilewright/stamps/stamptest.stamp", stampMaterials); }

    void SetUp() override {
        twRendererTest::SetUp();
        WriteImage("textures/stamptest/white32.tga", 32, 32, [](int, int) { return twRGB{255, 255, 255}; });
        WriteImage("textures/stamptest/white16.tga", 16, 16, [](int, int) { return twRGB{255, 255, 255}; });
        WriteImage("textures/stamptest/gradient.tga", gradientSide, gradientSide, GradientTexel);
        WriteImage("textures/stamptest/normals.tga", gradientSide, gradientSide, GradientNormal);
        WriteImage("textures/stamptest/blue16.tga", 16, 16, [](int, int) { return twRGB{0, 0, 255}; });
    }

    // A stamp node over the stamps, written as "imprints/<name>.imprint" and
    // named without its extension.
    std::unique_ptr<arStampNode> StampNode(const std::vector<twStamp>& stamps, const std::string& name = "test") {
        WriteFile("imprints/" + name + ".imprint", ImprintText(stamps));
        std::unique_ptr<arStampNode> node(arStampNode::Create());
        node->StampFileName().Set(("imprints/" + name).c_str());
        return node;
    }

    // Draws the node as the texture pass's diffuse and local pass does:
    // destination 1, then 2. True when both draws succeeded.
    bool DrawDiffuseAndLocal(arStampNode& node) {
        targets.destination = DESTINATION_DIFFUSE;
        bool drawn = node.Draw(targets);
        targets.destination = DESTINATION_LOCAL;
        return node.Draw(targets) && drawn;
    }

    void SetArea(float s0, float t0, float s1, float t1) {
        targets.rectangle[0] = s0;
        targets.rectangle[1] = t0;
        targets.rectangle[2] = s1;
        targets.rectangle[3] = t1;
    }

    // A tree whose lists the surface type and detail passes gathered.
    void UseRoot(const std::vector<const char*>& surfaceTypes, const std::vector<const char*>& detailTextures) {
        for (const char* name : surfaceTypes) root.AddSurfaceType(name);
        for (const char* name : detailTextures) root.AddDetailTexture(name);
        UseTree(root);
    }

    void FillOutput(float red) {
        framebuffer->SelectColorAttachment(targets.outputAttachment);
        gl.glClearColor(red, 0, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        hostFramebufferManager->BindDefault();
    }

    arRootNode root;
};

// --- the footprints of the Part's cases ---

struct twFootprintCase {
    const char* label;
    twStamp stamp;
    float area[4];
    float targetScale;
    twFootprint diffuse, local;
};

void PrintTo(const twFootprintCase& c, std::ostream* os) { *os << c.label; }

class StampFootprint : public StampNodeTest, public testing::WithParamInterface<twFootprintCase> {};

constexpr twFootprint middleHalf{16, 16, 47, 47};
constexpr twFootprint nothing{};
constexpr twFootprint wholeArea{0, 0, 63, 63};

TEST_P(StampFootprint, OnTheDiffuseAndLocalAttachments) {
    const twFootprintCase& c = GetParam();
    SetArea(c.area[0], c.area[1], c.area[2], c.area[3]);
    targets.scale = c.targetScale;
    auto node = StampNode({c.stamp});
    const int32_t output = targets.outputAttachment, local = targets.localAttachment;
    ASSERT_TRUE(DrawDiffuseAndLocal(*node));
    EXPECT_EQ(FootprintOf(ReadAttachment(targets.outputAttachment), clearDiffuse), c.diffuse);
    EXPECT_EQ(FootprintOf(ReadAttachment(targets.localAttachment), clearLocal), c.local);
    // An area no stamp draws in is left as it is: nothing is copied into it.
    if (c.diffuse.Empty() && c.local.Empty()) {
        EXPECT_EQ(targets.outputAttachment, output);
        EXPECT_EQ(targets.localAttachment, local);
    }
}

twStamp At(float s, float t) {
    twStamp stamp;
    stamp.s = s;
    stamp.t = t;
    return stamp;
}

twStamp Flagged(int flags) {
    twStamp stamp;
    stamp.flags = flags;
    return stamp;
}

twStamp Scaled(float scale) {
    twStamp stamp;
    stamp.scale = scale;
    return stamp;
}

twStamp Solid() {
    twStamp stamp;
    stamp.material = "stamptest_solid";
    return stamp;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StampFootprint,
    testing::Values(
        // 32 texels on the 64-texel target: k = 2, half the area.
        twFootprintCase{"HalfTheArea", {}, {0, 0, 1, 1}, 1, middleHalf, middleHalf},
        twFootprintCase{"AStampScaleOfZeroLeavesK", {}, {0, 0, 1, 1}, 0, middleHalf, middleHalf},
        twFootprintCase{"AStampScaleOfAHalfDoublesK", {}, {0, 0, 1, 1}, 0.5f, {24, 24, 39, 39}, {24, 24, 39, 39}},
        twFootprintCase{"TheStampsScaleEnlargesIt", Scaled(2), {0, 0, 1, 1}, 1, wholeArea, wholeArea},
        twFootprintCase{"OutsideTheArea", At(1.5f, 0.5f), {0, 0, 1, 1}, 1, nothing, nothing},
        twFootprintCase{"FlagsThreeDrawNothing", Flagged(3), {0, 0, 1, 1}, 1, nothing, nothing},
        twFootprintCase{"FlagOneLeavesTheDiffuse", Flagged(1), {0, 0, 1, 1}, 1, nothing, middleHalf},
        twFootprintCase{"FlagTwoLeavesTheLocal", Flagged(2), {0, 0, 1, 1}, 1, middleHalf, nothing},
        twFootprintCase{"AcrossTheLeftBorder", At(0, 0.5f), {0, 0, 1, 1}, 1, {0, 16, 15, 47}, {0, 16, 15, 47}},
        twFootprintCase{"InAnAreaOfTheMap", At(0.75f, 0.25f), {0.5f, 0, 1, 0.5f}, 1, middleHalf, middleHalf},
        twFootprintCase{"NoLocalImageNoNormals", Solid(), {0, 0, 1, 1}, 1, {24, 24, 39, 39}, nothing}));

// --- what the stamps draw ---

// The area as the stamp leaves it: texelAt(x, y) of the stamp at (16 + x,
// 16 + y), the background elsewhere.
twPixels StampOverBackground(const twRGB& background, const std::function<twRGB(int x, int y)>& texelAt) {
    twPixels pixels;
    pixels.width = pixels.height = twRendererTest::areaSize;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            bool inside = x >= 16 && x < 16 + gradientSide && y >= 16 && y < 16 + gradientSide;
            twRGB colour = inside ? texelAt(x - 16, y - 16) : background;
            pixels.bytes.insert(pixels.bytes.end(), {colour[0], colour[1], colour[2], 255});
        }
    return pixels;
}

TEST_F(StampNodeTest, OneTexelPerPixelTintedByTheStampsColour) {
    twStamp stamp;
    stamp.color = "0.5 1 1 1";
    auto node = StampNode({stamp});
    ASSERT_TRUE(DrawDiffuseAndLocal(*node));
    twPixels diffuse = StampOverBackground(clearDiffuse, [](int x, int y) {
        twRGB texel = GradientTexel(x, y);
        return twRGB{uint8_t(std::lround(texel[0] / 2.0)), texel[1], texel[2]};
    });
    EXPECT_TRUE(PixelsNear(ReadAttachment(targets.outputAttachment), diffuse, 1, 3));
    EXPECT_TRUE(
        PixelsNear(ReadAttachment(targets.localAttachment), StampOverBackground(clearLocal, GradientNormal), 2, 3));
}

TEST_F(StampNodeTest, ATurnedStampTurnsItsNormalsWithIt) {
    // At 90 degrees the stamp's s runs down the area (along t): its left
    // half lies above the centre, and its normals leaning along s lean
    // along t in the area, y negative.
    twStamp turned;
    turned.angle = 90;
    auto node = StampNode({turned});
    ASSERT_TRUE(DrawDiffuseAndLocal(*node));
    twPixels local = ReadAttachment(targets.localAttachment);
    twRGB alongT = Encoded(0, -0.6f, 0.8f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(local.At(32, 20, c), alongT[size_t(c)], 2) << c;
    // The stamp's right half (normals along its t, down its image) lies below
    // the centre, where its t now runs against the area's s: they lean along -s.
    twRGB againstS = Encoded(-0.6f, 0, 0.8f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(local.At(32, 44, c), againstS[size_t(c)], 2) << c;
}

TEST_F(StampNodeTest, AStampReadingTheLayerBelowTintsItThroughItsCover) {
    twStamp reading;
    reading.flags = STAMP_READS_LAYER;
    reading.color = "0.5 0.5 0.5 1";
    auto node = StampNode({reading});
    ASSERT_TRUE(DrawDiffuseAndLocal(*node));
    twPixels diffuse = ReadAttachment(targets.outputAttachment);
    const twRGB halved{128, 64, 0};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(diffuse.At(32, 32, c), halved[size_t(c)], 1) << c;
        EXPECT_NEAR(diffuse.At(8, 32, c), clearDiffuse[size_t(c)], 1) << c;
    }
    // The local layer read back through an unturned matrix is what was there.
    EXPECT_TRUE(FootprintOf(ReadAttachment(targets.localAttachment), clearLocal).Empty());
}

TEST_F(StampNodeTest, LaterStampsDrawOverEarlierOnes) {
    auto node = StampNode({twStamp{}, Solid()});
    ASSERT_TRUE(DrawDiffuseAndLocal(*node));
    twPixels diffuse = ReadAttachment(targets.outputAttachment);
    EXPECT_EQ(diffuse.At(32, 32, 2), 255);  // the solid blue on top
    EXPECT_EQ(diffuse.At(32, 32, 0), 0);
    EXPECT_NEAR(diffuse.At(18, 18, 0), GradientTexel(2, 2)[0], 1);  // the gradient beside it
}

TEST_F(StampNodeTest, OverlappingStampsDrawInFileOrderWhateverStampsLieBetween) {
    // A chain along the middle row: red under green under blue, each over the
    // one before only; then a yellow stamp clear of them all, drawn with the red.
    auto tinted = [](float s, const char* color) {
        twStamp stamp = At(s, 0.5f);
        stamp.material = "stamptest_untyped";
        stamp.color = color;
        return stamp;
    };
    auto node = StampNode(
        {tinted(0.3f, "1 0 0 1"), tinted(0.45f, "0 1 0 1"), tinted(0.6f, "0 0 1 1"), tinted(0.85f, "1 1 0 1")});
    ASSERT_TRUE(DrawDiffuseAndLocal(*node));
    twPixels diffuse = ReadAttachment(targets.outputAttachment);
    const struct {
        int x;
        twRGB colour;
    } expected[] = {{15, {255, 0, 0}},  {24, {0, 255, 0}},     {33, {0, 0, 255}},
                    {42, {0, 0, 255}}, {56, {255, 255, 0}}, {62, clearDiffuse}};
    for (const auto& [x, colour] : expected)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(diffuse.At(x, 32, c), colour[size_t(c)]) << "x " << x << ", channel " << c;
}

TEST_F(StampNodeTest, AStampThatCannotBePlacedIsSkippedWithAWarningNamingIt) {
    // 1e39 is beyond float range: the scale reads as infinite and k becomes 0.
    WriteFile("imprints/huge.imprint",
              "imprintFile version 1 {\n"
              "arImprint { origin ( 0.25 0.5 ) scale 1e39 material stamptest_gradient }\n"
              "arImprint { origin ( 0.75 0.5 ) material stamptest_solid }\n"
              "}\n");
    std::unique_ptr<arStampNode> node(arStampNode::Create());
    node->StampFileName().Set("imprints/huge.imprint");
    ASSERT_TRUE(DrawDiffuseAndLocal(*node));
    EXPECT_TRUE(Warned("stamp 0 of 'imprints/huge.imprint' (material 'stamptest_gradient' at ( 0.25 0.5 ))"));
    // The next stamp is drawn.
    EXPECT_EQ(FootprintOf(ReadAttachment(targets.outputAttachment), clearDiffuse), (twFootprint{40, 24, 55, 39}));
}

TEST_F(StampNodeTest, TheHeightmapAndLocalDestinationsDrawNothing) {
    auto node = StampNode({twStamp{}});
    for (int destination : {DESTINATION_HEIGHTMAP, DESTINATION_LOCAL}) {
        targets.destination = destination;
        int32_t merge = targets.mergeDestination;
        EXPECT_TRUE(node->Draw(targets)) << destination;
        EXPECT_EQ(targets.mergeDestination, merge);
    }
    EXPECT_TRUE(FootprintOf(ReadAttachment(targets.outputAttachment), clearDiffuse).Empty());
    EXPECT_TRUE(FootprintOf(ReadAttachment(targets.localAttachment), clearLocal).Empty());
    EXPECT_TRUE(FootprintOf(ReadAttachment(targets.heightmapAttachment), {0, 0, 0}).Empty());
}

TEST_F(StampNodeTest, WithoutLoadedStampsNothingIsDrawn) {
    std::unique_ptr<arStampNode> node(arStampNode::Create());
    node->StampFileName().Set("imprints/missing");
    EXPECT_TRUE(Warned("could not open 'imprints/missing.imprint' for reading"));
    EXPECT_FALSE(node->Draw(targets));
    EXPECT_TRUE(FootprintOf(ReadAttachment(targets.outputAttachment), clearDiffuse).Empty());
}

TEST_F(StampNodeTest, SurfaceTypeIndexWhereTheCoverPassesTheThreshold) {
    UseRoot({"grass", "boulder"}, {});
    auto node = StampNode({twStamp{}});
    targets.destination = DESTINATION_SURFACE_TYPE;
    ASSERT_TRUE(node->Draw(targets));
    twPixels types = ReadAttachment(targets.outputAttachment);
    EXPECT_EQ(types.At(32, 32, 0), 1);
    EXPECT_EQ(types.At(16, 47, 0), 1);
    EXPECT_EQ(types.At(15, 32, 0), 255);
}

TEST_F(StampNodeTest, DetailMaskTowardsTheChannelOfTheStampsDetailTexture) {
    UseRoot({}, {"sand", "gravel"});
    struct {
        uint32_t flags;
        int inside;
    } cases[] = {{0x8, 255}, {0x4, 0}, {0x10, 0}};
    auto node = StampNode({twStamp{}, Solid()});
    targets.destination = DESTINATION_DETAIL_MASK;
    for (const auto& c : cases) {
        FillOutput(0.5f);
        targets.flags = c.flags;
        ASSERT_TRUE(node->Draw(targets));
        twPixels mask = ReadAttachment(targets.outputAttachment);
        // The solid stamp's material has no detail texture and is not drawn.
        EXPECT_EQ(mask.At(32, 32, 0), c.inside) << c.flags;
        EXPECT_EQ(mask.At(8, 8, 0), 128) << c.flags;
    }
}

// --- what the node gathers ---

TEST_F(StampNodeTest, GathersTheStampsTypesAndDetailTexturesOnce) {
    twStamp untyped;
    untyped.material = "stamptest_untyped";
    auto node = StampNode({twStamp{}, Solid(), untyped, twStamp{}});
    root.AddSurfaceType("grass");
    node->CollectSurfaceTypes(root);
    node->CollectDetailTextures(root);
    ASSERT_EQ(root.SurfaceTypeNames().Num(), 2);
    EXPECT_STREQ(root.SurfaceTypeNames()[1], "Boulder");
    ASSERT_EQ(root.DetailTextureNames().Num(), 2);
    EXPECT_STREQ(root.DetailTextureNames()[0], "gravel");
    EXPECT_STREQ(root.DetailTextureNames()[1], "sand");
}

// --- the stamp file property and the file form ---

TEST_F(StampNodeTest, ANameWithoutExtensionGetsImprintAndANewNameReplacesTheStamps) {
    auto node = StampNode({twStamp{}, Solid()}, "two");
    ASSERT_NE(node->GetStampFile(), nullptr);
    EXPECT_EQ(node->GetStampFile()->GetName(), "imprints/two.imprint");
    EXPECT_EQ(node->StampFileName().Get(), "imprints/two");
    EXPECT_EQ(node->GetStampFile()->GetStamps().Num(), 2);

    WriteFile("imprints/one.stamps", ImprintText({Solid()}));
    node->StampFileName().Set("imprints/one.stamps");
    EXPECT_EQ(node->GetStampFile()->GetName(), "imprints/one.stamps");
    EXPECT_EQ(node->GetStampFile()->GetStamps().Num(), 1);
}

TEST_F(StampNodeTest, TheFileNameIsAnEditorPropertyWithABrowseButton) {
    std::unique_ptr<arStampNode> node(arStampNode::Create());
    const arProperties::arPropertyInfo* info = nullptr;
    for (const arProperties::arPropertyInfo* bound : node->GetPropertyInfos())
        if (veStr::Cmp(bound->GetName(), "stampFileName") == 0) info = bound;
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetWidget(), "edit");
    EXPECT_STREQ(info->GetTypeName(), "string");
    EXPECT_STREQ(info->GetUIPath(), "Image Properties/Stamp File");
    EXPECT_STREQ(info->GetDescription(), "Stamp file name.");
    const char* const keys[][2] = {{"showBrowseButton", ""},
                                   {"browseFilter", "imprint;Stamp files (*.imprint)"},
                                   {"browseTitle", "Choose a stamp file"},
                                   {"browseInitialPath", "/tilewright/imprints/"},
                                   {"relativePath", ""}};
    const arProperties::arMetaDataPair* extra = info->GetExtraMetaData();
    for (const auto& key : keys) {
        ASSERT_NE(extra->key, nullptr) << key[0];
        EXPECT_STREQ(extra->key, key[0]);
        EXPECT_STREQ(extra->value, key[1]);
        ++extra;
    }
    EXPECT_EQ(extra->key, nullptr);
}

TEST_F(StampNodeTest, TheBlockIsWrittenAndReadBack) {
    auto node = StampNode({twStamp{}});
    std::string saved = SavedText(*node);
    const std::string ownBlock = "\t{\n\t\tstampFile \"imprints/test\"\n\t}\n";
    ASSERT_GE(saved.size(), ownBlock.size());
    EXPECT_EQ(saved.substr(saved.size() - ownBlock.size()), ownBlock);

    std::unique_ptr<arStampNode> loaded(arStampNode::Create());
    std::string text = saved + "}";
    veLexer lexer(arRootNode::treeLexerFlags);
    ASSERT_TRUE(lexer.LoadMemory(text.data(), int(text.size()), "renderer.sft"));
    ASSERT_TRUE(loaded->Load(lexer));
    EXPECT_EQ(loaded->StampFileName().Get(), "imprints/test");
    ASSERT_NE(loaded->GetStampFile(), nullptr);
    EXPECT_TRUE(loaded->GetStampFile()->IsLoaded());
    EXPECT_EQ(SavedText(*loaded), saved);
}

TEST_F(StampNodeTest, AMalformedOwnBlockFailsTheLoad) {
    const struct {
        const char* ownBlock;
        const char* message;
    } cases[] = {
        {"", "'{' not found"},
        {"{ stampFile }", "stampFile without a file name"},
        {"{ stampFile \"a\" sparkle 1 }", "unknown keyword 'sparkle'"},
        {"{ stampFile \"a\"", "EOF without closing brace"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<arStampNode> node(arStampNode::Create());
        std::string text = std::string("{ } ") + c.ownBlock;
        veLexer lexer(arRootNode::treeLexerFlags);
        ASSERT_TRUE(lexer.LoadMemory(text.data(), int(text.size()), "renderer.sft"));
        EXPECT_FALSE(node->Load(lexer)) << c.ownBlock;
        EXPECT_TRUE(Warned(c.message)) << c.ownBlock;
    }
}

}  // namespace
