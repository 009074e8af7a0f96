// Imprint files: stamps read with their materials, the file written back as it
// is read, and every way a file is refused leaving no stamps behind.
#include <ostream>

#include "decl_test.h"
#include "support/memory_file.h"
#include "surfacetree/decls/ar_decl_stamp_material.h"
#include "surfacetree/decls/ar_imprint.h"
#include "surfacetree/decls/ar_imprint_file.h"

using namespace arSurfaceTree;

namespace {

// Loads imprint text through a file on disk and checks what the loaded object then holds, says or
// writes. The fixture puts a text at one fixed path and loads it, so a second load on the same
// object meets new content under the same name. Good texts are compared stamp by stamp and also
// saved to memory, where the result must equal the input. Refused texts go into an object that
// already holds two stamps. The text below is both input and expected output, so its tabs, number
// formats and line count all matter.
const char* const twoStamps =
    "imprintFile\n"
    "version 1\n"
    "{\n"
    "\tarImprint {\n"
    "\t\torigin\t\t( 0.25 0.75 )\n"
    "\t\tcolor\t\t( 1 0.5 0.25 1 )\n"
    "\t\tangle\t\t30\n"
    "\t\tscale\t\t2\n"
    "\t\tmaterial\t\"decltest_rock\"\n"
    "\t\tflags\t\t4\n"
    "\t}\n"
    "\tarImprint {\n"
    "\t\torigin\t\t( 0.125 0.000001 )\n"
    "\t\tcolor\t\t( 0 0 0 0.5 )\n"
    "\t\tangle\t\t-12.5\n"
    "\t\tscale\t\t0\n"
    "\t\tmaterial\t\"decltest_missing\"\n"
    "\t\tflags\t\t3\n"
    "\t}\n"
    "}\n";

class ImprintFileTest : public twDeclTest {
protected:
    ImprintFileTest() : twDeclTest(twDeclarations) {}

    // Loads the text as the file "imprints/test.imprint".
    bool LoadText(arImprintFile& file, const std::string& text) {
        WriteFile("imprints/test.imprint", text);
        // The result is that of Load alone. The text has replaced what an earlier call wrote, so a
        // file can be loaded twice with different contents.
        return file.Load("imprints/test.imprint");
    }

    static std::string Saved(const arImprintFile& file) {
        twMemoryFile out;
        file.Save(out);
        return out.Text();
    }
};

TEST_F(ImprintFileTest, StampsAreReadInFileOrderWithTheirMaterials) {
    arImprintFile file;
    ASSERT_TRUE(LoadText(file, twoStamps));
    EXPECT_EQ(file.GetName(), "imprints/test.imprint");
    ASSERT_EQ(file.GetStamps().Num(), 2);

    const arImprint& rock = *file.GetStamps()[0];
    EXPECT_EQ(rock.origin, veVec2(0.25f, 0.75f));
    EXPECT_EQ(rock.color, veVec4(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(rock.angle, 30.0f);
    EXPECT_EQ(rock.scale, 2.0f);
    // The 4 in the text is this flag's value; the number is stored as it stands.
    EXPECT_EQ(rock.flags, STAMP_READS_LAYER);
    ASSERT_NE(rock.material, nullptr);
    // Compares pointers, not names: the stamp refers to the registered declaration itself.
    EXPECT_EQ(rock.material, declStampMaterialType.Find("decltest_rock", false));
    EXPECT_FALSE(rock.material->IsDefault());

    // A material that does not exist is made from the default.
    const arImprint& missing = *file.GetStamps()[1];
    ASSERT_NE(missing.material, nullptr);
    EXPECT_STREQ(missing.material->GetName(), "decltest_missing");
    EXPECT_TRUE(missing.material->IsDefault());
    EXPECT_TRUE(Warned("file imprints/test.imprint, line 17: stamp material 'decltest_missing' is not defined"))
        << "named at the file's line, not at the reader's";
    EXPECT_EQ(missing.angle, -12.5f);
    // 3 sets both bits. The keyword test below reads 2 as STAMP_NO_LOCAL alone.
    EXPECT_EQ(missing.flags, STAMP_NO_DIFFUSE | STAMP_NO_LOCAL);
}

TEST_F(ImprintFileTest, SavingWritesTheFileAsItWasRead) {
    arImprintFile file;
    ASSERT_TRUE(LoadText(file, twoStamps));
    // An exact string comparison: 0.000001 must not come back in exponent form, and the name
    // "decltest_missing" must survive although its material was made from the default.
    EXPECT_EQ(Saved(file), twoStamps);
}

TEST_F(ImprintFileTest, KeywordsInAnyCaseAndUnknownOnesIgnored) {
    arImprintFile file;
    // "sparkle" is followed directly by another keyword. Skipping must drop that one word only:
    // taking the next word too would lose the material, and dropping the rest of the line would
    // lose the flags as well.
    ASSERT_TRUE(LoadText(file,
                         "imprintFile version 1 {\n"
                         "  arImprint { ORIGIN ( 0.5 0.5 ) sparkle Material decltest_rock Flags 2 }\n"
                         "  arImprint { }\n"
                         "}\n"));
    ASSERT_EQ(file.GetStamps().Num(), 2);
    EXPECT_EQ(file.GetStamps()[0]->origin, veVec2(0.5f, 0.5f));
    EXPECT_EQ(file.GetStamps()[0]->flags, STAMP_NO_LOCAL);
    EXPECT_NE(file.GetStamps()[0]->material, nullptr);
    // A stamp without keywords keeps its defaults: white, unturned, unscaled, no material.
    const arImprint& bare = *file.GetStamps()[1];
    EXPECT_EQ(bare.color, veVec4(1, 1, 1, 1));
    EXPECT_EQ(bare.angle, 0.0f);
    EXPECT_EQ(bare.scale, 0.0f);
    EXPECT_EQ(bare.material, nullptr);
    // Unlike an undefined material, an unknown keyword in a stamp is passed over in silence.
    EXPECT_TRUE(console.warnings.empty());
}

struct twRefusedCase {
    const char* label;
    const char* text;
    const char* warning;  // a warning holding this, or null for none at all
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// twRefusedCase. It makes a failing case show its label.
void PrintTo(const twRefusedCase& c, std::ostream* os) { *os << c.label; }

// The fixture already brings in the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class ImprintFileRefused : public ImprintFileTest, public testing::WithParamInterface<twRefusedCase> {};

TEST_P(ImprintFileRefused, LeavesTheFileEmpty) {
    const twRefusedCase& c = GetParam();
    arImprintFile file;
    // Loaded first, so that the refusal must also drop what was there.
    ASSERT_TRUE(LoadText(file, twoStamps));
    // The same object is loaded again. Name, loaded state and stamps must all be reset, not just
    // the return value be false.
    EXPECT_FALSE(LoadText(file, c.text));
    EXPECT_FALSE(file.IsLoaded());
    EXPECT_TRUE(file.GetName().IsEmpty());
    EXPECT_EQ(file.GetStamps().Num(), 0);
    if (c.warning != nullptr) {
        EXPECT_TRUE(Warned(c.warning)) << c.warning;
    }
}

// The cases follow the reader through the file: header, class name, keyword values, then texts
// that stop early. arBogus cannot be created at all, while arNode can be and is refused for its
// kind. In MaterialWithoutAName the closing brace must not pass for a name. No name generator is
// given, so the tests are numbered and the label comes from PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImprintFileRefused,
    testing::Values(
        twRefusedCase{"Version2", "imprintFile version 2 { }",
                      "'imprints/test.imprint' is the wrong version ( expected 1 but found 2 )"},
        twRefusedCase{"NoHeader", "version 1 { }", "expected 'imprintFile' but found 'version'"},
        twRefusedCase{"NoBraceAfterVersion", "imprintFile version 1 arImprint { }",
                      "expected '{' but found 'arImprint'"},
        twRefusedCase{"UnknownClass", "imprintFile version 1 { arBogus { } }",
                      "Could not create class of type 'arBogus'"},
        twRefusedCase{"NotAStampClass", "imprintFile version 1 { arNode { } }", "'arNode' is not a stamp class"},
        twRefusedCase{"OriginOfOneNumber", "imprintFile version 1 { arImprint { origin ( 1 ) } }",
                      "Error parsing origin"},
        twRefusedCase{"ColorOfThreeNumbers", "imprintFile version 1 { arImprint { color ( 1 1 1 ) } }",
                      "Error parsing color"},
        twRefusedCase{"AngleNotANumber", "imprintFile version 1 { arImprint { angle steep } }", "steep"},
        twRefusedCase{"MaterialAtTheEnd", "imprintFile version 1 { arImprint { material", "Error parsing material"},
        twRefusedCase{"MaterialWithoutAName", "imprintFile version 1 { arImprint { material } }",
                      "Error parsing material"},
        twRefusedCase{"EndInsideAStamp", "imprintFile version 1 { arImprint { flags 1", "Unexpected end of file"},
        twRefusedCase{"EndBeforeTheFileCloses", "imprintFile version 1 { arImprint { }", "Unexpected end of file"},
        twRefusedCase{"StampWithoutBlock", "imprintFile version 1 { arImprint }", "expected '{' but found '}'"}));

TEST_F(ImprintFileTest, UnsavedAndMissingFilesAreNotRead) {
    arImprintFile unsaved;
    // The file exists and its text is good, so the refusal can only come from the name. It is also
    // silent, unlike the missing file below.
    WriteFile("Unnamed.Imprint", twoStamps);
    EXPECT_FALSE(unsaved.Load("Unnamed.Imprint"));
    EXPECT_TRUE(console.warnings.empty());

    // This constructor loads at once. It can return no result, so failure shows in IsLoaded and in
    // the warning.
    arImprintFile missing("imprints/nowhere.imprint");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_TRUE(Warned("arImprintFile::Load: could not open 'imprints/nowhere.imprint' for reading"));
}

}  // namespace
