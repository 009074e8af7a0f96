// "tilewright -check": each mistake in a tree is named by file and line, and
// a clean map prints nothing.
#include <gtest/gtest.h>

#include "examples/generated_demo.h"
#include "support/files.h"
#include "support/test_host.h"

namespace {

// Line numbers matter: the cases below name them.
const std::string cleanTree =
    "version 5\n"                                                                                   //  1
    "{\n"                                                                                           //  2
    "\tmodel \"models/terrain/small.obj\"\n"                                                        //  3
    "}\n"                                                                                           //  4
    "arRootNode \"Root\" {\n"                                                                       //  5
    "\tvisible 1\n"                                                                                 //  6
    "\tarNode \"ground\" {\n"                                                                       //  7
    "\t\tvisible 1\n"                                                                               //  8
    "\t\trenderer arImageRenderer {\n"                                                              //  9
    "\t\t\t{\n"                                                                                     // 10
    "\t\t\t\tdiffuse image arTextureTGA_Properties { name \"textures/tilewright/white.tga\" }\n"    // 11
    "\t\t\t\ttexScale ( 4 4 )\n"                                                                    // 12
    "\t\t\t\tblend \"multiply\"\n"                                                                  // 13
    "\t\t\t}\n"                                                                                     // 14
    "\t\t\t{ uvType \"mesh\" }\n"                                                                   // 15
    "\t\t}\n"                                                                                       // 16
    "\t\tarNode \"rock\" {\n"                                                                       // 17
    "\t\t\tvisible 1\n"                                                                             // 18
    "\t\t\trenderer arImageRenderer {\n"                                                            // 19
    "\t\t\t\t{\n"                                                                                   // 20
    "\t\t\t\t\tdiffuse image arTextureTGA_Properties { name \"textures/tilewright/white.tga\" }\n"  // 21
    "\t\t\t\t\tblend \"blend\"\n"                                                                   // 22
    "\t\t\t\t}\n"                                                                                   // 23
    "\t\t\t\t{ uvType \"parallelTopDown\" }\n"                                                      // 24
    "\t\t\t}\n"                                                                                     // 25
    "\t\t}\n"                                                                                       // 26
    "\t}\n"                                                                                         // 27
    "}\n";                                                                                          // 28

// A road and a stamp node, with the template, the stamp material and the
// Imprint file they name.
const std::string cleanRoadAndStampTree =
    "version 5\n"                                                                  //  1
    "{\n"                                                                          //  2
    "\tmodel \"models/terrain/small.obj\"\n"                                       //  3
    "}\n"                                                                          //  4
    "arRootNode \"Root\" {\n"                                                      //  5
    "\tvisible 1\n"                                                                //  6
    "\tarNode \"road\" {\n"                                                        //  7
    "\t\tvisible 1\n"                                                              //  8
    "\t\trenderer arRoad {\n"                                                      //  9
    "\t\t\t{ }\n"                                                                  // 10
    "\t\t\t{\n"                                                                    // 11
    "\t\t\t\ttemplate \"check/gravel\"\n"                                          // 12
    "\t\t\t\tcontrolPoints {\n"                                                    // 13
    "\t\t\t\t\tarControlPoint( 0 0 0 )( ( 1 0 0 )( 0 1 0 )( 0 0 1 ) ) 8 16 16\n"   // 14
    "\t\t\t\t\tarControlPoint( 64 0 0 )( ( 1 0 0 )( 0 1 0 )( 0 0 1 ) ) 8 16 16\n"  // 15
    "\t\t\t\t}\n"                                                                  // 16
    "\t\t\t}\n"                                                                    // 17
    "\t\t}\n"                                                                      // 18
    "\t}\n"                                                                        // 19
    "\tarNode \"stamps\" {\n"                                                      // 20
    "\t\tvisible 1\n"                                                              // 21
    "\t\trenderer arStampNode {\n"                                                 // 22
    "\t\t\t{ }\n"                                                                  // 23
    "\t\t\t{ stampFile \"maps/broken.imprint\" }\n"                                // 24
    "\t\t}\n"                                                                      // 25
    "\t}\n"                                                                        // 26
    "}\n";                                                                         // 27

const std::string cleanImprint =
    "imprintFile\n"                  // 1
    "version 1\n"                    // 2
    "{\n"                            // 3
    "\tarImprint {\n"                // 4
    "\t\torigin ( 0.5 0.5 )\n"       // 5
    "\t\tcolor ( 1 1 1 1 )\n"        // 6
    "\t\tscale 1\n"                  // 7
    "\t\tmaterial \"check_rock\"\n"  // 8
    "\t}\n"                          // 9
    "}\n";                           // 10

// The template and the stamp material that tree and Imprint file name.
const std::pair<std::string, std::string> roadAndStampDeclarations[] = {
    {"tilewright/roadtemplates/check.rtl", "roadTemplate check/gravel {\n}\n"},
    {"tilewright/stamps/check.stamp",
     "check_rock {\n\tcover image arTextureTGA_Properties { name \"textures/tilewright/white.tga\" }\n}\n"},
};

// Replaces the first occurrence only. To reach a later one, a case has to put enough of the
// surrounding text into from to make it unique. The text is taken by value, so the shared clean
// constants stay as they are for the next case.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
    // An edit that no longer matches throws here, so a change to a clean file cannot leave a case
    // running on unbroken text.
    size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("the clean file holds no '" + from + "'");
    return text.replace(at, from.size(), to);
}

// Runs the check with a save folder of its own, so that nothing one check saves is seen by
// another. Each game folder becomes a --game option in the order given, and map is a name without
// its .sft extension.
twCommandResult Check(const std::vector<std::string>& gameFolders, const std::string& map) {
    // Has to outlive RunCommand, since the command line refers to its path.
    twTempFolder save("twcheck_save");
    std::string command = BinaryPath("twhost") + " --save " + save.Path();
    for (const std::string& folder : gameFolders) command += " --game " + folder;
    return RunCommand(command + " tilewright -check -quitOnSuccess " + map);
}

// One edit to one otherwise clean file, with the lines the check must then print. The last two
// members have defaults, so a case that breaks the first tree leaves them out.
struct BrokenTree {
    // Also the test's name in gtest, so it may hold only letters, digits and underscores and must
    // differ from the other labels.
    const char* label;
    const char* from;  // replaced in the clean file by
    const char* to;
    // Each must match a whole line of the output. Their order is not checked, and further lines in
    // the output do not fail the case.
    std::vector<const char*> problems;  // each printed on a line of its own
    // Points at one of the constants above, which are initialised before the table because they
    // are defined earlier in the same file.
    const std::string* tree = &cleanTree;
    // Must be one of the names the test writes. With another name no edit would be made, and the
    // run would be expected to fail on a clean tree.
    const char* editedFile = "maps/broken.sft";  // the tree, or the Imprint file
};

void PrintTo(const BrokenTree& c, std::ostream* os) { *os << c.label; }

const BrokenTree brokenTrees[] = {
    {"MistypedBlend",
     "\"multiply\"",
     "\"multipy\"",
     {"maps/broken.sft:13: blend 'multipy' is not defined, its default is used; did you mean 'multiply'?"}},
    {"UnknownKeyword", "texScale", "texScal", {"maps/broken.sft:12: arNode_Visual::Load : unknown keyword 'texScal'"}},
    {"UnknownUvType",
     "\"parallelTopDown\"",
     "\"paralelTopDown\"",
     {"maps/broken.sft:24: arImageRenderer : unknown uvType 'paralelTopDown' (mesh, parallelTopDown or parallelSide); "
      "did you mean 'parallelTopDown'?"}},
    {"UnknownRendererClass",
     "renderer arImageRenderer {\n\t\t\t{",
     "renderer arImageRendrer {\n\t\t\t{",
     {"maps/broken.sft:9: Type 'arImageRendrer' doesn't have a creation function defined; did you mean "
      "'arImageRenderer'?",
      "maps/broken.sft:9: Could not create class of type 'arImageRendrer'"}},
    {"UnknownImageClass",
     "image arTextureTGA_Properties { name \"textures/tilewright/white.tga\" }\n\t\t\t\ttex",
     "image arTextureTGA_Propertes { name \"textures/tilewright/white.tga\" }\n\t\t\t\ttex",
     {"maps/broken.sft:11: Type 'arTextureTGA_Propertes' doesn't have a creation function defined; did you mean "
      "'arTextureTGA_Properties'?"}},
    {"MissingTexture",
     "white.tga\" }\n\t\t\t\ttex",
     "whit.tga\" }\n\t\t\t\ttex",
     {"maps/broken.sft:11: arTextureTGA::Open : Failed to open 'textures/tilewright/whit.tga'"}},
    {"TextureNotTarga",
     "tilewright/white.tga\" }\n\t\t\t\t\tblend",
     "picture.png\" }\n\t\t\t\t\tblend",
     {"maps/broken.sft:21: ERROR (textures/picture.png): Only type 2 (RGB), 3 (gray), and 10 (RGB) TGA images "
      "supported"}},
    // The node's contents merge into its parent's block and its closing brace
    // ends the root early.
    {"NodeLineDeleted",
     "\t\tarNode \"rock\" {\n",
     "",
     {"maps/broken.sft:18: arNode::Load : node 'ground' has a second renderer; the first, 'arImageRenderer', is "
      "replaced",
      "maps/broken.sft:27: arRootNode::LoadTree : text after the root node's closing brace, from '}' on, is "
      "ignored"}},
    {"WrongVersion",
     "version 5",
     "version 4",
     {"maps/broken.sft: arRootNode::LoadTree: wrong version on maps/broken.sft (4 should be 5)"}},
    {"MistypedRoadTemplate",
     "\"check/gravel\"",
     "\"check/gravl\"",
     {"maps/broken.sft:12: road template 'check/gravl' is not defined, its default is used; did you mean "
      "'check/gravel'?"},
     &cleanRoadAndStampTree},
    {"StampOfAMissingMaterial",
     "\"check_rock\"",
     "\"check_rok\"",
     {"maps/broken.imprint:8: stamp material 'check_rok' is not defined, its default is used; did you mean "
      "'check_rock'?"},
     &cleanRoadAndStampTree,
     "maps/broken.imprint"},
};

class BrokenTrees : public ::testing::TestWithParam<BrokenTree> {};

// Builds a game folder in which a single edit is the only mistake, runs the check on it and looks
// for every expected line. The exit status must be 1 as well, so printing a problem is not enough.
TEST_P(BrokenTrees, NameTheFileAndLineAndFail) {
    const BrokenTree& c = GetParam();
    twTempFolder game("twcheck");
    // All three files are written for every case, whether or not its tree names them. The picture
    // holds 41 bytes, more than the 18 of a Targa header, so a complete header can be read from it
    // and the complaint expected is about the image type.
    const std::pair<std::string, std::string> files[] = {
        {"maps/broken.sft", *c.tree},
        {"maps/broken.imprint", cleanImprint},
        {"textures/picture.png", "\x89PNG\r\n\x1a\nIHDR and more than a Targa header"},
    };
    // Only the edited file differs from its clean text, so a problem reported in the other one
    // would be a mistake of the check or of the clean text.
    for (const auto& [name, text] : files)
        game.WriteFile(name, name == c.editedFile ? Edited(text, c.from, c.to) : text);
    // Written for the trees without roads too. The misspelt road template and stamp material need
    // these declarations, because the suggestions they expect are the names declared here.
    for (const auto& [name, text] : roadAndStampDeclarations) game.WriteFile(name, text);
    // Both trees name models/terrain/small.obj, which the temporary folder does not hold; the
    // small example is passed beside it.
    twCommandResult result = Check({SourcePath("examples/small"), game.Path()}, "maps/broken");
    EXPECT_EQ(1, result.status) << result.output;
    // The newlines on both sides make the match cover a whole line, so a message with something
    // before or after it does not count. The newline put before the output lets its very first
    // line match too.
    for (const char* problem : c.problems)
        EXPECT_NE(("\n" + result.output).find(std::string("\n") + problem + "\n"), std::string::npos) << problem << "\n"
                                                                                                      << result.output;
}

// The label replaces gtest's running number, giving names such as
// Check/BrokenTrees.NameTheFileAndLineAndFail/MistypedBlend, which can be used in a filter.
INSTANTIATE_TEST_SUITE_P(Check, BrokenTrees, ::testing::ValuesIn(brokenTrees),
                         [](const ::testing::TestParamInfo<BrokenTree>& info) { return info.param.label; });

// The counterpart of the broken trees: the same texts unedited, and the example maps, must give
// status 0 and no output. Without it, a check that complained about everything could still pass
// the cases above.
TEST(CleanMaps, PrintNothing) {
    twTempFolder game("twcheck");
    game.WriteFile("maps/clean.sft", cleanTree);
    // The clean road tree names maps/broken.imprint, which this folder does not have, so the copy
    // is pointed at the Imprint file written next to it.
    game.WriteFile("maps/roads.sft", Edited(cleanRoadAndStampTree, "maps/broken.imprint", "maps/roads.imprint"));
    game.WriteFile("maps/roads.imprint", cleanImprint);
    for (const auto& [name, text] : roadAndStampDeclarations) game.WriteFile(name, text);
    // The demo's files are generated into a folder this object holds, which the last map below
    // reads, so it has to live until the loop is done.
    twGeneratedDemo demo;
    // A failed generation stops the test here, before it could show up as a problem of the demo
    // map.
    ASSERT_EQ(0, demo.generation.status) << demo.generation.output;
    // The game folders of each run and the map to check in them. The first two maps are the ones
    // written above, the other two belong to the examples.
    const std::pair<std::vector<std::string>, std::string> maps[] = {
        {{SourcePath("examples/small"), game.Path()}, "maps/clean"},
        {{SourcePath("examples/small"), game.Path()}, "maps/roads"},
        {{SourcePath("examples/small")}, "maps/small"},
        {{SourcePath("examples/demo"), demo.folder.Path()}, "maps/demo"},
    };
    for (const auto& [folders, map] : maps) {
        twCommandResult result = Check(folders, map);
        EXPECT_EQ(0, result.status) << map << "\n" << result.output;
        // The whole output is compared, so a summary or progress line fails this as much as a
        // false problem does.
        EXPECT_EQ("", result.output) << map;
    }
}

}  // namespace
