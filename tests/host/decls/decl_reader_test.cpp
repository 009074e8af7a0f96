// Splitting declaration files into declarations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/decls/decl_reader.h"

namespace {

// Checks how the text of a declaration file is cut into entries, each with an optional type word,
// a name, a text and a starting line. Read passes a string to ReadDeclFile and returns entries and
// errors together, so a test can look at both. Well-formed input is covered by single tests, while
// broken input runs through one parameterised test that expects an error and the surviving entries
// side by side.
struct twReadResult {
    std::vector<twDeclEntry> entries;
    std::vector<twDeclReadError> errors;
};

twReadResult Read(const std::string& text) {
    twReadResult result;
    // The size is passed along with the pointer, so zero bytes inside the text reach the reader.
    result.entries = ReadDeclFile(text.data(), text.size(), result.errors);
    return result;
}

TEST(DeclReader, TypedAndUntypedDeclarationsWithTheirLinesAndTexts) {
    twReadResult read = Read(
        "// a comment with { a brace\n"
        "table ramp { { 0, 1 } }\n"
        "/* a block comment\n   } */ plain\n"
        "{\n"
        "\tkey \"a } in a string\"\n"
        "}\n");
    ASSERT_TRUE(read.errors.empty());
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].typeWord, "table");
    EXPECT_EQ(read.entries[0].name, "ramp");
    // The text starts at the name; the type word is left out of it.
    EXPECT_EQ(read.entries[0].text, "ramp { { 0, 1 } }");
    EXPECT_EQ(read.entries[0].line, 2);
    EXPECT_EQ(read.entries[1].typeWord, "");
    EXPECT_EQ(read.entries[1].name, "plain");
    EXPECT_EQ(read.entries[1].text, "plain\n{\n\tkey \"a } in a string\"\n}");
    EXPECT_EQ(read.entries[1].line, 4);
}

TEST(DeclReader, ProgramBlocksMayHoldBracesAndComments) {
    // Between <% and %> nothing is interpreted: the lone brace after # would upset the brace
    // count, and the // would swallow the closing %> if it began a comment.
    twReadResult read = Read("renderProgram p { vertex <% PARAM a[2] = { 1, 2 }; # } // %> }\nnext { }");
    ASSERT_TRUE(read.errors.empty());
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].name, "p");
    EXPECT_EQ(read.entries[1].name, "next");
}

TEST(DeclReader, QuotedNamesAndPathNames) {
    twReadResult read = Read("\"textures/a b\" { }\nmaterial models/terrain/grass{}");
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].name, "textures/a b");
    // The quotes are stripped from the name but stay in the text. In the second entry the brace
    // ends the name without a space before it.
    EXPECT_EQ(read.entries[0].text, "\"textures/a b\" { }");
    EXPECT_EQ(read.entries[1].name, "models/terrain/grass");
}

TEST(DeclReader, ZeroBytesEndNothingAndHangNothing) {
    const char text[] = "a\0b { x\0y }\nc { }";
    // The explicit length keeps the embedded zeros, which a plain C string conversion would stop
    // at; the minus 1 drops the terminator of the literal.
    twReadResult read = Read(std::string(text, sizeof(text) - 1));
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].name, std::string("a\0b", 3));
    EXPECT_EQ(read.entries[1].name, "c");
}

struct twBrokenCase {
    const char* label;
    const char* text;
    int errorLine;
    const char* errorPart;
    // The names of the entries that must survive the error, in file order.
    std::vector<std::string> namesRead;
};

class DeclReaderBroken : public testing::TestWithParam<twBrokenCase> {};

TEST_P(DeclReaderBroken, ReportsTheLineAndKeepsTheRest) {
    const twBrokenCase& c = GetParam();
    twReadResult read = Read(c.text);
    ASSERT_FALSE(read.errors.empty());
    // Just the first error is pinned down; a case may produce more.
    EXPECT_EQ(read.errors[0].line, c.errorLine);
    EXPECT_NE(read.errors[0].message.find(c.errorPart), std::string::npos) << read.errors[0].message;
    std::vector<std::string> names;
    for (const twDeclEntry& entry : read.entries) names.push_back(entry.name);
    EXPECT_EQ(names, c.namesRead);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeclReaderBroken,
    testing::Values(twBrokenCase{"unclosed", "good { }\nbad {\n  { }\n", 2, "not closed", {"good"}},
                    twBrokenCase{"stray_brace", "}\ngood { }", 1, "unexpected '}'", {"good"}},
                    twBrokenCase{"no_name", "a { }\n{ x }\nb { }", 2, "without a declaration name", {"a", "b"}},
                    twBrokenCase{"three_words", "one two three { }\nb { }", 1, "more than a type and a name", {"b"}},
                    twBrokenCase{"name_at_end", "a { }\ndangling", 2, "not followed by '{'", {"a"}},
                    twBrokenCase{"unclosed_comment", "a { }\n/* open", 2, "comment not closed", {"a"}},
                    twBrokenCase{"unclosed_block", "p { vertex <% !!ARBvp1.0\n }", 1, "not closed", {}},
                    twBrokenCase{
                        "string_across_lines", "a { key \"open\n }\nb { }", 1, "string not closed", {"a", "b"}}),
    [](const testing::TestParamInfo<twBrokenCase>& info) { return std::string(info.param.label); });

}  // namespace
