// arNode_Visual and arImageRenderer in tree files: every keyword in and out,
// the save format, the optional renderer block, bad input, copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "lib/ve_lexer.h"
#include "module/surfacetree/renderers/renderer_test_support.h"
#include "support/memory_file.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/document/ar_node.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_image_properties.h"

using namespace arSurfaceTree;

namespace {

// Feeds tree-file text to image renderers and nodes, then compares their properties, their saved
// text and the messages they raise. The constants pair an input that sets every keyword with the
// exact text its save must give, tabs included. Most tests load through the fixture's
// ImageRenderer or through a veLexer, and those that save write to a memory file or through
// SavedText. The later tests put the renderer inside an arNode, make every writer face a failed
// file, and check what a clone shares with its source and what it owns.
const char defaultSave[] =
    "\t{\n"
    "\t\talpha 1\n"
    "\t\tcolor ( 1 1 1 )\n"
    "\t\ttexScale ( 1 1 )\n"
    "\t\trampWidth 1\n"
    "\t\trotation 0\n"
    "\t\tmaskRotation 0\n"
    "\t\trotationCenter ( 0.5 0.5 )\n"
    "\t\tsurfaceType \"\"\n"
    "\t\tsurfaceTypeThreshold 0.5\n"
    "\t\tdistributionPatternTexScale ( 1 1 )\n"
    "\t\tdistributionPatternRotation 0\n"
    "\t\tblend \"blend\"\n"
    "\t\tblendParms ( 0 0 0 0 )\n"
    "\t\tdetailTextureType 0\n"
    "\t}\n"
    "\t{\t//arImageRenderer\n"
    "\t\tuvType \"mesh\"\n"
    "\t\tprojectionAngle 0\n"
    "\t}\n";

// The value that follows a slot keyword in the input: the properties class by name, then its
// block.
std::string Image(const char* file) { return std::string("image arTextureTGA_Properties { name \"") + file + "\" }"; }

// Every keyword of both blocks, none at its default, in an order unlike the saved one.
const std::string everyKeyword =
    "{\n"
    "  projectionPattern " +
    Image("textures/pp.tga") +
    "\n"
    "  detailTextureType 2\n"
    "  blendParms ( 0.1 0.2 0.3 -0.4 )\n"
    "  blend \"add\"\n"
    "  clamp\n"
    "  distributionPatternRotation 15\n"
    "  distributionPatternTexScale ( 2 3 )\n"
    "  propagateDistribution\n"
    "  surfaceTypeThreshold 0.625\n"
    "  surfaceType \"rock\"\n"
    "  rotationCenter ( 0.25 0.75 )\n"
    "  maskRotation 45\n"
    "  rotation 30.5\n"
    "  alpha 0.75\n"
    "  texScale ( 8 4 )\n"
    "  color ( 0.5 0.25 0.123456 )\n"
    "  rampWidth 0.25\n"
    "  inverseAlpha\n"
    "  globalMask " +
    Image("textures/g.tga") +
    "\n"
    "  distributionPattern " +
    Image("textures/p.tga") +
    "\n"
    "  distribution " +
    Image("textures/m.tga") +
    "\n"
    "  local " +
    Image("textures/l.tga") +
    "\n"
    "  diffuse " +
    Image("textures/d.tga") +
    "\n"
    "  heightMap " +
    Image("textures/h.tga") +
    "\n"
    "}\n"
    "{ uvType \"parallelSide\" projectionAngle 30 }\n";

// One slot as a renderer saved on its own writes it. The indentation is written again between the
// slot name and "image", so those tabs grow with the nesting depth.
std::string SavedImage(const char* slot, const char* file) {
    return std::string("\t\t") + slot + " \t\timage arTextureTGA_Properties {\n\t\t\tname \"" + file + "\"\n\t\t}\n";
}

// Images come first in a fixed slot order, then the values, whatever order the input had. The
// flags inverseAlpha, propagateDistribution and clamp are bare words, written only when set. The
// colour's 0.123456 comes out as 0.12346, so saving shortens numbers.
const std::string everyKeywordSaved =
    "\t{\n" + SavedImage("heightmap", "textures/h.tga") + SavedImage("diffuse", "textures/d.tga") +
    SavedImage("local", "textures/l.tga") + SavedImage("distribution", "textures/m.tga") +
    SavedImage("distributionPattern", "textures/p.tga") + SavedImage("globalMask", "textures/g.tga") +
    SavedImage("projectionPattern", "textures/pp.tga") +
    "\t\talpha 0.75\n"
    "\t\tcolor ( 0.5 0.25 0.12346 )\n"
    "\t\ttexScale ( 8 4 )\n"
    "\t\tinverseAlpha\n"
    "\t\trampWidth 0.25\n"
    "\t\trotation 30.5\n"
    "\t\tmaskRotation 45\n"
    "\t\trotationCenter ( 0.25 0.75 )\n"
    "\t\tsurfaceType \"rock\"\n"
    "\t\tsurfaceTypeThreshold 0.625\n"
    "\t\tpropagateDistribution\n"
    "\t\tdistributionPatternTexScale ( 2 3 )\n"
    "\t\tdistributionPatternRotation 15\n"
    "\t\tclamp\n"
    "\t\tblend \"add\"\n"
    "\t\tblendParms ( 0.1 0.2 0.3 -0.4 )\n"
    "\t\tdetailTextureType 2\n"
    "\t}\n"
    "\t{\t//arImageRenderer\n"
    "\t\tuvType \"parallelSide\"\n"
    "\t\tprojectionAngle 30\n"
    "\t}\n";

// Lets text saved at one depth be compared with text saved at another; the indentation then needs
// a check of its own.
std::string WithoutTabs(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\t'), text.end());
    return text;
}

class VisualNodeFileTest : public twRendererTest {};

// A renderer that has loaded nothing: no slot lines and none of the three flag words, but every
// other value is written even at its default.
TEST_F(VisualNodeFileTest, DefaultsAreWrittenWithoutFlagsAndImages) {
    std::unique_ptr<arImageRenderer> renderer(arImageRenderer::Create());
    EXPECT_EQ(SavedText(*renderer), defaultSave);
}

TEST_F(VisualNodeFileTest, EveryKeywordIsReadAndWrittenBack) {
    std::unique_ptr<arImageRenderer> renderer = ImageRenderer(everyKeyword);
    EXPECT_EQ(renderer->TexScale().Get(), veVec2(8, 4));
    // The property holds the value as read; the shortening to 0.12346 happens only in the saved
    // text.
    EXPECT_EQ(renderer->Color().Get(), veVec3(0.5f, 0.25f, 0.123456f));
    EXPECT_FLOAT_EQ(renderer->Alpha().Get(), 0.75f);
    EXPECT_FLOAT_EQ(renderer->TexRotation().Get(), 30.5f);
    EXPECT_FLOAT_EQ(renderer->TexMaskRotation().Get(), 45);
    EXPECT_EQ(renderer->GetRotationCenter(), veVec2(0.25f, 0.75f));
    EXPECT_TRUE(renderer->InverseAlpha().Get());
    EXPECT_FLOAT_EQ(renderer->RampWidth().Get(), 0.25f);
    EXPECT_TRUE(renderer->ClampToEdge().Get());
    EXPECT_STREQ(renderer->SurfaceType().Get(), "rock");
    EXPECT_FLOAT_EQ(renderer->SurfaceTypeThreshold().Get(), 0.625f);
    EXPECT_TRUE(renderer->PropagateDistribution().Get());
    EXPECT_EQ(renderer->DistributionPatternTexScale().Get(), veVec2(2, 3));
    EXPECT_FLOAT_EQ(renderer->DistributionPatternRotation().Get(), 15);
    EXPECT_STREQ(renderer->BlendStr().Get(), "add");
    // The blend's name became a declaration. The assertion stops the test before the next line
    // would go through a null pointer.
    ASSERT_NE(renderer->GetBlend(), nullptr);
    EXPECT_STREQ(renderer->GetBlend()->GetName(), "add");
    EXPECT_EQ(renderer->BlendParms().Get(), veVec4(0.1f, 0.2f, 0.3f, -0.4f));
    EXPECT_EQ(renderer->DetailTextureType().Get(), 2);
    EXPECT_STREQ(renderer->UVType().Get(), "parallelSide");
    EXPECT_FLOAT_EQ(renderer->ProjectionAngle().Get(), 30);
    // The merged distribution is the one slot without a source here, as no keyword in the input
    // names it.
    for (int slot = 0; slot < MAX_IMAGE_SLOTS; ++slot)
        EXPECT_EQ(renderer->GetSlot(slot).HasSource(), slot != IMAGE_MERGED_DISTRIBUTION) << slot;

    std::string saved = SavedText(*renderer);
    EXPECT_EQ(saved, everyKeywordSaved);
    // Saved text must be stable: 0.12346 read back is written as 0.12346 again, so a second save
    // changes nothing.
    EXPECT_EQ(SavedText(*ImageRenderer(saved)), saved);
    // Covers both loads above, the hand-written text and the saved one.
    EXPECT_TRUE(console.warnings.empty());
}

TEST_F(VisualNodeFileTest, KeywordsInAnyLetterCase) {
    std::unique_ptr<arImageRenderer> renderer =
        ImageRenderer("{ HEIGHTMAP " + Image("textures/h.tga") +
                      " INVERSEALPHA Rotation 12 BLEND \"Add\" } { UVTYPE \"parallelTopDown\" PROJECTIONANGLE 7 }");
    EXPECT_TRUE(renderer->GetSlot(IMAGE_HEIGHTMAP).HasSource());
    EXPECT_TRUE(renderer->InverseAlpha().Get());
    EXPECT_FLOAT_EQ(renderer->TexRotation().Get(), 12);
    // The text asked for "Add": the lookup of the blend ignores case too, and the declaration
    // keeps its own spelling.
    EXPECT_STREQ(renderer->GetBlend()->GetName(), "add");
    EXPECT_STREQ(renderer->UVType().Get(), "parallelTopDown");
    EXPECT_FLOAT_EQ(renderer->ProjectionAngle().Get(), 7);
    // Position 3 is right after the opening "\t{\n", so the slot is the first entry, and its
    // keyword is saved in lower case whatever the input used.
    EXPECT_EQ(SavedText(*renderer).find("\t\theightmap \t\timage"), size_t(3)) << SavedText(*renderer);
}

TEST_F(VisualNodeFileTest, ImageThatCannotBeMadeIsSkippedAndTheBlockReadOn) {
    // The second diffuse entry names a class that does not exist, and its block holds a nested
    // one. Skipping has to match braces: stopping at the first closing brace would end the visual
    // block early, and alpha would never be read.
    std::unique_ptr<arImageRenderer> renderer = ImageRenderer(
        "{ diffuse " + Image("textures/d.tga") +
        " diffuse image arNoSuchProperties { name \"x\" nested { 1 } } alpha 0.5 } { uvType \"parallelSide\" }");
    EXPECT_TRUE(Warned("Could not create class of type 'arNoSuchProperties'"));
    // The slot keeps the image it had.
    EXPECT_TRUE(renderer->GetSlot(IMAGE_DIFFUSE).HasSource());
    // Alpha follows the skipped image and uvType sits in the next block, so both show that reading
    // resumed at the right token.
    EXPECT_FLOAT_EQ(renderer->Alpha().Get(), 0.5f);
    EXPECT_STREQ(renderer->UVType().Get(), "parallelSide");
}

struct RendererBlockCase {
    const char* label;
    const char* text;  // follows "renderer arImageRenderer"
    bool loads;
    // Compared only when the load succeeds; the failing cases leave it empty.
    const char* uvType;
    // Text that must occur among the warnings and errors. An empty string demands that there are
    // none at all.
    const char* message;
};

class RendererBlocks : public twRendererTest, public testing::WithParamInterface<RendererBlockCase> {};

// Loads a whole node around each block text. The "visible 0" after the renderer shows whether the
// renderer stopped reading exactly at its own end.
TEST_P(RendererBlocks, Load) {
    const RendererBlockCase& block = GetParam();
    std::string text = std::string("arNode \"layer\" { renderer arImageRenderer ") + block.text + " visible 0 }";
    arNode node;
    veLexer lexer(arRootNode::treeLexerFlags);
    ASSERT_TRUE(lexer.LoadMemory(text.data(), int(text.size()), "layer.sft"));
    veToken className;
    // Node loading starts after the class name, so the test takes the "arNode" token off first.
    ASSERT_TRUE(lexer.ReadToken(className));
    EXPECT_EQ(node.Load(lexer), block.loads) << text;
    std::string messages;
    // Warnings and errors are joined, so a case states what is reported, not at which level.
    for (const std::string& message : console.warnings) messages += message + "\n";
    for (const std::string& message : console.errors) messages += message + "\n";
    if (block.message[0] == '\0')
        EXPECT_EQ(messages, "");
    else
        EXPECT_NE(messages.find(block.message), std::string::npos) << messages;
    if (!block.loads) return;
    // The keyword after the renderer block was reached. Had the renderer read too far or too
    // little, it would have been lost.
    EXPECT_FALSE(node.IsVisible());
    // The static cast relies on the text naming arImageRenderer; the null check comes before any
    // use.
    auto* renderer = static_cast<arImageRenderer*>(node.GetRenderer());
    ASSERT_NE(renderer, nullptr);
    EXPECT_STREQ(renderer->UVType().Get(), block.uvType);
    // Loading also links the renderer back to the node that holds it.
    EXPECT_EQ(renderer->GetTreeNode(), &node);
}

// The second block may be missing, and uvType then stays "mesh". Unknown words inside it, such as
// "colour", "red" and the stray 12, only warn, and the uvType between them still counts. Anything
// other than a block or the closing brace after the visual block fails the load, as does a visual
// block without its own brace.
INSTANTIATE_TEST_SUITE_P(
    ImageRenderer, RendererBlocks,
    testing::Values(RendererBlockCase{"WithRendererBlock", "{ { alpha 0.5 } { uvType \"parallelTopDown\" } }", true,
                                      "parallelTopDown", ""},
                    RendererBlockCase{"RendererBlockLeftOut", "{ { alpha 0.5 } }", true, "mesh", ""},
                    RendererBlockCase{"UnknownTokensInRendererBlockSkipped",
                                      "{ { } { colour red uvType \"parallelSide\" 12 } }", true, "parallelSide",
                                      "file layer.sft, line 1: arImageRenderer::Load : unknown keyword 'colour'"},
                    RendererBlockCase{"SomethingElseAfterTheVisualBlock", "{ { } uvType \"parallelSide\" }", false, "",
                                      "arImageRenderer::Load : '{' not found, found 'uvType'"},
                    RendererBlockCase{"VisualBlockWithoutBrace", "{ alpha 0.5 }", false, "",
                                      "arNode_Visual::Load : '{' not found, found 'alpha'"}),
    [](const testing::TestParamInfo<RendererBlockCase>& info) { return std::string(info.param.label); });

// The visual block is complete and the second one lacks its closing brace. The load fails although
// uvType had already been given, unlike a second block that is left out altogether.
TEST_F(VisualNodeFileTest, RendererBlockCutAtTheEndWarns) {
    std::unique_ptr<arImageRenderer> renderer(arImageRenderer::Create());
    std::string text = "{ } { uvType \"parallelSide\"";
    veLexer lexer(arRootNode::treeLexerFlags);
    ASSERT_TRUE(lexer.LoadMemory(text.data(), int(text.size()), "cut.sft"));
    // Called on the renderer itself, so the text starts at the visual block, with no class name or
    // outer brace before it.
    EXPECT_FALSE(renderer->Load(lexer));
    EXPECT_TRUE(Warned("arImageRenderer::Load: Unexpected EOF."));
}

// Goes from text to node to text twice. The first save is checked for content and indentation, the
// second must equal the first byte for byte.
TEST_F(VisualNodeFileTest, NodeWithImageRendererSavesAndLoadsAgain) {
    std::string text = "arNode \"grass\" { visible 1 renderer arImageRenderer { " + everyKeyword + " } }";
    arNode node;
    veLexer lexer(arRootNode::treeLexerFlags);
    ASSERT_TRUE(lexer.LoadMemory(text.data(), int(text.size()), "grass.sft"));
    veToken className;
    ASSERT_TRUE(lexer.ReadToken(className) && node.Load(lexer));
    twMemoryFile file;
    ASSERT_TRUE(node.Save(file));
    // The renderer's blocks sit one level inside the node's renderer block.
    std::string saved = file.Text();
    // The expected blocks were written for a renderer saved alone, one level shallower, so the
    // tabs are dropped from both sides.
    EXPECT_EQ(WithoutTabs(saved), WithoutTabs("arNode \"grass\"  {\nvisible 1\nrenderer arImageRenderer {\n" +
                                              everyKeywordSaved + "}\n}\n"));
    // Makes up for the dropped tabs with samples of the indentation: three tabs before a slot, and
    // three again before its "image", where the renderer saved alone has two.
    for (const char* line : {"\n\trenderer arImageRenderer {\n\t\t{\n", "\n\t\t\tdiffuse \t\t\timage",
                             "\n\t\t\t\tname \"textures/d.tga\"\n\t\t\t}\n", "\n\t\t\talpha 0.75\n",
                             "\n\t\t}\n\t\t{\t//arImageRenderer\n\t\t\tuvType", "\n\t\t}\n\t}\n}\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line;

    arNode reloaded;
    veLexer again(arRootNode::treeLexerFlags);
    ASSERT_TRUE(again.LoadMemory(file.Text().data(), int(file.Text().size()), "saved.sft"));
    ASSERT_TRUE(again.ReadToken(className) && reloaded.Load(again));
    twMemoryFile secondFile;
    ASSERT_TRUE(reloaded.Save(secondFile));
    // Compared with tabs, so the reloaded node has to reproduce the layout as well as the values.
    EXPECT_EQ(secondFile.Text(), file.Text());
}

// A file that has failed a write, as a full disk leaves it.
class twFailedFile : public twMemoryFile {
public:
    // Only the status is overridden; the writes themselves still go to the memory file. A Save
    // that returns true without regard to the status is what the test below catches.
    bool Good() const override { return false; }
};

// Runs each kind of writer with and without the parts it may hold, so that every path through Save
// has to pass the failure on.
TEST_F(VisualNodeFileTest, EveryWriterReportsAFileThatFailed) {
    std::unique_ptr<arImageRenderer> renderer = ImageRenderer(everyKeyword);
    std::unique_ptr<arImageRenderer> imageless(arImageRenderer::Create());
    // Never loaded, so it has no renderer whose failure it could pass on and must report the file
    // by itself.
    arNode bare;
    arNode painted;
    std::string text = "arNode \"grass\" { renderer arImageRenderer { " + everyKeyword + " } }";
    veLexer lexer(arRootNode::treeLexerFlags);
    ASSERT_TRUE(lexer.LoadMemory(text.data(), int(text.size()), "grass.sft"));
    veToken className;
    ASSERT_TRUE(lexer.ReadToken(className) && painted.Load(lexer));

    const struct {
        const char* label;
        // A reference, so the renderers and nodes above have to outlive the table. The last entry
        // goes through the diffuse slot's image pointer, which the full keyword text fills.
        const arUtility::arSerializable& writer;
    } writers[] = {{"renderer with images", *renderer},
                   {"renderer without images", *imageless},
                   {"node without renderer", bare},
                   {"node with renderer", painted},
                   {"image", *renderer->GetSlot(IMAGE_DIFFUSE).image}};
    for (const auto& writer : writers) {
        twFailedFile file;
        EXPECT_FALSE(writer.writer.Save(file)) << writer.label;
    }
}

TEST_F(VisualNodeFileTest, CloneCopiesEveryFieldAndSharesTheImages) {
    std::unique_ptr<arImageRenderer> renderer = ImageRenderer(everyKeyword);
    // No keyword in the text sets this rectangle, so it is given here and checked on the copy
    // further down, at index 2, where 3 is expected.
    renderer->GetSlot(IMAGE_DIFFUSE).SetPixelRectangle(1, 2, 3, 4);
    // Clone hands over a new object through a base pointer; the unique_ptr takes ownership, and
    // the cast holds because the source is an image renderer.
    std::unique_ptr<arImageRenderer> copy(static_cast<arImageRenderer*>(renderer->Clone()));
    EXPECT_EQ(SavedText(*copy), SavedText(*renderer));
    EXPECT_EQ(copy->GetBlend(), renderer->GetBlend());
    arImage* diffuse = renderer->GetSlot(IMAGE_DIFFUSE).image;
    EXPECT_EQ(copy->GetSlot(IMAGE_DIFFUSE).image, diffuse);
    // One reference for each renderer's slot: the image is shared, not duplicated.
    EXPECT_EQ(diffuse->GetReferenceCount(), 2);
    EXPECT_EQ(copy->GetSlot(IMAGE_DIFFUSE).pixelRectangle[2], 3);
    EXPECT_TRUE(copy->GetSlot(IMAGE_DISTRIBUTION).useTexCoordRectangle ==
                renderer->GetSlot(IMAGE_DISTRIBUTION).useTexCoordRectangle);

    // The copy has its own properties and listener.
    EXPECT_TRUE(copy->SetPropertyFromText("blendStr", "multiply"));
    EXPECT_STREQ(copy->GetBlend()->GetName(), "multiply");
    EXPECT_STREQ(renderer->GetBlend()->GetName(), "add");
    EXPECT_TRUE(copy->SetPropertyFromText("uvType", "mesh"));
    EXPECT_STREQ(renderer->UVType().Get(), "parallelSide");
    copy.reset();
    // Destroying the copy gives back its reference only. The source still holds the image, which
    // keeps the raw pointer valid here.
    EXPECT_EQ(diffuse->GetReferenceCount(), 1);
}

}  // namespace
