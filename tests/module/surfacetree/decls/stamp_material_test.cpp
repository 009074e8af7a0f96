// Stamp material declarations: the default, keywords, skipped keywords, the
// diffuse width, and texts that end early.
#include "decl_test.h"
#include "surfacetree/decls/ar_decl_stamp_material.h"
#include "surfacetree/images/ar_image.h"
#include "surfacetree/images/ar_image_source.h"

using namespace arSurfaceTree;

namespace {

// Parses stamp material texts and checks images, surface names, threshold and diffuse width on the
// declaration that comes back. This parser is lenient: it skips unknown keywords silently and
// reports a missing closing brace as a console warning, with the error text left empty. The tests
// therefore look at the success flag, the error and the recorded warnings separately. Those that
// replace or free images rely on sources being shared and released.
class StampMaterialTest : public twDeclTest {
protected:
    StampMaterialTest() : twDeclTest(twDeclarations) {}
};

TEST_F(StampMaterialTest, TheDefaultIsAWhiteCoverAndDiffuse) {
    twParsed<arDeclStampMaterial> parsed =
        Parse<arDeclStampMaterial>(std::string("_default ") + arDeclStampMaterial().DefaultDefinition());
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(FileOf(parsed.decl->GetCoverImage()), "textures/tilewright/white.tga");
    EXPECT_EQ(FileOf(parsed.decl->GetDiffuseImage()), "textures/tilewright/white.tga");
    EXPECT_EQ(parsed.decl->GetLocalImage(), nullptr);
    EXPECT_EQ(parsed.decl->GetSurfaceTypeThreshold(), 0.5f);
    // The width is that of the diffuse image: 8 for white.tga here, 4 for grey.tga in the folder
    // test below.
    EXPECT_EQ(parsed.decl->GetDiffuseWidth(), 8);
}

TEST_F(StampMaterialTest, KeywordsWithValuesOnTheirLine) {
    // Two keywords share a line, so the threshold must take one value and leave the rest.
    // surfaceType ends its line and stays empty instead of taking the brace below.
    twParsed<arDeclStampMaterial> parsed =
        Parse<arDeclStampMaterial>("s {\n\tsurfaceTypeThreshold 0.75 detailTexture gravel\n\tsurfaceType\n}");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.decl->GetSurfaceTypeThreshold(), 0.75f);
    EXPECT_EQ(parsed.decl->GetDetailTexture(), "gravel");
    EXPECT_TRUE(parsed.decl->GetSurfaceType().IsEmpty());

    // The same with the roles swapped: detailTexture has no value and must not take "surfaceType"
    // from the next line.
    parsed = Parse<arDeclStampMaterial>("s {\n\tdetailTexture\n\tsurfaceType rock\n}");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_TRUE(parsed.decl->GetDetailTexture().IsEmpty());
    EXPECT_EQ(parsed.decl->GetSurfaceType(), "rock");
}

TEST_F(StampMaterialTest, UnknownKeywordsAreSkippedWithoutAMessage) {
    // The values of unknown keywords, a number or a group in parentheses, must be skipped with
    // them. The known keywords before and after show that parsing carries on. A road template
    // fails on an unknown keyword instead.
    twParsed<arDeclStampMaterial> parsed = Parse<arDeclStampMaterial>(
        "s {\n"
        "\tsurfaceType grass\n"
        "\tsparkle 3\n"
        "\tglow ( 1 2 )\n"
        "\tdetailTexture rocks\n"
        "}");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.decl->GetSurfaceType(), "grass");
    EXPECT_EQ(parsed.decl->GetDetailTexture(), "rocks");
    EXPECT_TRUE(console.warnings.empty());
}

TEST_F(StampMaterialTest, FromTheFolderWithARepeatedImageReplaced) {
    arDeclStampMaterial* rock = declStampMaterialType.Find("decltest_rock", false);
    ASSERT_NE(rock, nullptr);
    EXPECT_FALSE(rock->IsDefault());
    EXPECT_EQ(FileOf(rock->GetCoverImage()), "textures/decltest/grey.tga");
    EXPECT_EQ(FileOf(rock->GetLocalImage()), "textures/tilewright/white.tga");
    EXPECT_EQ(rock->GetSurfaceType(), "rock");
    EXPECT_EQ(rock->GetDiffuseWidth(), 4);
    // Cover and diffuse name the same file and share one source.
    EXPECT_EQ(rock->GetCoverImage()->GetSource(), rock->GetDiffuseImage()->GetSource());
}

TEST_F(StampMaterialTest, ARepeatedImageKeywordReplacesAndReleasesTheFirst) {
    twParsed<arDeclStampMaterial> parsed = Parse<arDeclStampMaterial>("s {\n" + twTwoDiffuseImages + "}");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ExpectTheSecondImageHoldsTheSlot(parsed.decl->GetDiffuseImage());
}

TEST_F(StampMaterialTest, WithoutADiffuseImageTheWidthIs64) {
    twParsed<arDeclStampMaterial> parsed = Parse<arDeclStampMaterial>("s { surfaceType mud }");
    ASSERT_TRUE(parsed.ok);
    // With no image to measure, a fixed width stands in, so callers still get a number above zero.
    EXPECT_EQ(parsed.decl->GetDiffuseWidth(), 64);
}

TEST_F(StampMaterialTest, FreeDataDropsEverything) {
    // Each value set here differs from its default: 0.1 must go back to 0.5, which shows a reset
    // and not a field that was never touched.
    twParsed<arDeclStampMaterial> parsed = Parse<arDeclStampMaterial>(
        "s { cover image arTextureTGA_Properties { name \"textures/tilewright/white.tga\" }\n"
        "surfaceType mud\nsurfaceTypeThreshold 0.1\ndetailTexture d\n}");
    ASSERT_TRUE(parsed.ok);
    parsed.decl->FreeData();
    EXPECT_EQ(parsed.decl->GetCoverImage(), nullptr);
    EXPECT_TRUE(parsed.decl->GetSurfaceType().IsEmpty());
    EXPECT_TRUE(parsed.decl->GetDetailTexture().IsEmpty());
    EXPECT_EQ(parsed.decl->GetSurfaceTypeThreshold(), 0.5f);
    // The cover was the only image, so its source must be gone as well.
    EXPECT_EQ(LiveTargaSources(), 0);
}

TEST_F(StampMaterialTest, AMissingClosingBraceIsAWarningNotAnError) {
    twParsed<arDeclStampMaterial> parsed = Parse<arDeclStampMaterial>("s {\n\tsurfaceType mud\n");
    // The parse fails, yet the reason is found only in the console warnings.
    EXPECT_FALSE(parsed.ok);
    EXPECT_TRUE(parsed.error.empty());
    EXPECT_TRUE(Warned("Unexpected end of file"));
    EXPECT_TRUE(Warned("file tests/decls.txt, line "));
}

TEST_F(StampMaterialTest, EveryTruncationFails) {
    // Some cuts leave a valid value behind, such as 0.7 out of 0.75. Those must still fail,
    // because the closing brace is gone.
    ExpectEveryTruncationFails<arDeclStampMaterial>(
        "s {\n"
        "\tcover image arTextureTGA_Properties { name \"textures/decltest/grey.tga\" }\n"
        "\tsurfaceTypeThreshold 0.75\n"
        "\tdetailTexture gravel\n"
        "}");
}

}  // namespace
