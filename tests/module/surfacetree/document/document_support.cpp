#include "module/surfacetree/document/document_support.h"

#include <gtest/gtest.h>

#include "lib/float_string_format.h"
#include "lib/text_utilities.h"
#include "lib/ve_lexer.h"
#include "support/memory_file.h"
#include "tool/host_services.h"

using namespace arSurfaceTree;

twDocumentConsole::twDocumentConsole() : previousHostConsole(hostConsole) { hostConsole = this; }

twDocumentConsole::~twDocumentConsole() { hostConsole = previousHostConsole; }

std::string twDocumentConsole::All() const {
    std::string all;
    for (const auto* list : {&prints, &warnings, &errors})
        for (const std::string& message : *list) all += message + "\n";
    return all;
}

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
    return lexer.ReadToken(className) && node.Load(lexer);
}

std::string SavedText(const arNode& node) {
    twMemoryFile file;
    EXPECT_TRUE(node.Save(file));
    return file.Text();
}
