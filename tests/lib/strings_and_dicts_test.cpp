// veStr path helpers, comparison and formatting; veDict lookups.
#include <gtest/gtest.h>

#include <string>

#include "lib/ve_dict.h"
#include "lib/ve_str.h"

namespace {

// The helper is picked by its name in text, so one table can drive them all. Only SetFileExtension
// and DefaultFileExtension receive argument; rows for the other helpers leave it empty.
struct PathCase {
    const char* operation;
    const char* input;
    const char* argument;
    const char* result;
};

// Every call builds its own veStr, so a helper that changes the string cannot affect the next row.
// The result becomes a std::string while text is still alive, since the pointer from c_str() may
// not outlive it. A misspelt operation yields "unknown operation", which no row expects, so that
// row fails.
std::string ApplyPathHelper(const PathCase& c) {
    veStr text(c.input);
    std::string operation = c.operation;
    if (operation == "StripPath") return text.StripPath().c_str();
    if (operation == "StripFileName") return text.StripFileName().c_str();
    if (operation == "StripFileExtension") return text.StripFileExtension().c_str();
    if (operation == "SetFileExtension") return text.SetFileExtension(c.argument).c_str();
    if (operation == "DefaultFileExtension") return text.DefaultFileExtension(c.argument).c_str();
    if (operation == "ExtractFileExtension") return text.ExtractFileExtension().c_str();
    if (operation == "ExtractFileName") return text.ExtractFileName().c_str();
    if (operation == "ExtractFilePath") return text.ExtractFilePath().c_str();
    if (operation == "BackSlashesToSlashes") return text.BackSlashesToSlashes().c_str();
    return "unknown operation";
}

class PathHelpers : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathHelpers, Apply) { EXPECT_EQ(ApplyPathHelper(GetParam()), GetParam().result); }

// The rows pin a few rules that are easy to break. A dot in a directory is not an extension, so
// "a.b/c" has none. Only the last extension goes: "c.tar.gz" becomes "c.tar". An extension may be
// given with or without its dot. StripFileName drops the final slash ("a/b") while ExtractFilePath
// keeps it ("a/b/").
INSTANTIATE_TEST_SUITE_P(
    Table, PathHelpers,
    ::testing::Values(
        PathCase{"StripPath", "a/b/c.tga", "", "c.tga"}, PathCase{"StripPath", "a\\b\\c.tga", "", "c.tga"},
        PathCase{"StripPath", "c.tga", "", "c.tga"}, PathCase{"StripPath", "dir/", "", ""},
        PathCase{"StripFileName", "a/b/c.tga", "", "a/b"}, PathCase{"StripFileName", "c.tga", "", ""},
        PathCase{"StripFileExtension", "a/b/c.tga", "", "a/b/c"}, PathCase{"StripFileExtension", "a.b/c", "", "a.b/c"},
        PathCase{"StripFileExtension", "c.tar.gz", "", "c.tar"}, PathCase{"SetFileExtension", "x.a", ".tga", "x.tga"},
        PathCase{"SetFileExtension", "x", "tga", "x.tga"}, PathCase{"SetFileExtension", "a.b/c", ".tga", "a.b/c.tga"},
        PathCase{"DefaultFileExtension", "maps/demo", "sft", "maps/demo.sft"},
        PathCase{"DefaultFileExtension", "maps/demo.old", "sft", "maps/demo.old"},
        PathCase{"DefaultFileExtension", "maps.v2/demo", ".sft", "maps.v2/demo.sft"},
        PathCase{"ExtractFileExtension", "a/b.TGA", "", "TGA"}, PathCase{"ExtractFileExtension", "a.b/c", "", ""},
        PathCase{"ExtractFileName", "a/b/c.tga", "", "c.tga"}, PathCase{"ExtractFilePath", "a/b/c.tga", "", "a/b/"},
        PathCase{"ExtractFilePath", "c.tga", "", ""}, PathCase{"BackSlashesToSlashes", "a\\b/c\\", "", "a/b/c/"}));

TEST(VeStr, ComparesWithAndWithoutCase) {
    struct {
        const char* a;
        const char* b;
        // Expected signs, with and without case. For "abc" and "ABD", 'a' (97) is above 'A' (65),
        // which gives 1 with case; without case the first difference is c before d, which gives
        // -1.
        int cmp, icmp;
    } cases[] = {{"abc", "abc", 0, 0}, {"Hello", "hELLO", -1, 0}, {"abc", "ABD", 1, -1},
                 {"", "a", -1, -1},    {"ab", "a", 1, 1},         {"a_", "A", 1, 1}};
    // Reduces a result to -1, 0 or 1, so the test relies on the sign of a comparison and not on
    // its size.
    auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(veStr::Cmp(c.a, c.b)), c.cmp) << c.a << " " << c.b;
        EXPECT_EQ(sign(veStr::Icmp(c.a, c.b)), c.icmp) << c.a << " " << c.b;
        // Swapping the arguments must reverse the sign, or sorting with Icmp would have no
        // consistent order.
        EXPECT_EQ(sign(veStr::Icmp(c.b, c.a)), -c.icmp) << c.a << " " << c.b;
    }
    // The fourth characters, X and y, are the first to differ, so a limit of 3 gives equality and
    // a limit of 4 does not.
    EXPECT_EQ(veStr::Icmpn("abcX", "ABCy", 3), 0);
    EXPECT_NE(veStr::Icmpn("abcX", "ABCy", 4), 0);
    // Each character is weighted by its position plus 119: 97 * 119 + 98 * 120 = 23303. The order
    // of the characters therefore changes the hash.
    EXPECT_EQ(veStr::Hash("ab"), 'a' * 119 + 'b' * 120);
    EXPECT_EQ(veStr::IHash("AB"), veStr::Hash("ab"));
}

TEST(VeStr, ReplaceChangesEveryOccurrenceOnceLeftToRight) {
    // The search goes on behind each match and never rereads replaced text. "aaaa" thus has two
    // matches of "aa", at 0 and 2, not three. The first row grows from 19 to 34 characters, so the
    // result needs more room than its source.
    const struct {
        const char* text;
        const char* from;
        const char* to;
        const char* replaced;
    } cases[] = {
        {"node { node {node {", "node {", "arNode \"\" {", "arNode \"\" { arNode \"\" {arNode \"\" {"},
        {"aaaa", "aa", "b", "bb"},                      // overlapping
        {"texture { texture {", "texture {", "", " "},  // shrinking
        {"Road {", "road {", "arRoad {", "Road {"},     // untouched: case counts
    };
    for (const auto& c : cases) {
        veStr text(c.text);
        text.Replace(c.from, c.to);
        EXPECT_STREQ(text, c.replaced) << c.text;
    }
}

TEST(VeStr, FormatMayReadItsOwnText) {
    veStr path("textures/");
    // The argument points into the string being written, so Format must finish reading it before
    // it overwrites the text. The double slash is right: one comes from path and one from the
    // format.
    path.Format("%s/%s", path.c_str(), "white.tga");
    EXPECT_STREQ(path, "textures//white.tga");
    veStr longer("a text longer than the inline buffer");
    // The 36 characters become 73, so the old text has to stay readable, twice over, while room is
    // found for the new one.
    longer.Format("%s|%s", longer.c_str(), longer.c_str());
    EXPECT_STREQ(longer, "a text longer than the inline buffer|a text longer than the inline buffer");
}

TEST(VeDict, KeysAreCaseInsensitiveAndKeepTheirOrder) {
    veDict dict;
    dict.Set("Width", "512");
    dict.Set("name", "grass");
    // Setting a key in another case replaces the value in place: the count stays 2, and pair 0
    // keeps its first spelling, "Width".
    dict.Set("WIDTH", "1024");
    EXPECT_EQ(dict.GetNumKeyVals(), 2);
    EXPECT_STREQ(dict.GetString("width"), "1024");
    EXPECT_STREQ(dict.GetKeyVal(0).key, "Width");
    EXPECT_STREQ(dict.GetString("missing", "none"), "none");
    EXPECT_EQ(dict.GetInt("width"), 1024);
    EXPECT_EQ(dict.GetInt("missing", 7), 7);
    EXPECT_EQ(dict.FindKey("missing"), nullptr);
}

TEST(VeDict, DeletingKeepsTheOtherKeysReachable) {
    veDict dict;
    for (int i = 0; i < 300; ++i) dict.SetInt(veStr::Formatted("key%d", i), i);
    // Removes 100 of the 300 keys, spelt in the other case, which leaves the 200 checked below.
    for (int i = 0; i < 300; i += 3) EXPECT_TRUE(dict.Delete(veStr::Formatted("KEY%d", i)));
    EXPECT_FALSE(dict.Delete("key0"));
    EXPECT_EQ(dict.GetNumKeyVals(), 200);
    // All keys are looked up after the last removal, because a lookup left pointing at a pair's
    // former place would show up here as a missing key or a wrong value.
    for (int i = 0; i < 300; ++i) {
        const veDict::Pair* pair = dict.FindKey(veStr::Formatted("key%d", i));
        if (i % 3 == 0) {
            EXPECT_EQ(pair, nullptr) << i;
        } else {
            ASSERT_NE(pair, nullptr) << i;
            EXPECT_EQ(atoi(pair->value), i);
        }
    }
    dict.Clear();
    EXPECT_EQ(dict.GetNumKeyVals(), 0);
    // key1 survived the deletions (1 is no multiple of 3), so only Clear can have made it
    // unreachable.
    EXPECT_EQ(dict.FindKey("key1"), nullptr);
}

TEST(VeDict, FloatsAndBoolsSurviveTheirText) {
    veDict dict;
    // The comparison is exact, so the stored text needs enough digits to identify the float. Six
    // significant digits would turn 1234567 into 1234570.
    const float values[] = {0.1f, 1234567.0f, 3.14159274f, -2.5e-8f};
    for (float value : values) {
        dict.SetFloat("value", value);
        EXPECT_EQ(dict.GetFloat("value"), value) << dict.GetString("value");
    }
    dict.Set("on", "1");
    dict.Set("off", "0");
    EXPECT_TRUE(dict.GetBool("on"));
    // The default is true, so false can only come from the stored "0".
    EXPECT_FALSE(dict.GetBool("off", true));
    EXPECT_TRUE(dict.GetBool("missing", true));
}

}  // namespace
