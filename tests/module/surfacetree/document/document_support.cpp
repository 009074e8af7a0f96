/*
 * Gives the document tests a renderer that writes and reads a single "strength" value, and helpers
 * that run tree or node text through a lexer. Loading a node creates the renderer by its
 * registered class name, then hands it the lexer; the post-load call records the node it was
 * given. The refusal flags let a test make saving or post-loading fail at a chosen renderer.
 */
#include "module/surfacetree/document/document_support.h"

#include <gtest/gtest.h>

#include "api/ve_file.h"
#include "lib/float_string_format.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"

using namespace arSurfaceTree;

AR_REGISTER_CLASS(testRenderer, arNode_Visual)

bool testRenderer::refuseEveryPostLoad = false;

bool testRenderer::Save(veFile& file) const {
    arTextUtilities::Indent(&file);
    arTextUtilities::Write(&file, "{\n", true);
    arTextUtilities::Indent(&file);
    arTextUtilities::Write(&file, FloatStringFormat("strength %f\n", strength), true);
    arTextUtilities::Unindent(&file);
    arTextUtilities::Write(&file, "}\n", true);
    arTextUtilities::Unindent(&file);
    // The block is written in full even when refuseSave is set; only the result reports failure.
    return !refuseSave && file.Good();
}

bool testRenderer::Load(veLexer& lexer) {
    return arReadKeywordBlock(lexer, "testRenderer::Load", [&](const veToken& keyword) {
        if (keyword.Icmp("strength") != 0) return arKeyword::Unknown;
        strength = lexer.ParseFloat();
        return arKeyword::Taken;
    });
}

bool testRenderer::PostLoad(arNode& node) {
    postLoaded.push_back(&node);
    return !refusePostLoad && !refuseEveryPostLoad;
}

bool ReadTreeText(arRootNode& root, const std::string& text, const char* name) {
    veLexer lexer(arRootNode::treeLexerFlags);
    EXPECT_TRUE(lexer.LoadMemory(text.data(), int(text.size()), name));
    return root.ReadTree(lexer);
}

bool ReadNodeText(arNode& node, const std::string& text, const char* name) {
    veLexer lexer(arRootNode::treeLexerFlags);
    EXPECT_TRUE(lexer.LoadMemory(text.data(), int(text.size()), name));
    veToken className;
    // The class name is consumed here because the node's own Load starts at the quoted name.
    return lexer.ReadToken(className) && node.Load(lexer);
}
