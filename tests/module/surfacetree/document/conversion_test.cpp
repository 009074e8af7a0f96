// The conversions of old surface tree and road template texts, and the
// convertSFT and convertRTL commands over the host's file system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/surfacetree/document/document_support.h"
#include "support/files.h"
#include "support/host_test.h"
#include "surfacetree/document/ar_conversion_commands.h"
#include "surfacetree/document/ar_tree_conversion.h"

using namespace arSurfaceTree;

namespace {

// The length is passed explicitly, and the result is copied into a std::string so that cases
// compare by content and not by pointer.
std::string ConvertTree(const std::string& text) {
    return ConvertSurfaceTreeText(veStr(text.data(), int(text.size()))).c_str();
}

// One input text and the exact text it must turn into; the label becomes the name of the generated
// test.
struct TextCase {
    const char* label;
    const char* text;
    const char* converted;
};

class TreeTextConversions : public ::testing::TestWithParam<TextCase> {};

// Runs one row of the table below. The console must stay silent too, so a conversion that gives
// the right text but prints a warning still fails.
TEST_P(TreeTextConversions, Convert) {
    twRecordingConsole console;
    EXPECT_EQ(ConvertTree(GetParam().text), GetParam().converted);
    EXPECT_EQ(console.All(), "");
}

// Replacement depends on the first line. "version 4\n{" loses its line feed and becomes "version
// 5{", while a text that already starts with version 5 keeps even its old block names. Without a
// line feed there is no first line to replace, but names are still converted. The first "node"
// becomes arRootNode and later ones arNode, both with an empty name. Matching is plain substring
// search: "byroad" contains "road" and becomes "byarRoad", while "Road" differs in case and stays.
INSTANTIATE_TEST_SUITE_P(
    Conversion, TreeTextConversions,
    ::testing::Values(
        // The version line takes the first line's place, line feed included.
        TextCase{"FirstLineBecomesTheVersionLine", "version 4\n{\n}\nnode {\n}\n",
                 "version 5{\n}\narRootNode \"\" {\n}\n"},
        TextCase{"FirstNodeBecomesTheRoot", "version 3\n{ }\nnode { node { } node { } }",
                 "version 5{ }\narRootNode \"\" { arNode \"\" { } arNode \"\" { } }"},
        TextCase{"CurrentVersionKeepsOldNames", "version 5\n{ }\narRootNode \"Root\" { node { } road { } }",
                 "version 5\n{ }\narRootNode \"Root\" { node { } road { } }"},
        TextCase{"TextWithoutLineFeedKeepsItsFirstLine", "node { }", "arRootNode \"\" { }"},
        TextCase{"BlockNamesInTableOrder",
                 "v4\ntexture { rocky { noise { marble { geometryBased { imageRenderer { windingProjector { road { "
                 "surfaceTypeTreshold 1",
                 "version 5arTextureTGA_Properties { arImage_Generator_Rocky_Properties { "
                 "arImage_Generator_RawNoise_Properties { arImage_Generator_Marble_Properties { "
                 "arGeometryBased_Properties { arImageRenderer { arWindingProjector { arRoad { "
                 "surfaceTypeThreshold 1"},
        TextCase{"MatchesArePlainAndCaseSensitive", "v4\nRoad { byroad { Texture {",
                 "version 5Road { byarRoad { Texture {"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); });

// The point's index, the colour line and the last two numbers of each point are dropped. For the
// first point, A is ( 2 0 0 ) and is scaled to ( 1 0 0 ); together with B, ( 0 0 1 ), it gives the
// axes ( 1 0 0 ), ( 0 1 0 ) and ( 0 0 1 ). The second point is written in capitals to show that
// keywords inside the block match in any case.
TEST(ConversionTest, OldRoadBlockBecomesTemplateAndControlPoints) {
    twRecordingConsole console;
    const std::string text =
        "version 5\n{ }\narRootNode \"Root\" { arNode \"track\" { renderer arRoad {\n"
        "\t\t{ alpha 1 }\n"
        "\t\tconnectables {\n"
        "\t\t\tarConnectable_Road {\n"
        "\t\t\t\ttemplate dirt\n"
        "\t\t\t\tcolour red\n"
        "\t\t\t\tcontrolPoints {\n"
        "\t\t\t\t\tarControlPoint 0 ( 100 200 0 ) ( 0 0 1 ) 24 ( 2 0 0 ) 50 60 0 0\n"
        "\t\t\t\t\tARCONTROLPOINT 1 ( 1 2 3 ) ( 0 0 1 ) 8 ( 0 0 0 ) 5 6 0 0\n"
        "\t\t\t\t}\n"
        "\t\t\t}\n"
        "\t\t}\n"
        "\t} } }\n";
    // The frame is rebuilt from A (forward) and B; an A of zero length stays zero
    // and gives zero axes, without dividing by zero.
    EXPECT_EQ(ConvertTree(text),
              "version 5\n{ }\narRootNode \"Root\" { arNode \"track\" { renderer arRoad {\n"
              "\t\t{ alpha 1 }\n"
              "\t\ttemplate \"dirt\"\n"
              "controlPoints {\n"
              "arControlPoint ( 100 200 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ( 0 0 1 ) ) 24 50 60\n"
              "arControlPoint ( 1 2 3 ) ( ( 0 0 0 ) ( 0 0 0 ) ( 0 0 0 ) ) 8 5 6\n"
              "}\n"
              "\n"
              "\t} } }\n");
    // Dropping the colour line is part of the conversion, so it must not be reported as an unknown
    // keyword.
    EXPECT_EQ(console.All(), "");
}

// The second control point breaks off at a '}' where its third coordinate should be. The first
// point was complete and is kept, the unfinished one is left out, and the text after the offending
// '}' is copied through unchanged.
TEST(ConversionTest, BrokenRoadBlockIsReportedAndReplacedByWhatWasRead) {
    twRecordingConsole console;
    std::string converted = ConvertTree(
        "version 5\nconnectables { arConnectable_Road { template t controlPoints {\n"
        "arControlPoint 0 ( 1 2 3 ) ( 0 0 1 ) 8 ( 1 0 0 ) 5 6 0 0\n"
        "arControlPoint 1 ( 1 2 } } }\nrest");
    EXPECT_EQ(converted,
              "version 5\ntemplate \"t\"\ncontrolPoints {\n"
              "arControlPoint ( 1 2 3 ) ( ( 1 0 0 ) ( 0 1 0 ) ( 0 0 1 ) ) 8 5 6\n}\n } }\nrest");
    EXPECT_EQ(console.warnings,
              std::vector<std::string>{"file roadConversion, line 3: expected float value, found '}'"});
}

// A converted text has to be a fixed point of the conversion, because the command may later read
// its own output again. The example file also exercises the nested renderer and image block names
// together.
TEST(ConversionTest, ConvertingTwiceChangesNothingMore) {
    twRecordingConsole console;
    std::string once = ConvertTree(ReadText(SourcePath("examples/conversion/maps/old_valley.sft")));
    EXPECT_EQ(ConvertTree(once), once);
    EXPECT_EQ(once.find("connectables"), std::string::npos);
    // With a start position of 0, rfind can match only at the very beginning, so this tests a
    // prefix. It also shows the missing line feed after the version number.
    EXPECT_EQ(once.rfind("version 5{\n", 0), 0u);
    EXPECT_NE(once.find("renderer arImageRenderer {"), std::string::npos);
    EXPECT_NE(once.find("diffuse image arTextureTGA_Properties {"), std::string::npos);
    EXPECT_NE(once.find("arRootNode \"\" {\n\tname \"Root\""), std::string::npos);
    EXPECT_EQ(console.All(), "");
}

// Road templates share the image generator names with trees but not the tree's own blocks, so
// "road" and "imageRenderer" must come through as they were.
TEST(ConversionTest, RoadTemplatesGetOnlyTheImageBlockNames) {
    EXPECT_STREQ(ConvertRoadTemplateText("texture { rocky { noise { marble { geometryBased { road { imageRenderer {"),
                 "arTextureTGA_Properties { arImage_Generator_Rocky_Properties { "
                 "arImage_Generator_RawNoise_Properties { arImage_Generator_Marble_Properties { "
                 "arGeometryBased_Properties { road { imageRenderer {");
}

// The commands, on the example files and files written into the save folder.
class ConversionCommandTest : public twHostTest {
protected:
    ConversionCommandTest() : twHostTest({SourcePath("examples/conversion")}) {}

    // Reads straight from the save folder, so it returns what was written there and cannot pick up
    // the example file of the same relative name.
    std::string SavedFile(const std::string& relative) const { return ReadText(SavePath() + "/" + relative); }

    veCmdArgs noArgs{0, nullptr};
};

const char rule[] = "------------------------------------------\n";

// One file comes from the examples and one from a subfolder of the save folder, which shows that
// the search goes into subfolders and covers both places. The text file contains "node {" on
// purpose: it would change if files were not chosen by extension.
TEST_F(ConversionCommandTest, ConvertSFTWritesEveryTreeIntoTheSavePath) {
    WriteFile("maps/sub/current.sft", "version 5\n{ }\narRootNode \"Root\" { node { } }\n");
    WriteFile("maps/notes.txt", "node {");
    convertSFT(noArgs);
    // The whole list is compared, so the order of the files and the closing lines count as well.
    EXPECT_EQ(console.prints, (std::vector<std::string>{"Converting SurfaceTree files to version 5\n", rule,
                                                        "Converted maps/old_valley.sft\n",
                                                        "Converted maps/sub/current.sft\n", "Finished.\n", rule}));
    std::string valley = SavedFile("maps/old_valley.sft");
    EXPECT_EQ(valley, ConvertTree(ReadText(SourcePath("examples/conversion/maps/old_valley.sft"))));
    // A tree that is already current is still written and reported, but its content does not
    // change, old block names included.
    EXPECT_EQ(SavedFile("maps/sub/current.sft"), "version 5\n{ }\narRootNode \"Root\" { node { } }\n");
    EXPECT_EQ(SavedFile("maps/notes.txt"), "node {");
    // The source example must still start with version 4, since output goes to the save folder and
    // not over the file that was read.
    EXPECT_EQ(ReadText(SourcePath("examples/conversion/maps/old_valley.sft")).rfind("version 4\n", 0), 0u);

    console.Clear();
    convertSFT(noArgs);  // now reads the converted files from the save path
    // Six lines again: heading, rule, two converted files, "Finished." and the closing rule. The
    // converted copies take the place of the originals and are not listed beside them.
    EXPECT_EQ(console.prints.size(), 6u);
    EXPECT_EQ(SavedFile("maps/old_valley.sft"), valley);
}

TEST_F(ConversionCommandTest, ConvertRTLRenamesImageBlocksAndReloadsDeclarations) {
    convertRTL(noArgs);
    EXPECT_EQ(console.prints,
              (std::vector<std::string>{"Converting RoadTemplate files to version 5\n", rule,
                                        // base/ holds the default template: every listed file is rewritten.
                                        "Converted tilewright/roadtemplates/_default.rtl\n",
                                        "Converted tilewright/roadtemplates/old_tracks.rtl\n", "Finished.\n", rule}));
    std::string converted = SavedFile("tilewright/roadtemplates/old_tracks.rtl");
    EXPECT_NE(converted.find("diffuse image arTextureTGA_Properties {"), std::string::npos);
    EXPECT_NE(converted.find("local image arImage_Generator_Rocky_Properties {"), std::string::npos);
    // The new names cannot satisfy this search by accident, since "arTextureTGA_Properties {" has
    // a capital T and does not contain "texture {".
    EXPECT_EQ(converted.find("texture {"), std::string::npos);
}

// With no tree files to be found, the command leaves out even its heading, rules and "Finished."
// line.
TEST_F(ConversionCommandTest, NothingToConvertPrintsNothing) {
    twTestHost empty;
    convertSFT(noArgs);
    EXPECT_TRUE(console.prints.empty());
}

}  // namespace
