// The host's own declaration types: GPU programs with their bindings on real GL,
// tables and materials.
#include <cmath>

#include "support/host_test.h"
#include "support/pixels.h"
#include "support/render_helpers.h"

namespace {

// Exercises the declaration types the host brings itself, from the text of a file to the result a
// caller sees. This fixture works on real GL: it looks declarations up by type word and name,
// draws a quad with a program and reads the texels back. The table and material tests further down
// use a plain test host and check parsed values instead. The pattern is the same in both: write a
// file, reload the declarations, then look one up, which is when its text is parsed and its errors
// are reported.
class NativeDeclsTest : public twHostTest {
protected:
    NativeDeclsTest() : twHostTest({}, twGL) {}
    veDecl* Find(const char* typeName, const char* name, bool makeDefault = false) {
        // The type index is looked up anew on each call, so callers can work with type words
        // alone. The result may be null if no default is asked for or the type makes none.
        return Host().decls->FindDecl(Host().decls->GetDeclTypeFromName(typeName), name, makeDefault);
    }
    veRenderProgram* Program(const char* name) {
        // Asks for a default, so an undeclared or broken program comes back as an object without a
        // GL program and not as null.
        return static_cast<veRenderProgram*>(Find(DECL_RENDER_PROGRAM, name, true));
    }
    // Draws the unit quad through the program into a 4 x 4 target and reads it back.
    twPixels DrawWith(veRenderProgram& program) {
        veFramebuffer* target = Host().framebuffers->Acquire("target", Description(4, 1));
        target->SelectColorAttachment(0);
        // Cleared to zero alpha, while the colours expected by the tests have alpha 255, so a
        // texel the quad misses cannot pass for a drawn one.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // GL runs the bound ARB programs only while these two modes are enabled. They are disabled
        // again after the draw, so later drawing is not affected.
        glEnable(GL_VERTEX_PROGRAM_ARB);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        program.BindProgram();
        // Loads the current values of the bindings into GL, so a test has to call SetValue before
        // it draws.
        program.BindParameters();
        // White leaves the result unchanged in a program that multiplies by the vertex colour.
        glColor4f(1, 1, 1, 1);
        DrawUnitQuad(4, 4);
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        Host().framebuffers->BindDefault();
        // The texture is read before the target is released, because afterwards the target is no
        // longer this function's to use.
        twPixels pixels = ReadTexture(*target->GetColorTexture(0));
        Host().framebuffers->Release(target);
        return pixels;
    }
};

// The vertex part does the plain transform by the model-view-projection matrix. The fragment part
// writes program.env[3], the same index the binding in the test below names with "fragmentEnv 3".
const char* const bindingProgram =
    "// Colours every fragment with the binding test/colour.\n"
    "renderProgram test/bindingColour {\n"
    "\tvertex <%\n"
    "!!ARBvp1.0\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "DP4 result.position.x, mvp[0], vertex.position;\n"
    "DP4 result.position.y, mvp[1], vertex.position;\n"
    "DP4 result.position.z, mvp[2], vertex.position;\n"
    "DP4 result.position.w, mvp[3], vertex.position;\n"
    "END\n"
    "\t%>\n"
    "\tfragment <%\n"
    "!!ARBfp1.0\n"
    "MOV result.color, program.env[3];\n"
    "END\n"
    "\t%>\n"
    "}\n";

TEST_F(NativeDeclsTest, ABindingsValueReachesTheFragmentProgram) {
    test.WriteFile("renderprogs/test.rprog", bindingProgram);
    test.WriteFile("renderprogs/test.rbind", "renderBinding test/colour { fragmentEnv 3 }\n");
    // The host is already running when the files are written, so the folders have to be read
    // again.
    Host().decls->Reload(false, false);
    veRenderProgram* program = Program("test/bindingColour");
    auto* binding = static_cast<veRenderBinding*>(Find(DECL_RENDER_BINDING, "test/colour"));
    ASSERT_NE(program, nullptr);
    ASSERT_NE(binding, nullptr);
    ASSERT_TRUE(program->HasProgramObject());
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    binding->SetValue(colour);
    EXPECT_EQ(binding->GetValue()[2], 0.75f);
    // The floats scaled by 255 give the expected bytes: 0.25 gives 63.75, so 64; 0.5 gives 127.5,
    // so 128; 0.75 gives 191.25, so 191.
    EXPECT_TRUE(AllTexels(DrawWith(*program), {64, 128, 191, 255}, 1));
    EXPECT_EQ(Host().renderState.GetGLError(true), 0);
}

TEST_F(NativeDeclsTest, ThePassThroughProgramOfBaseDrawsTheTextureOfUnitZero) {
    veRenderProgram* program = Program("passThrough");
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->HasProgramObject());
    // With a single texel, the texture coordinates cannot change which colour is drawn.
    veTexture* texture = Host().images->CreateTexture("texel", 1, 1, GL_RGBA8, 1, 0, true);
    const uint8_t texel[4] = {30, 60, 90, 255};
    // glTexSubImage2D writes to the texture that is bound, and the binding is also what the draw
    // below samples.
    texture->Bind();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    EXPECT_TRUE(AllTexels(DrawWith(*program), {30, 60, 90, 255}, 1));
}

TEST_F(NativeDeclsTest, TheBlendBindingsOfBaseLoadTheirFragmentParameters) {
    for (int i = 0; i < 8; ++i) {
        std::string name = "blendParm_" + std::to_string(i);
        auto* binding = static_cast<veRenderBinding*>(Find(DECL_RENDER_BINDING, name.c_str()));
        ASSERT_NE(binding, nullptr) << name;
        // The first component carries the index, so a value loaded into the wrong parameter would
        // show.
        const float value[4] = {float(i), 1, 2, 3};
        binding->SetValue(value);
    }
    // SetValue alone is not what is checked here: the values are read back from GL after a program
    // has loaded its parameters.
    Program("passThrough")->BindParameters();
    float loaded[4] = {0, 0, 0, 0};
    auto getEnv = reinterpret_cast<PFNGLGETPROGRAMENVPARAMETERFVARBPROC>(
        Host().platform.GetGLProcAddress("glGetProgramEnvParameterfvARB"));
    // Environment parameters belong to the program target, not to one program object, so they can
    // be queried without naming a program. Index 6 must hold 6, 1, 2, 3.
    getEnv(GL_FRAGMENT_PROGRAM_ARB, 6, loaded);
    EXPECT_EQ(loaded[0], 6.0f);
    EXPECT_EQ(loaded[3], 3.0f);
    // No binding is ever made up for a missing name.
    EXPECT_EQ(Find(DECL_RENDER_BINDING, "blendParm_8", true), nullptr);
}

TEST_F(NativeDeclsTest, AProgramGLRejectsIsReportedWithFileLineAndPosition) {
    test.WriteFile("renderprogs/broken.rprog",
                   "\n"
                   "renderProgram test/broken {\n"
                   "\tvertex <% !!ARBvp1.0\n"
                   "MOV result.position, vertex.position;\n"
                   "END %>\n"
                   "\tfragment <%\n"
                   "!!ARBfp1.0\n"
                   "MOV result.color, fragment.color;\n"
                   "NOTANINSTRUCTION result.color;\n"
                   "END\n"
                   "%>\n"
                   "}\n");
    Host().decls->Reload(false, false);
    veRenderProgram* program = nullptr;
    std::string warnings = CaptureStderr([&] { program = Program("test/broken"); });
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->HasProgramObject());
    EXPECT_TRUE(program->IsDefault());
    EXPECT_NE(warnings.find("renderprogs/broken.rprog(9): renderProgram 'test/broken': GL rejects the fragment "
                            "program at position "),
              std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("renderprogs/broken.rprog(2): renderProgram 'test/broken' does not parse"),
              std::string::npos)
        << warnings;
    // A rejected program string raises a GL error; none may be left over for later code to trip
    // on.
    EXPECT_EQ(Host().renderState.GetGLError(true), 0);
}

TEST_F(NativeDeclsTest, MalformedProgramsAndBindingsAreReported) {
    struct {
        const char* file;
        const char* text;
        const char* type;
        const char* message;
    } cases[] = {
        {"renderprogs/a.rprog", "renderProgram a { vertex <% !!ARBvp1.0\nEND %> }", DECL_RENDER_PROGRAM,
         "renderprogs/a.rprog(1): renderProgram 'a': needs both a vertex and a fragment program"},
        {"renderprogs/b.rprog", "renderProgram b {\n geometry <% %> }", DECL_RENDER_PROGRAM,
         "renderprogs/b.rprog(2): renderProgram 'b': 'geometry' is not 'vertex' or 'fragment'"},
        {"renderprogs/c.rprog", "renderProgram c { vertex\nfragment }", DECL_RENDER_PROGRAM,
         "renderprogs/c.rprog(2): renderProgram 'c': '<%' expected after 'vertex'"},
        {"renderprogs/d.rbind", "renderBinding d { fragmentEnv 24 }", DECL_RENDER_BINDING,
         "'24' is not a parameter index from 0 to 23"},
        {"renderprogs/e.rbind", "renderBinding e { colourEnv 1 }", DECL_RENDER_BINDING,
         "'vertexEnv' or 'fragmentEnv' expected, found 'colourEnv'"},
        {"renderprogs/f.rbind", "renderBinding f { vertexEnv 95 extra }", DECL_RENDER_BINDING, "'}' expected"},
    };
    for (const auto& c : cases) test.WriteFile(c.file, c.text);
    Host().decls->Reload(false, false);
    for (const auto& c : cases) {
        // The folder prefix "renderprogs/" has 12 characters, so index 12 is the letter that names
        // both the file and the declaration.
        std::string name(1, c.file[12]);
        veDecl* decl = nullptr;
        std::string warnings = CaptureStderr([&] { decl = Find(c.type, name.c_str()); });
        ASSERT_NE(decl, nullptr) << name;
        // A binding that is declared but broken still exists as a default, unlike a name that was
        // never declared, for which the lookup gives null.
        EXPECT_TRUE(decl->IsDefault()) << name;
        EXPECT_NE(warnings.find(c.message), std::string::npos) << warnings;
    }
}

TEST_F(NativeDeclsTest, AMissingProgramIsADefaultWithoutProgramObject) {
    veRenderProgram* program = Program("tilewright/notThere");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsDefault());
    EXPECT_FALSE(program->HasProgramObject());
}

// Declarations of the host's own types, from a file written into the save folder.
class DeclFileTest : public testing::Test {
protected:
    // Writes the file, reads the declaration folders again and gives the number of the type.
    int WriteAndReload(const std::string& name, const std::string& text, const char* typeName) {
        test.WriteFile(name, text);
        Decls().Reload(false, false);
        return Decls().GetDeclTypeFromName(typeName);
    }
    HostDeclManager& Decls() { return *test.Host().decls; }

    twTestHost test;
};

// The two empty classes give the table and material tests suite names of their own on the shared
// fixture.
class TableDecl : public DeclFileTest {};
class MaterialDecl : public DeclFileTest {};

TEST_F(TableDecl, LookupsWrapOrClampAndInterpolateOrSnap) {
    int type = WriteAndReload("tables/test.table",
                              "table ramp { { 0, 10, 20, 30 } }\n"
                              "table clamped { clamp { 0, 10, 20, 30 } }\n"
                              "table snapped { snap { 0, 10, 20, 30 } }\n"
                              "table both { snap clamp { 0, 10, 20, 30 } }\n"
                              "table single { { 5 } }\n"
                              "table empty { { } }\n",
                              DECL_TABLE);
    // Positions count in entries. With four values, 4.25 wraps to 0.25 and gives 2.5, and -0.5
    // wraps to 3.5, between 30 and 0, which gives 15. Snapping takes the entry at or below the
    // position: 5.2 becomes entry 1, and -0.1 falls to entry -1, which wraps to entry 3 with 30.
    // Clamping holds the first or last value. An empty table and a position that is not a number
    // both give 0.
    struct {
        const char* table;
        float position;
        float value;
    } cases[] = {
        {"ramp", 0.0f, 0.0f},      {"ramp", 1.5f, 15.0f},     {"ramp", 3.5f, 15.0f},  // halfway back to the start
        {"ramp", 4.25f, 2.5f},     {"ramp", -0.5f, 15.0f},    {"ramp", -4.0f, 0.0f},    {"clamped", 3.5f, 30.0f},
        {"clamped", -2.0f, 0.0f},  {"clamped", 2.25f, 22.5f}, {"snapped", 1.9f, 10.0f}, {"snapped", 5.2f, 10.0f},
        {"snapped", -0.1f, 30.0f}, {"both", 9.0f, 30.0f},     {"both", -9.0f, 0.0f},    {"single", 7.3f, 5.0f},
        {"empty", 1.0f, 0.0f},     {"ramp", NAN, 0.0f},
    };
    for (const auto& c : cases) {
        auto* table = static_cast<veTable*>(Decls().FindDecl(type, c.table, false));
        ASSERT_NE(table, nullptr) << c.table;
        EXPECT_NEAR(table->Lookup(c.position), c.value, 1e-4f) << c.table << " at " << c.position;
    }
    EXPECT_EQ(static_cast<veTable*>(Decls().FindDecl(type, "ramp", false))->GetNumValues(), 4);
}

TEST_F(TableDecl, BadTablesAreReportedAndBehaveAsTheDefault) {
    int type = -1;
    // The unclosed table "open" is reported while the file is read, and the other two at their
    // first lookup, so the warnings of both steps are gathered in one string.
    std::string warnings = CaptureStderr([&] {
        type = WriteAndReload("tables/bad.table",
                              "table word { { 1, two, 3 } }\n"
                              "table flag {\n wrap { 1 } }\n"
                              "table open { { 1, 2 }\n",
                              DECL_TABLE);
    });
    for (const char* name : {"word", "flag"}) {
        veTable* table = nullptr;
        warnings += CaptureStderr([&] { table = static_cast<veTable*>(Decls().FindDecl(type, name, false)); });
        ASSERT_NE(table, nullptr);
        EXPECT_TRUE(table->IsDefault());
        // The default table has a single value, 0, so any lookup in it gives 0.
        EXPECT_EQ(table->GetNumValues(), 1);
        EXPECT_EQ(table->Lookup(0.5f), 0.0f);
    }
    EXPECT_NE(warnings.find("tables/bad.table(1): table 'word': 'two' is not a number"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("tables/bad.table(3): table 'flag': 'wrap' is not 'snap' or 'clamp'"), std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("tables/bad.table(4): '{' not closed"), std::string::npos) << warnings;
}

TEST_F(MaterialDecl, StagesAndTheirBroadmaps) {
    int type = WriteAndReload("materials/test.mtr",
                              "material terrain/demo {\n"
                              "\tqer_editorimage textures/demo.tga\n"
                              "\t{\n\t\tblend add\n\t\t{ nested }\n\t}\n"
                              "\t{\n\t\tBroadmap \"maps/demo\"\n\t}\n"
                              "}\n"
                              "material bad { { broadmap } }\n",
                              DECL_MATERIAL);
    auto* material = static_cast<veMaterial*>(Decls().FindDecl(type, "terrain/demo", false));
    ASSERT_NE(material, nullptr);
    // The nested block belongs to the first stage and does not count as one of its own; the image
    // line outside the stages is passed over.
    ASSERT_EQ(material->GetNumStages(), 2);
    EXPECT_STREQ(material->GetStageBroadmap(0), "");
    // The file spells the keyword "Broadmap", so keywords match without regard to case.
    EXPECT_STREQ(material->GetStageBroadmap(1), "maps/demo");
    // An index past the last stage gives an empty string, the same answer as a stage without a
    // broadmap.
    EXPECT_STREQ(material->GetStageBroadmap(2), "");

    veMaterial* bad = nullptr;
    std::string warnings = CaptureStderr([&] { bad = static_cast<veMaterial*>(Decls().FindDecl(type, "bad", false)); });
    EXPECT_NE(warnings.find("materials/test.mtr(11): material 'bad': 'broadmap' without a name"), std::string::npos)
        << warnings;
    // The stage that was open when the error came up is not kept.
    EXPECT_EQ(bad->GetNumStages(), 0);
    auto* made = static_cast<veMaterial*>(Decls().FindDecl(type, "not/declared", true));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsDefault());
    EXPECT_EQ(made->GetNumStages(), 0);
}

}  // namespace
