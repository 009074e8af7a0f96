// arNode and arNamed: the node block in and out, deep copies, the post-load walk.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "module/surfacetree/document/document_support.h"
#include "support/memory_file.h"
#include "support/recording_console.h"
#include "surfacetree/document/ar_node.h"

using namespace arSurfaceTree;

namespace {

// The cast is unchecked, so it suits only trees whose renderers are testRenderer. A node without a
// renderer gives null, which Describe relies on.
testRenderer* RendererOf(const arNode& node) { return static_cast<testRenderer*>(node.GetRenderer()); }

// Names, visible flags, renderer strengths and children, as one line of text.
std::string Describe(const arNode& node) {
    // Recursion puts each node's children in parentheses after it, so "x hidden strength 1.000000
    // ()" is an invisible node with a renderer and no children. std::to_string prints six
    // decimals, which is why strengths look different here than in saved files.
    std::string text = std::string(node.GetName().c_str()) + (node.IsVisible() ? "" : " hidden");
    if (const testRenderer* renderer = RendererOf(node)) text += " strength " + std::to_string(renderer->strength);
    text += " (";
    for (int i = 0; i < node.NumChildren(); ++i) text += (i > 0 ? ", " : "") + Describe(*node.GetChild(i));
    return text + ")";
}

// Serves both as input and as the exact expected output, so whitespace matters: two spaces stand
// before a node's brace, and the renderer's own braces sit one level deeper than its line.
// Strengths are written without trailing zeros, as 2.5 and 1.
const char savedTree[] =
    "arRootNode \"Root\"  {\n"
    "\tvisible 1\n"
    "\tarNode \"grass\"  {\n"
    "\t\tvisible 0\n"
    "\t\trenderer testRenderer {\n"
    "\t\t\t{\n"
    "\t\t\t\tstrength 2.5\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t\tarNode \"tufts\"  {\n"
    "\t\t\tvisible 1\n"
    "\t\t}\n"
    "\t}\n"
    "\tarNode \"rock\"  {\n"
    "\t\tvisible 1\n"
    "\t\trenderer testRenderer {\n"
    "\t\t\t{\n"
    "\t\t\t\tstrength 1\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t}\n"
    "}\n";

TEST(NodeTest, SaveAndLoadReproduceTheTree) {
    twRecordingConsole console;
    arRootNode root;
    // The header is added by hand because savedTree, like SavedText, holds only the root block.
    ASSERT_TRUE(ReadTreeText(root, std::string("version 5 { }\n") + savedTree)) << console.All();
    EXPECT_EQ(Describe(root), "Root (grass hidden strength 2.500000 (tufts ()), rock strength 1.000000 ())");
    EXPECT_EQ(SavedText(root), savedTree);

    // A second round trip into a fresh root shows that what was saved can be read back without
    // loss.
    arRootNode reloaded;
    ASSERT_TRUE(ReadTreeText(reloaded, "version 5 { }\n" + SavedText(root)));
    EXPECT_EQ(Describe(reloaded), Describe(root));
    // Describe does not show links that point upwards, so the parent of a grandchild and the node
    // behind a renderer are checked separately.
    EXPECT_EQ(reloaded.GetChild(0)->GetChild(0)->GetParent(), reloaded.GetChild(0));
    EXPECT_EQ(RendererOf(*reloaded.GetChild(1))->GetTreeNode(), reloaded.GetChild(1));
    EXPECT_EQ(console.All(), "");
}

// A block that must load, the Describe text it must give and, where one is due, a warning that
// must appear.
struct BlockCase {
    const char* label;
    const char* text;
    const char* described;
    const char* warned = "";  // the one warning the block gives, if any
};

class NodeBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(NodeBlocks, LoadAs) {
    twRecordingConsole console;
    arNode node;
    ASSERT_TRUE(ReadNodeText(node, GetParam().text)) << console.All();
    EXPECT_EQ(Describe(node), GetParam().described);
    std::string warned = GetParam().warned;
    // An empty expectation demands a silent console. Otherwise the warning only has to occur
    // somewhere in the output, so additional messages do not fail the case.
    if (warned.empty())
        EXPECT_EQ(console.All(), "");
    else
        EXPECT_NE(console.All().find(warned), std::string::npos) << console.All();
}

// A "name" keyword inside the block overrides the name before the brace. After the unknown
// "colour", reading goes on with the next token, so "visible 0" still takes effect. A second
// renderer is a new object: its empty block leaves strength at the default 1 and does not inherit
// the 4 of the one it replaces.
INSTANTIATE_TEST_SUITE_P(
    Node, NodeBlocks,
    ::testing::Values(
        BlockCase{"EmptyBlock", "arNode \"lonely\" { }", "lonely ()"},
        BlockCase{
            "KeywordsInAnyCase",
            "arNode \"x\" { NAME \"renamed\" Visible 0 RENDERER testRenderer { { STRENGTH 3 } } ARNODE \"c\" {} }",
            "renamed hidden strength 3.000000 (c ())"},
        BlockCase{"UnknownKeywordsSkippedOneTokenAtATime", "arNode \"x\" { colour red visible 0 }", "x hidden ()",
                  "line 1: arNode::Load : unknown keyword 'colour'\n"},
        BlockCase{"RendererWithoutBlock", "arNode \"x\" { renderer testRenderer visible 0 }",
                  "x hidden strength 1.000000 ()"},
        BlockCase{"SecondRendererReplacesTheFirst",
                  "arNode \"x\" { renderer testRenderer { { strength 4 } } renderer testRenderer { { } } }",
                  "x strength 1.000000 ()",
                  "line 1: arNode::Load : node 'x' has a second renderer; the first, 'testRenderer', is replaced\n"}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.label); });

// Creation by class name returns the base type, so the type is also checked against arNamed. A
// node made this way starts out named "Node".
TEST(NodeTest, CreatedByNameWithItsNameProperty) {
    std::unique_ptr<arUtility::arClass> made(arUtility::arClass::CreateInstance("arNode"));
    auto* node = static_cast<arNode*>(made.get());
    ASSERT_TRUE(node->IsType(arUtility::arNamed::typeInfo));
    EXPECT_STREQ(node->GetName(), "Node");
    // Property names match in any case, and setting one from text changes the same name that
    // GetName and Save use.
    EXPECT_TRUE(node->SetPropertyFromText("NAME", "grass"));
    EXPECT_STREQ(node->GetName(), "grass");
    EXPECT_EQ(SavedText(*node), "arNode \"grass\"  {\n\tvisible 1\n}\n");
}

TEST(NodeTest, HiddenNodeWithoutRendererIsWrittenWithoutRendererLine) {
    arNode node;
    node.SetName("quiet");
    node.VisibleValue().Set(false);
    EXPECT_EQ(SavedText(node), "arNode \"quiet\"  {\n\tvisible 0\n}\n");
}

// The warnings are listed completely and in the order they must be printed.
struct FailureCase {
    const char* label;
    const char* text;
    std::vector<std::string> warnings;
};

class NodeFailures : public ::testing::TestWithParam<FailureCase> {};

// The warnings are compared for equality, so a failure that is reported again by an enclosing
// block would break the case. A bad "visible" value gives two lines: first the number that could
// not be read, then the boolean it was meant for.
TEST_P(NodeFailures, FailWithMessage) {
    twRecordingConsole console;
    arNode node;
    EXPECT_FALSE(ReadNodeText(node, GetParam().text));
    EXPECT_EQ(console.warnings, GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Node, NodeFailures,
    ::testing::Values(
        FailureCase{"NoName", "arNode", {"file test.sft, line 1: arNamed::Load: could not read name"}},
        FailureCase{"NoOpeningBrace",
                    "arNode \"x\"\nvisible 1 }",
                    {"file test.sft, line 2: arNode::Load : '{' not found, found 'visible'"}},
        FailureCase{"EndAfterName", "arNode \"x\"", {"file test.sft, line 1: arNode::Load : '{' not found, found ''"}},
        FailureCase{"NoClosingBrace",
                    "arNode \"x\" {\n\tvisible 1\n",
                    {"file test.sft, line 3: arNode::Load : EOF without closing brace"}},
        FailureCase{"ChildWithoutClosingBrace",
                    "arNode \"x\" {\n\tarNode \"y\" {\n\t\tvisible 1\n}",
                    {"file test.sft, line 4: arNode::Load : EOF without closing brace"}},
        FailureCase{"BadVisibleValue",
                    "arNode \"x\" {\n\tvisible yes\n}",
                    {"file test.sft, line 2: expected a number but found 'yes'",
                     "file test.sft, line 2: couldn't read expected boolean"}},
        FailureCase{"UnregisteredRenderer",
                    "arNode \"x\" { renderer arHedgeRow { } }",
                    {"Type 'arHedgeRow' doesn't have a creation function defined",
                     "Could not create class of type 'arHedgeRow'"}},
        FailureCase{"AbstractRenderer",
                    "arNode \"x\" { renderer arNode_Visual { } }",
                    {"Type 'arNode_Visual' doesn't have a creation function defined",
                     "Could not create class of type 'arNode_Visual'"}},
        FailureCase{"ClassThatDoesNotPaint",
                    "arNode \"x\" {\n\trenderer arRootNode { }\n}",
                    {"file test.sft, line 2: arNode::Load : 'arRootNode' is not a renderer class"}},
        FailureCase{"RendererBlockError",
                    "arNode \"x\" {\n\trenderer testRenderer {\n\t\t{ strength x }\n\t}\n}",
                    {"file test.sft, line 3: expected float value, found 'x'"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.label); });

// The outermost node counts as depth 0. With a limit of 256, a chain of 257 nodes reaches exactly
// depth 256 and loads, while 258 nodes are one too many.
TEST(NodeTest, NestingIsLimited) {
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "arNode \"n\" { ";
        return text + std::string(size_t(levels), '}');
    };
    twRecordingConsole console;
    arNode deep;
    EXPECT_TRUE(ReadNodeText(deep, nested(arNode::maxDepth + 1)));
    arNode tooDeep;
    EXPECT_FALSE(ReadNodeText(tooDeep, nested(arNode::maxDepth + 2)));
    // The failure passes up through every enclosing node, yet only the level that exceeded the
    // limit may report it.
    ASSERT_EQ(console.warnings.size(), 1u);
    EXPECT_EQ(console.warnings[0], "file test.sft, line 1: arNode::Load : nodes nested deeper than 256");
}

// Compares content first and then addresses: equal descriptions alone would also hold for a copy
// that shared its renderer or children with the source.
TEST(NodeTest, CloneIsDeepAndLeavesTheSourceAlone) {
    arNode source;
    ASSERT_TRUE(ReadNodeText(
        source, "arNode \"a\" { renderer testRenderer { { strength 2 } } arNode \"b\" { arNode \"c\" { } } }"));
    const std::string before = Describe(source);

    std::unique_ptr<arNode> copy(static_cast<arNode*>(source.Clone()));
    EXPECT_EQ(Describe(*copy), before);
    EXPECT_NE(copy->GetRenderer(), source.GetRenderer());
    // Back links have to lead into the copy. If they were copied as they are, the new renderer and
    // children would still point at nodes of the source, which may be destroyed earlier.
    EXPECT_EQ(copy->GetRenderer()->GetTreeNode(), copy.get());
    EXPECT_NE(copy->GetChild(0), source.GetChild(0));
    EXPECT_EQ(copy->GetChild(0)->GetParent(), copy.get());
    EXPECT_EQ(copy->GetChild(0)->GetChild(0)->GetParent(), copy->GetChild(0));
    // The property table finds values by address, so the copy needs a table that refers to its own
    // members. Otherwise setting "name" through it would rename the source.
    EXPECT_EQ(copy->GetProperties().Get<veStr>("name"), &copy->NameValue());

    // Changes a name, a child's visible flag and a renderer value, one for each kind of data that
    // could be shared by mistake.
    copy->SetName("changed");
    copy->GetChild(0)->VisibleValue().Set(false);
    RendererOf(*copy)->strength = 9;
    EXPECT_EQ(Describe(source), before);
}

TEST(NodeTest, PostLoadWalkVisitsInOrderAndStopsAtFirstRefusal) {
    arNode root;
    ASSERT_TRUE(ReadNodeText(root,
                             "arNode \"r\" { renderer testRenderer arNode \"a\" { renderer testRenderer } arNode \"b\" "
                             "{ renderer testRenderer } }"));
    EXPECT_TRUE(root.PostLoadWalk());
    // One entry means that the renderer was called once, and with the node that owns it.
    EXPECT_EQ(RendererOf(*root.GetChild(1))->postLoaded, std::vector<arNode*>{root.GetChild(1)});

    // Refusal is set on the first child so that the second child shows whether the walk went on.
    RendererOf(*root.GetChild(0))->refusePostLoad = true;
    EXPECT_FALSE(root.PostLoadWalk());
    EXPECT_EQ(RendererOf(*root.GetChild(1))->postLoaded.size(), 1u);  // not visited again
}

// Children are written in order, so once "a" fails nothing of "b" may reach the file, and the
// failure has to come back through the parent's result.
TEST(NodeTest, FailingChildStopsTheSave) {
    arNode root;
    ASSERT_TRUE(ReadNodeText(root, "arNode \"r\" { arNode \"a\" { renderer testRenderer } arNode \"b\" { } }"));
    RendererOf(*root.GetChild(0))->refuseSave = true;
    twMemoryFile file;
    EXPECT_FALSE(root.Save(file));
    EXPECT_EQ(file.Text().find("\"b\""), std::string::npos);
}

}  // namespace
