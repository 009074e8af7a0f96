// The compile command's option walk, block range clamping and map names.
#include <gtest/gtest.h>

#include <vector>

#include "support/test_host.h"
#include "surfacetree/images/ar_image_options.h"
#include "tool/ar_surface_tree_system.h"
#include "tool/ar_tilewright.h"

namespace {

// One command line and what must follow from it. rx and ry hold the start and end block of each
// axis, flags is compared as a whole value and not bit by bit, and printed lists pieces of output
// that must all appear.
struct OptionCase {
    std::vector<const char*> words;  // after the command name
    bool accepted;                   // reached the compile with a map
    const char* map;
    int rx[2], ry[2];
    int flags;
    std::vector<const char*> printed;
};

// The rows imply one block per 4096 of resolution on each axis: 10000 becomes 8192 and gives
// blocks 0 to 2, 100 is raised to 4096 and gives 0 to 1, and 0x4000 is 16384, which leaves room
// for an end block of 4. Ranges that are not given cover the whole map. In the last row a lone
// dash is skipped, case is ignored, a switch works without its dash, and the flags lose the 0x10
// that all the other rows have.
const OptionCase optionCases[] = {
    {{"-r", "10000", "foo"},
     true,
     "maps/foo",
     {0, 2},
     {0, 2},
     0x10,
     {"resolution = 8192\n", "Rendering from block ( 0, 0 ) to ( 2, 2 )\n"}},
    {{"-r", "100", "foo"}, true, "maps/foo", {0, 1}, {0, 1}, 0x10, {"resolution = 4096\n"}},
    {{"-r", "8192", "-rx", "1", "2", "foo"},
     true,
     "maps/foo",
     {1, 2},
     {0, 2},
     0x10,
     {"Rendering from block ( 1, 0 ) to ( 2, 2 )\n"}},
    {{"-r", "0x4000", "-rx", "0x1", "03", "-ry", "00", "0x4", "foo"}, true, "maps/foo", {1, 3}, {0, 4}, 0x10, {}},
    {{"-v"},
     false,
     "",
     {0, 1},
     {0, 1},
     0x11,
     {"verbose = true\n", "Rendering from block ( 0, 0 ) to ( 1, 1 )\n", "Usage: tilewright [options] map\n"}},
    {{"-bogus", "foo"},
     false,
     "",
     {0, 1},
     {0, 1},
     0x10,
     {"WARNING: Unknown option \"bogus\"\n", "Rendering from block", "Usage: tilewright"}},
    {{"-r", "10000"}, false, "", {0, 2}, {0, 2}, 0x10, {"resolution = 8192\n", "Usage: tilewright"}},
    {{"Maps\\x.world"}, true, "Maps/x", {0, 1}, {0, 1}, 0x10, {}},
    {{"a\\b.c\\d"}, true, "maps/a/b.c/d", {0, 1}, {0, 1}, 0x10, {}},
    {{"-", "-NOTEX", "-StM", "debugstm", "-dtm", "-db", "-ob", "-dl", "-renderHidden", "-quitOnSuccess", "maps/m.sft"},
     true,
     "maps/m",
     {0, 1},
     {0, 1},
     0x3ee,
     {"skipping texture generation\n", "generating surface type map\n", "outputting surface type mask\n",
      "generating detail texture mask\n", "debug blocks = true\n", "output blocks = true\n", "debug lines = true\n",
      "rendering hidden nodes\n", "engine will close after success\n"}},
};

// googletest finds this overload by the parameter's type and prints the words typed, where it
// would otherwise dump the struct's bytes.
void PrintTo(const OptionCase& c, std::ostream* os) {
    for (const char* word : c.words) *os << word << ' ';
}

class TilewrightOptions : public ::testing::TestWithParam<OptionCase> {
protected:
    twTestHost testHost;
};

TEST_P(TilewrightOptions, WalkClampAndMapName) {
    const OptionCase& c = GetParam();
    std::vector<const char*> words{"tilewright"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    veCmdArgs args(int(words.size()), words.data());

    arTilewrightLocal& local = tilewrightLocal;
    // tilewrightLocal is a global shared by all the cases, so settings and map name from the
    // previous case must be wiped before the walk.
    local.ResetSettings();
    local.mapName = "";
    bool ran = true;
    std::string output = CaptureStdout([&] { ran = local.ParseAndRun(args); });
    // The result is false for accepted and refused lines alike, since even a good line ends at a
    // map that is missing. Whether the line was accepted is therefore judged by the absence of the
    // usage text.
    EXPECT_FALSE(ran) << "no case names a map that exists";

    EXPECT_EQ(c.accepted, output.find("Usage: tilewright") == std::string::npos) << output;
    if (c.accepted) {
        EXPECT_STREQ(c.map, local.mapName.c_str());
    }
    EXPECT_EQ(c.rx[0], local.settings.rxStart);
    EXPECT_EQ(c.rx[1], local.settings.rxEnd);
    EXPECT_EQ(c.ry[0], local.settings.ryStart);
    EXPECT_EQ(c.ry[1], local.settings.ryEnd);
    EXPECT_EQ(c.flags, local.settings.flags);
    // The pieces are searched for one by one, so their order in the output is not checked.
    for (const char* text : c.printed) EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
}

INSTANTIATE_TEST_SUITE_P(Cases, TilewrightOptions, ::testing::ValuesIn(optionCases));

TEST(TilewrightCommand, HelpPrintsOnlyUsage) {
    twTestHost testHost;
    // A map name follows the switch to show that help wins over it: the walk ends before the block
    // range is printed.
    const char* words[] = {"tilewright", "-help", "foo"};
    std::string output = CaptureStdout([&] { EXPECT_FALSE(tilewrightLocal.ParseAndRun(veCmdArgs(3, words))); });
    EXPECT_NE(output.find(tilewrightUsage), std::string::npos);
    EXPECT_EQ(output.find("Rendering from block"), std::string::npos);
}

TEST(TilewrightCommand, TextureDensitySwitchOutlivesTheCompile) {
    twTestHost testHost;
    ASSERT_TRUE(testHost.StartGL());
    // The switch lives in static image options and not in the settings of one compile. It is set
    // to false before the test, to start from a known state, and again at the end, so that later
    // tests do not inherit it.
    arSurfaceTree::imageOptions.debugTextureDensity = false;
    const char* first[] = {"tilewright", "-debugTexDensity", "foo"};
    const char* second[] = {"tilewright", "foo"};
    CaptureStdout([&] {
        tilewright->Tilewright(veCmdArgs(3, first));
        // The second command leaves the switch out, yet the option must still be on afterwards.
        tilewright->Tilewright(veCmdArgs(2, second));
    });
    EXPECT_TRUE(arSurfaceTree::imageOptions.debugTextureDensity);
    arSurfaceTree::imageOptions.debugTextureDensity = false;
}

}  // namespace
