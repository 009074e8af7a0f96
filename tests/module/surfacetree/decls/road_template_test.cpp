// Road template declarations: stages and their keywords, the blend fallback,
// replaced images, and bad or truncated texts.
#include "decl_test.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/decls/ar_road_template.h"

using namespace arSurfaceTree;

namespace {

// Parses road template texts and reads the result back through the stages' getters. Most texts are
// given in the test and come back as a declaration with a success flag and an error text; one
// declaration is looked up by name from the test folder instead. A failed parse still leaves a
// declaration to look at, holding the stages that were complete before the error. Image tests also
// count the live image sources, so that replacing or freeing an image is seen to release it.
class RoadTemplateTest : public twDeclTest {
protected:
    RoadTemplateTest() : twDeclTest(twDeclarations) {}
};

TEST_F(RoadTemplateTest, TheDefaultTextHasNoStages) {
    // The default definition is only the body. Parse expects a name in front, as in "r { ... }",
    // so one is added here.
    twParsed<arRoadTemplate> parsed =
        Parse<arRoadTemplate>(std::string("_default ") + arRoadTemplate().DefaultDefinition());
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.decl->GetNumStages(), 0);
}

TEST_F(RoadTemplateTest, StagesFromTheFolderWithEveryKeyword) {
    arRoadTemplate* road = declRoadTemplateType.Find("decltest_twoStages", false);
    ASSERT_NE(road, nullptr);
    EXPECT_FALSE(road->IsDefault());
    ASSERT_EQ(road->GetNumStages(), 2);

    const arRoadTemplateStage& first = road->GetStage(0);
    EXPECT_EQ(FileOf(first.GetImage(IMAGE_DIFFUSE)), "textures/tilewright/white.tga");
    ASSERT_NE(first.GetImage(IMAGE_DIFFUSE)->GetSource(), nullptr);
    // The list leaves out slot 1, the diffuse slot checked above; the others must be empty.
    for (int slot : {0, 2, 3, 4, 5, 6, 7}) EXPECT_EQ(first.GetImage(slot), nullptr) << slot;
    EXPECT_EQ(first.GetUvType(), arRoadTemplateStage::UV_TILING);
    EXPECT_EQ(first.GetTexScale(), veVec2(4, 1));
    EXPECT_EQ(first.GetOffset(), veVec2(-1, 1));
    ASSERT_NE(first.GetBlend(), nullptr);
    EXPECT_STREQ(first.GetBlend()->GetName(), "decltest_add");
    EXPECT_FALSE(first.GetInverseAlpha());
    EXPECT_EQ(first.GetSurfaceTypeThreshold(), 0.5f);
    EXPECT_TRUE(first.GetSurfaceType().IsEmpty());

    const arRoadTemplateStage& second = road->GetStage(1);
    EXPECT_EQ(FileOf(second.GetImage(IMAGE_DISTRIBUTION)), "textures/decltest/grey.tga");
    EXPECT_EQ(second.GetOffset(), veVec2(0.5f, 2));  // kept ordered
    EXPECT_TRUE(second.GetInverseAlpha());
    EXPECT_EQ(second.GetSurfaceType(), "gravel");
    EXPECT_EQ(second.GetSurfaceTypeThreshold(), 0.25f);
    EXPECT_EQ(second.GetTexRotation(), 30.0f);
    EXPECT_EQ(second.GetDetailTexture(), "pebbles");
    EXPECT_EQ(second.GetUvType(), arRoadTemplateStage::UV_FOLLOWING);
    EXPECT_EQ(second.GetTexScale(), veVec2(1, 1));
    // A stage that names no blend uses the declaration named "blend".
    ASSERT_NE(second.GetBlend(), nullptr);
    EXPECT_STREQ(second.GetBlend()->GetName(), "blend");
}

TEST_F(RoadTemplateTest, ValuesOnTheKeywordsLine) {
    // A name is taken only from its keyword's own line. If reading ran on, blend would take
    // "surfaceType" as its name, and surfaceType would take "detailTexture" and leave "sand" as an
    // unknown keyword. "Tiling" also shows that the uvType value may be in either case.
    twParsed<arRoadTemplate> parsed = Parse<arRoadTemplate>(
        "r {\n"
        "\t{\n"
        "\t\tuvType Tiling\n"
        "\t\tblend\n"
        "\t\tsurfaceType\n"
        "\t\tdetailTexture sand\n"
        "\t}\n"
        "}\n");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_EQ(parsed.decl->GetNumStages(), 1);
    const arRoadTemplateStage& stage = parsed.decl->GetStage(0);
    EXPECT_EQ(stage.GetUvType(), arRoadTemplateStage::UV_TILING);
    // "blend" at the end of its line names nothing: the stage falls back to "blend".
    EXPECT_STREQ(stage.GetBlend()->GetName(), "blend");
    EXPECT_TRUE(stage.GetSurfaceType().IsEmpty());
    EXPECT_EQ(stage.GetDetailTexture(), "sand");
}

TEST_F(RoadTemplateTest, ASecondImageBlockReplacesAndReleasesTheFirst) {
    // The outer brace opens the template and the inner one its stage; the shared text supplies two
    // diffuse blocks for that stage.
    twParsed<arRoadTemplate> parsed = Parse<arRoadTemplate>("r { {\n" + twTwoDiffuseImages + "} }");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ExpectTheSecondImageHoldsTheSlot(parsed.decl->GetStage(0).GetImage(IMAGE_DIFFUSE));
    // The second image is still held until here, so a count of zero makes sense only after
    // FreeData. It then covers both images.
    parsed.decl->FreeData();
    EXPECT_EQ(LiveTargaSources(), 0);
}

struct twBadRoad {
    const char* label;
    const char* text;
    // Only a part of the error, which also carries the file and line.
    const char* message;
    // Stages closed before the error; the one that failed is not counted.
    int stagesKept;
};

class BadRoadTemplates : public RoadTemplateTest, public testing::WithParamInterface<twBadRoad> {};

TEST_P(BadRoadTemplates, FailWithTheirMessage) {
    twParsed<arRoadTemplate> parsed = Parse<arRoadTemplate>(GetParam().text);
    EXPECT_FALSE(parsed.ok);
    EXPECT_NE(parsed.error.find(GetParam().message), std::string::npos) << parsed.error;
    // The line number is left open, so cases with and without line breaks can share this check.
    EXPECT_NE(parsed.error.find("file tests/decls.txt, line "), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.decl->GetNumStages(), GetParam().stagesKept);
}

// In UvTypeOnTheNextLine the value is '' because reading stops at the line's end, although
// "tiling" follows. BadImageKeyword shows an error from the image's own loader failing the whole
// declaration. In SecondStageFailsFirstIsKept the first stage closes and counts, then texScale in
// the second meets '}' where '(' should be, so one stage remains. The function at the end turns
// each label into a test name, so labels must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRoadTemplates,
    testing::Values(twBadRoad{"KeywordOutsideAStage", "r { texScale ( 1 1 ) }",
                              "arRoadTemplate::Parse : Unknown keyword 'texScale'", 0},
                    twBadRoad{"UnknownUvType", "r { { uvType spiral } }",
                              "arRoadTemplateStage::Parse : Unknown uvType 'spiral'", 0},
                    twBadRoad{"UvTypeOnTheNextLine", "r { { uvType\ntiling } }",
                              "arRoadTemplateStage::Parse : Unknown uvType ''", 0},
                    twBadRoad{"UnknownStageKeyword", "r { { width 4 } }",
                              "arRoadTemplateStage::Parse : Unknown keyword 'width'", 0},
                    twBadRoad{"OffsetWithOneValue", "r { { offset ( 1 ) } }", "expected float value, found ')'", 0},
                    twBadRoad{"TexScaleWithoutParentheses", "r { { texScale 4 1 } }", "expected '(' but found '4'", 0},
                    twBadRoad{"BadThreshold", "r { { surfaceTypeThreshold high } }",
                              "expected float value, found 'high'", 0},
                    twBadRoad{"BadImageKeyword", "r { { diffuse image arTextureTGA_Properties { size 4 } } }",
                              "arTextureTGA_Properties::Load : Unknown keyword 'size'", 0},
                    twBadRoad{"SecondStageFailsFirstIsKept", "r { { inverseAlpha } { inverseAlpha texScale } }",
                              "expected '(' but found '}'", 1}),
    [](const testing::TestParamInfo<twBadRoad>& info) { return info.param.label; });

TEST_F(RoadTemplateTest, AnImageClassTheRegistryDoesNotKnowFailsTheStage) {
    twParsed<arRoadTemplate> parsed =
        Parse<arRoadTemplate>("r { { diffuse image arNoSuchImage_Properties { name \"x.tga\" } } }");
    EXPECT_FALSE(parsed.ok);
    // The unknown class is reported on the console, so the test looks there and not in the parse
    // error.
    EXPECT_TRUE(Warned("Could not create class of type 'arNoSuchImage_Properties'"));
    EXPECT_EQ(parsed.decl->GetNumStages(), 0);
}

TEST_F(RoadTemplateTest, EveryTruncationFails) {
    // The text ends at its last brace with no line break after it. With one, the cut that lost
    // only the break would still be a whole declaration and would parse.
    ExpectEveryTruncationFails<arRoadTemplate>(
        "r {\n"
        "\t{\n"
        "\t\tdiffuse image arTextureTGA_Properties { name \"textures/tilewright/white.tga\" }\n"
        "\t\toffset ( -1 1 ) uvType tiling\n"
        "\t\tblend decltest_add\n"
        "\t}\n"
        "}");
}

}  // namespace
