// arTextUtilities (indentation per file), FloatStringFormat (compact floats) and
// FixedComponentsText (vectors at fixed decimals).
#include <gtest/gtest.h>

#include <string>

#include "lib/float_string_format.h"
#include "lib/text_utilities.h"
#include "lib/ve_str.h"
#include "support/memory_file.h"
#include "support/recording_console.h"

namespace {

TEST(TextUtilities, IndentsEachFileOnItsOwn) {
    twRecordingConsole console;
    twMemoryFile file, other;
    arTextUtilities::Write(&file, "top\n", true);  // never indented: no tabs
    // Two steps in and one out leave a depth of 1, so "one" gets a single tab. "plain" is written
    // at the same depth but asks for no indentation.
    arTextUtilities::Indent(&file);
    arTextUtilities::Indent(&file);
    arTextUtilities::Unindent(&file);
    arTextUtilities::Write(&file, "one\n", true);
    arTextUtilities::Write(&file, "plain\n", false);
    // other gets no tab although file stands at depth 1, which shows that the depth belongs to the
    // file and not to the writer.
    arTextUtilities::Write(&other, "other\n", true);
    arTextUtilities::Unindent(&file);
    // The result counts characters written, newline included, and "%s" reaches the file as it is.
    EXPECT_EQ(arTextUtilities::Write(&file, "100%s\n", true), 6);  // text, not a format
    EXPECT_EQ(file.Text(), "top\n\tone\nplain\n100%s\n");
    EXPECT_EQ(other.Text(), "other\n");
    EXPECT_TRUE(console.warnings.empty());
}

TEST(TextUtilities, BlockWritersNest) {
    twRecordingConsole console;
    twMemoryFile file;
    // Leaves the depth as it found it, with two Indents matched by two Unindents, so blocks can
    // follow each other. Called at depth 1, it writes the name and braces with two tabs and the
    // key with three.
    auto writeBlock = [&](const char* name) {
        arTextUtilities::Indent(&file);
        arTextUtilities::Write(&file, name, true);
        arTextUtilities::Write(&file, "{\n", true);
        arTextUtilities::Indent(&file);
        arTextUtilities::Write(&file, "key 1\n", true);
        arTextUtilities::Unindent(&file);
        arTextUtilities::Write(&file, "}\n", true);
        arTextUtilities::Unindent(&file);
    };
    arTextUtilities::Indent(&file);
    writeBlock("outer\n");
    writeBlock("next\n");
    arTextUtilities::Unindent(&file);
    EXPECT_EQ(file.Text(), "\t\touter\n\t\t{\n\t\t\tkey 1\n\t\t}\n\t\tnext\n\t\t{\n\t\t\tkey 1\n\t\t}\n");
    EXPECT_EQ(arTextUtilities::Depth(&file), 0);
}

TEST(TextUtilities, MismatchedUnindentWarnsAndStaysAtZero) {
    twRecordingConsole console;
    // The table keeps every file it has seen: a file at an address no other test used.
    static twMemoryFile file;
    arTextUtilities::Unindent(&file);  // first sight: entered at depth 0, no warning
    EXPECT_TRUE(console.warnings.empty());
    arTextUtilities::Unindent(&file);
    // The second Unindent finds a depth of 0, warns and leaves it there. If it went to -1, the
    // Indent below would give 0 instead of 1.
    EXPECT_EQ(console.warnings, std::vector<std::string>{"arTextUtilities::Unindent: mismatched unindent!"});
    EXPECT_EQ(arTextUtilities::Depth(&file), 0);
    arTextUtilities::Indent(&file);
    EXPECT_EQ(arTextUtilities::Depth(&file), 1);
    // Returns the depth to 0, because the table goes on holding this file after the test.
    arTextUtilities::Unindent(&file);
}

struct FloatCase {
    const char* format;
    double value;
    const char* text;
};

class CompactFloats : public ::testing::TestWithParam<FloatCase> {};

// A conversion is bare when it has no flags, width or precision. "%f" turns 2.0 into "2", while
// "%.2f" keeps "2.00" and "%5f" keeps all six decimals of 1.5. Bare %g and %e also give plain
// decimals: 1e-11 becomes "0" and 1234.5 has no exponent.
TEST_P(CompactFloats, TrimBareConversionsOnly) {
    EXPECT_STREQ(FloatStringFormat(GetParam().format, GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, CompactFloats,
                         ::testing::Values(FloatCase{"%f", 2.0, "2"}, FloatCase{"%f", 0.5, "0.5"},
                                           FloatCase{"%f", 100.0, "100"}, FloatCase{"%f", -0.0001, "-0.0001"},
                                           FloatCase{"%f", 0.0, "0"}, FloatCase{"%f", 0.25, "0.25"},
                                           FloatCase{"%g", 1e-11, "0"}, FloatCase{"%e", 1234.5, "1234.5"},
                                           FloatCase{"%.2f", 2.0, "2.00"}, FloatCase{"%5f", 1.5, "1.500000"},
                                           FloatCase{"%-6.1f|", 2.0, "2.0   |"}, FloatCase{"(%f)", 1.5, "(1.5)"}));

TEST(FloatStringFormat, OtherConversionsAreThoseOfPrintf) {
    EXPECT_STREQ(FloatStringFormat("%d %s", 42, "text"), "42 text");
    EXPECT_STREQ(FloatStringFormat("%5d|%-3i|%u|%x|%X|%o|%#x", -7, 3, 4000000000u, 255, 255, 8, 16),
                 "   -7|3  |4000000000|ff|FF|10|0x10");
    EXPECT_STREQ(FloatStringFormat("%c%c 100%%", 'o', 'k'), "ok 100%");
    const char* none = nullptr;
    EXPECT_STREQ(FloatStringFormat("%s", none), "(null)");
}

TEST(FloatStringFormat, BackslashEscapesOfTheFormat) {
    // In the source a doubled backslash puts a backslash and a letter into the format, and
    // FloatStringFormat turns the pair into one character. The final \n is already a newline and
    // passes through unchanged.
    EXPECT_STREQ(FloatStringFormat("a\\tb\\nc\\\\d\\v\n"), "a\tb\nc\\d\v\n");
}

TEST(FloatStringFormat, BadFormatsAreHostErrors) {
    twRecordingConsole console;
    const char* endsWithPercent = "ends %";
    EXPECT_THROW(FloatStringFormat("a\\qb"), twRecordedError);
    // Length modifiers are not accepted: reading stops at the l, so the message names %l and not
    // %ld.
    EXPECT_THROW(FloatStringFormat("%ld", 1L), twRecordedError);
    EXPECT_THROW(FloatStringFormat(endsWithPercent, 0), twRecordedError);
    EXPECT_THROW(FloatStringFormat("trailing \\"), twRecordedError);
    // The errors arrive in call order. The text of the fourth, for the trailing backslash, is left
    // open.
    ASSERT_EQ(console.errors.size(), 4u);
    EXPECT_EQ(console.errors[0], "FS_WriteFloatString: unknown escape character 'q'");
    EXPECT_EQ(console.errors[1], "FS_WriteFloatString: invalid format %l");
    EXPECT_EQ(console.errors[2], "FS_WriteFloatString: invalid format %");
}

// Results live in four buffers used in turn, so a returned pointer keeps its text only until the
// fourth call after it. Here calls 2 to 4 leave "1" intact and call 5 writes "5" over it.
TEST(FloatStringFormat, FifthCallReusesTheFirstBuffer) {
    const char* first = FloatStringFormat("%d", 1);
    const char* results[3];
    for (int i = 0; i < 3; ++i) results[i] = FloatStringFormat("%d", i + 2);
    EXPECT_STREQ(first, "1");
    for (const char* result : results) EXPECT_NE(result, first);
    const char* fifth = FloatStringFormat("%d", 5);
    EXPECT_EQ(fifth, first);
    EXPECT_STREQ(first, "5");
}

TEST(FloatStringFormat, LongResultsAreCutInsideTheBuffer) {
    twRecordingConsole console;
    std::string longText(40000, 'x');
    const char* result = FloatStringFormat("a%sb%f", longText.c_str(), 1.0);
    // The buffer holds "a", the terminator and bufferSize - 2 of the x characters between them.
    // The "b" and the number no longer fit and are dropped.
    EXPECT_EQ(std::string(result), "a" + longText.substr(0, floatStringFormat::bufferSize - 2));
    // One warning covers the whole result, although several pieces of the format come after the
    // cut.
    ASSERT_EQ(console.warnings.size(), 1u);
}

}  // namespace

TEST(FixedComponentsText, FixedDecimalsWithoutTrailingZerosOrPoint) {
    // At six decimals -3.1234567 rounds to -3.123457, and 0.0000004 rounds to zero, which must
    // print as "0" and not as "0." or "0.000000".
    const float values[5] = {1, 0.25f, -3.1234567f, 0.0000004f, 2048.5f};
    EXPECT_STREQ(FixedComponentsText(values, 5, 6), "1 0.25 -3.123457 0 2048.5");
    EXPECT_STREQ(FixedComponentsText(values, 3, 2), "1 0.25 -3.12");
    // No components give an empty string, not a null pointer.
    EXPECT_STREQ(FixedComponentsText(values, 0, 6), "");
}
