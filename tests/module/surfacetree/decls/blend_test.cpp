// Blend declarations: the header and both operations' grammars, the parameter
// program, bad and truncated texts, and both kinds applied on real GL.
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <vector>

#include "decl_test.h"
#include "gl/ar_gl_table.h"
#include "services/host_services.h"
#include "support/pixels.h"
#include "support/render_helpers.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/decls/ar_fragment_program_blend.h"
#include "surfacetree/decls/ar_gl_blend.h"

using namespace arSurfaceTree;

namespace {

// Parses blend declarations from short texts and checks what the declaration then holds: a GL
// blend with a packed state word, or a fragment program blend whose parm slots name registers of
// the declaration's parameter program. The helpers tell the two kinds apart by cast and find
// registers by searching the operations, so the tests need not fix how registers are numbered.
// Tables of cases run through shared test bodies for the factors and the bad texts. BlendOnGL
// starts the host with GL and takes a parsed blend through Apply, a quad and Finish before the
// pixels are read back.
class BlendTest : public twDeclTest {
protected:
    explicit BlendTest(unsigned starts = twHostOnly) : twDeclTest(starts) {}

    // The cast gives null for a blend of the other kind as well as for none, so a test that
    // asserts a non-null result has also checked which operation was parsed.
    static const arGLBlend* GLBlend(const twParsed<arDeclBlend>& parsed) {
        return dynamic_cast<const arGLBlend*>(parsed.decl->GetBlendOp());
    }
    static const arFragmentProgramBlend* ProgramBlend(const twParsed<arDeclBlend>& parsed) {
        return dynamic_cast<const arFragmentProgramBlend*>(parsed.decl->GetBlendOp());
    }
    // The registers of the reads of one parameter, in parse order.
    static std::vector<int> Reads(const arDeclBlend& blend, int variable) {
        std::vector<int> reads;
        // For an OP_VARIABLE, op.a is the parameter's index and op.c the register it is read into.
        // Each mention of a parameter has its own read, so the list follows the mentions in the
        // text.
        for (const arExpressionOp& op : blend.GetOps())
            if (op.opcode == OP_VARIABLE && op.a == variable) reads.push_back(op.c);
        return reads;
    }
    // The constant register holding value: one that no operation writes.
    static int Constant(const arDeclBlend& blend, float value) {
        // A temporary's initial value could equal the one sought, so a register that appears as
        // some operation's op.c is passed over. The first match wins, and -1 means that no
        // constant has the value.
        for (int i = 0; i < int(blend.GetRegisters().size()); ++i) {
            bool written = false;
            for (const arExpressionOp& op : blend.GetOps()) written = written || op.c == i;
            if (!written && blend.GetRegisters()[size_t(i)] == value) return i;
        }
        return -1;
    }
    static std::array<int, 4> Registers(const arFragmentProgramBlend& blend, int parm) {
        const int32_t* r = blend.GetParm(parm).registers;
        return {r[0], r[1], r[2], r[3]};
    }
};

TEST_F(BlendTest, TheDefaultTextIsAlphaBlending) {
    arDeclBlend blend;
    twParsed<arDeclBlend> parsed = Parse<arDeclBlend>(std::string("_default ") + blend.DefaultDefinition());
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_NE(GLBlend(parsed), nullptr);
    EXPECT_EQ(GLBlend(parsed)->GetStateWord(), 0x65u);
    EXPECT_FALSE(parsed.decl->GetBlendOp()->UsesFragmentProgram());
    EXPECT_EQ(parsed.decl->GetFlags(), 0u);
    // Fixed factors read no parameters, so a GL blend leaves the parameter program empty.
    EXPECT_TRUE(parsed.decl->GetRegisters().empty());
    EXPECT_TRUE(parsed.decl->GetOps().empty());
}

struct twFactorCase {
    const char* label;
    const char* text;
    // The low hex digit holds the source factor and the next one the destination: GL_ZERO, GL_ONE
    // gives 0x21, that is 1 for the source and 2 for the destination.
    uint32_t stateWord;
    uint32_t flags;
    const char* warning;  // null when none
};

class BlendFactors : public BlendTest, public testing::WithParamInterface<twFactorCase> {};

TEST_P(BlendFactors, GiveTheStateWord) {
    const twFactorCase& c = GetParam();
    twParsed<arDeclBlend> parsed = Parse<arDeclBlend>(c.text);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_NE(GLBlend(parsed), nullptr);
    EXPECT_EQ(GLBlend(parsed)->GetStateWord(), c.stateWord);
    EXPECT_EQ(parsed.decl->GetFlags(), c.flags);
    if (c.warning) {
        // The count is asserted first because element 0 exists only when something was logged; a
        // second warning fails here too.
        ASSERT_EQ(console.warnings.size(), 1u);
        EXPECT_EQ(console.warnings[0], c.warning);
    } else {
        EXPECT_TRUE(console.warnings.empty());
    }
}

// An unknown factor costs a warning, not the parse, and counts as GL_ONE: 0 as a source, 2 as a
// destination. So GL_SRC_COLOR, GL_ONE gives 0x20, the same word as GL_ONE, GL_ONE, and
// GL_DST_ALPHA, additive gives 0x27. The two colour names fail only on the side where they are not
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlendFactors,
    testing::Values(
        twFactorCase{"LowerCaseNames", "b { blend { gl_zero, gl_one } }", 0x21, 0, nullptr},
        twFactorCase{"SourceColorAsSourceFallsBack", "b { blend { GL_SRC_COLOR, GL_ONE } }", 0x20, 0,
                     "unknown blend mode 'GL_SRC_COLOR'"},
        twFactorCase{"DestinationColorAsDestinationFallsBack", "b { blend { GL_ZERO, GL_DST_COLOR } }", 0x21, 0,
                     "unknown blend mode 'GL_DST_COLOR'"},
        twFactorCase{"UnknownName", "b { blend { GL_DST_ALPHA, additive } }", 0x27, 0, "unknown blend mode 'additive'"},
        twFactorCase{"EverySourceFactor", "b { blend { GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_COLOR } }", 0x49, 0,
                     nullptr},
        twFactorCase{"DestinationAlphaFactors", "b { blend { GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA } }", 0x88,
                     0, nullptr},
        twFactorCase{"ModifiersBeforeTheOperation", "b {\n\tcolorMod\n\theightMap\n\tblend { GL_ONE, GL_ONE }\n}", 0x20,
                     arDeclBlend::ColorMod | arDeclBlend::HeightMap, nullptr},
        twFactorCase{"ModifiersInAnyCaseAndOrder", "b { NORMALMOD colormod blend { GL_ZERO, GL_ONE } }", 0x21,
                     arDeclBlend::NormalMod | arDeclBlend::ColorMod, nullptr}),
    [](const testing::TestParamInfo<twFactorCase>& info) { return info.param.label; });

TEST_F(BlendTest, ParmStatementsFillTheirSlotsFromTheParameterProgram) {
    // A parm statement takes the rest of its line, so each one, and the closing brace after them,
    // needs a line of its own.
    twParsed<arDeclBlend> parsed = Parse<arDeclBlend>(
        "b {\n"
        "\tfragmentProgram {\n"
        "\t\tparm 2 parm0\n"
        "\t\tparm 3 parm0, parm1\n"
        "\t\tparm 4 parm1, parm2, parm3\n"
        "\t\tparm 5 1, 2, 3, 4\n"
        "\t}\n"
        "}\n");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const arFragmentProgramBlend* blend = ProgramBlend(parsed);
    ASSERT_NE(blend, nullptr);
    EXPECT_TRUE(blend->UsesFragmentProgram());
    // A body without a program statement still parses and leaves the program null.
    EXPECT_EQ(blend->GetProgram(), nullptr);
    // The count is one past the highest slot named, 5 + 1 = 6. Slots 0 and 1 are counted although
    // no statement fills them, so their bindings stay null.
    EXPECT_EQ(blend->GetNumParms(), 6);
    EXPECT_EQ(blend->GetParm(0).binding, nullptr);
    EXPECT_EQ(blend->GetParm(1).binding, nullptr);
    for (int i = 2; i < 6; ++i) EXPECT_NE(blend->GetParm(i).binding, nullptr) << i;

    const arDeclBlend& decl = *parsed.decl;
    // parm0 is mentioned in slots 2 and 3 and parm1 in slots 3 and 4, which gives two reads each:
    // p0[0] belongs to slot 2 and p0[1] to slot 3. The sizes are asserted because the checks below
    // index these lists.
    std::vector<int> p0 = Reads(decl, 0), p1 = Reads(decl, 1), p2 = Reads(decl, 2), p3 = Reads(decl, 3);
    ASSERT_EQ(p0.size(), 2u);
    ASSERT_EQ(p1.size(), 2u);
    ASSERT_EQ(p2.size(), 1u);
    ASSERT_EQ(p3.size(), 1u);
    int zero = Constant(decl, 0), one = Constant(decl, 1);
    ASSERT_GE(zero, 0);
    ASSERT_GE(one, 0);
    using twSlot = std::array<int, 4>;
    // A single value fills all four components. With two or three values, a missing third becomes
    // 0 and a missing fourth becomes 1, so slot 3 ends in zero, one and slot 4 in one.
    EXPECT_EQ(Registers(*blend, 2), (twSlot{p0[0], p0[0], p0[0], p0[0]}));
    EXPECT_EQ(Registers(*blend, 3), (twSlot{p0[1], p1[0], zero, one}));
    EXPECT_EQ(Registers(*blend, 4), (twSlot{p1[1], p2[0], p3[0], one}));
    EXPECT_EQ(Registers(*blend, 5), (twSlot{one, Constant(decl, 2), Constant(decl, 3), Constant(decl, 4)}));
}

TEST_F(BlendTest, AProgramNameThatIsMissingGivesTheDefaultProgram) {
    // A later program statement replaces an earlier one, so the missing first name leaves no trace
    // in the result.
    twParsed<arDeclBlend> parsed =
        Parse<arDeclBlend>("b { fragmentProgram { program decltest_none program decltest_envColor } }");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_NE(ProgramBlend(parsed)->GetProgram(), nullptr);
    EXPECT_STREQ(ProgramBlend(parsed)->GetProgram()->GetName(), "decltest_envColor");

    // A missing name alone is no parse error either: the blend gets a default program, which has
    // no GL program object.
    parsed = Parse<arDeclBlend>("b { fragmentProgram { program decltest_none } }");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_NE(ProgramBlend(parsed)->GetProgram(), nullptr);
    EXPECT_TRUE(ProgramBlend(parsed)->GetProgram()->IsDefault());
    EXPECT_FALSE(ProgramBlend(parsed)->GetProgram()->HasProgramObject());
}

struct twBadBlend {
    const char* label;
    const char* text;
    const char* message;
};

class BadBlends : public BlendTest, public testing::WithParamInterface<twBadBlend> {};

// The message is matched as a part of the error, since the error also carries the file and line.
// The operation must be null, so that a failed parse leaves no half-filled blend behind.
TEST_P(BadBlends, FailWithTheirMessageAndHoldNoOperation) {
    twParsed<arDeclBlend> parsed = Parse<arDeclBlend>(GetParam().text);
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.decl->GetBlendOp(), nullptr);
    EXPECT_NE(parsed.error.find(GetParam().message), std::string::npos) << parsed.error;
    EXPECT_NE(parsed.error.find("file tests/decls.txt, line "), std::string::npos) << parsed.error;
}

// The cases fail at different depths. Indexes 8 and -1 are read as integers and then refused by
// the blend's own range check, while 'x' already fails as an integer. 'speed' is refused by the
// expression parser inside the parm statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBlends,
    testing::Values(
        twBadBlend{"ModifierAfterTheOperation", "b { blend colorMod { GL_ONE, GL_ONE } }",
                   "expected '{' but found 'colorMod'"},
        twBadBlend{"UnknownHeaderKeyword", "b { additive { GL_ONE, GL_ONE } }",
                   "arDeclBlend::Parse : Unknown keyword 'additive'"},
        twBadBlend{"ParmIndexEight", "b { fragmentProgram { parm 8 1 } }",
                   "arFragmentProgramBlend::Parse : Invalid parm index '8'"},
        twBadBlend{"ParmIndexMinusOne", "b { fragmentProgram { parm -1 1 } }",
                   "arFragmentProgramBlend::Parse : Invalid parm index '-1'"},
        twBadBlend{"ParmIndexNotANumber", "b { fragmentProgram { parm x 1 } }", "expected integer value, found 'x'"},
        twBadBlend{"UnknownBodyKeyword", "b { fragmentProgram { texture 1 } }",
                   "arFragmentProgramBlend::Parse : Unknown keyword 'texture'"},
        twBadBlend{"BadTermInAParm", "b { fragmentProgram { parm 0 parm0 * speed\n } }", "Bad term 'speed'"},
        twBadBlend{"MissingComma", "b { blend { GL_ONE GL_ONE } }", "expected ',' but found 'GL_ONE'"},
        twBadBlend{"ThreeFactors", "b { blend { GL_ONE, GL_ONE, GL_ONE } }", "expected '}' but found ','"},
        twBadBlend{"NoBraces", "b blend", "couldn't read expected token"},
        // A parm statement ends with its line: a token after it on the same line goes with it.
        twBadBlend{"ParmSwallowsTheBraceOnItsLine", "b { fragmentProgram { parm 0 parm0 } }",
                   "couldn't find expected '}'"},
        twBadBlend{"TwoOperations", "b { blend { GL_ONE, GL_ONE } blend { GL_ONE, GL_ONE } }",
                   "expected '}' but found 'blend'"}),
    [](const testing::TestParamInfo<twBadBlend>& info) { return info.param.label; });

TEST_F(BlendTest, AMissingRenderBindingIsRefused) {
    // A host whose only data is the test folder: it has no blendParm bindings.
    twHostOptions options;
    options.savePath = SavePath();
    options.baseFolder = SourcePath("tests/module/surfacetree/decls/data");
    twHost bare(options);
    // The parse finds its render bindings through the global host services, so these point at the
    // bare host for this one call. The console is bound again after each switch, so that messages
    // go on reaching the test.
    BindHostServices(bare.imports);
    console.Bind();
    twParsed<arDeclBlend> parsed = Parse<arDeclBlend>("b { fragmentProgram { parm 0 1 } }");
    // The shared host goes back before bare is destroyed at the end of the test; otherwise the
    // teardown and later tests would be left with the services of a host that is gone.
    BindHostServices(Host().imports);
    console.Bind();
    EXPECT_FALSE(parsed.ok);
    EXPECT_NE(parsed.error.find("arFragmentProgramBlend::Parse : Failed to find blend parm render binding '0'"),
              std::string::npos)
        << parsed.error;
}

TEST_F(BlendTest, EveryTruncationFailsWithAMessage) {
    // The text ends at its last brace without a newline, so even the longest cut lacks a brace it
    // needs and must fail.
    const std::string full =
        "b {\n"
        "\tcolorMod\n"
        "\tfragmentProgram {\n"
        "\t\tprogram decltest_envColor\n"
        "\t\tparm 1 decltest_ramp[parm0 * 2] / (1 - parm1), 0.5 >= parm2\n"
        "\t}\n"
        "}";
    for (size_t length = 0; length < full.size(); ++length) {
        twParsed<arDeclBlend> parsed = Parse<arDeclBlend>(full.substr(0, length));
        EXPECT_FALSE(parsed.ok) << length;
        EXPECT_FALSE(parsed.error.empty()) << length;
        EXPECT_EQ(parsed.decl->GetBlendOp(), nullptr) << length;
    }
    twParsed<arDeclBlend> parsed = Parse<arDeclBlend>(full);
    EXPECT_TRUE(parsed.ok) << parsed.error;
}

// Blends applied on real GL, read back from a framebuffer.
class BlendOnGL : public BlendTest {
protected:
    BlendOnGL() : BlendTest(twGL) {}
    void SetUp() override {
        BlendTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // checked for here before the framebuffer manager is used.
        if (HasFatalFailure()) return;
        framebuffer = hostFramebufferManager->Acquire("decltest", Description(4, 1));
        ASSERT_NE(framebuffer, nullptr);
        framebuffer->Bind();
        ViewUnitSquare(4, 4);
        // Opaque blue gives the blends a known destination, so blue left in a result shows how
        // much of the old pixel took part.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        hostFramebufferManager->Release(framebuffer);
        hostFramebufferManager->BindDefault();
        BlendTest::TearDown();
    }

    // Applies the blend, draws the unit square in colour, finishes and reads the pixels back.
    twPixels Draw(arDeclBlend& blend, const float parameters[4], const float colour[4]) {
        // Apply must come before the quad, which is drawn with the state it sets, and Finish after
        // it, since that switches the fragment program target off. The GL error is checked last,
        // so that one raised by the drawing or the reading fails the test.
        blend.Apply(parameters);
        glColor4fv(colour);
        glBegin(GL_QUADS);
        glVertex2f(0, 0);
        glVertex2f(1, 0);
        glVertex2f(1, 1);
        glVertex2f(0, 1);
        glEnd();
        blend.GetBlendOp()->Finish();
        twPixels pixels = ReadFramebuffer(4, 4);
        EXPECT_EQ(hostRenderState->GetGLError(true), 0);
        return pixels;
    }

    veFramebuffer* framebuffer = nullptr;
};

TEST_F(BlendOnGL, AGLBlendSetsTheBlendFunction) {
    twParsed<arDeclBlend> parsed = Parse<arDeclBlend>("b { blend { GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA } }");
    ASSERT_TRUE(parsed.ok);
    // In bytes, red is 0.25 * 255 = 64, blue 0.75 * 255 = 191 and alpha 0.8125 * 255 = 207; the
    // last argument of TexelNear allows for rounding.
    const float parameters[4] = {0, 0, 0, 0}, red[4] = {1, 0, 0, 0.25f};
    // 0.25 of red over 0.75 of blue; alpha 0.25 * 0.25 + 0.75 * 1.
    EXPECT_TRUE(TexelNear(Draw(*parsed.decl, parameters, red), 1, 1, {64, 0, 191, 207}, 1));
}

TEST_F(BlendOnGL, AFragmentProgramBlendDrawsItsEvaluatedParameters) {
    twParsed<arDeclBlend> parsed = Parse<arDeclBlend>(
        "b {\n"
        "\tfragmentProgram {\n"
        "\t\tprogram decltest_envColor\n"
        "\t\tparm 0 parm0 * 0.5, parm1, 1 - parm2\n"
        "\t}\n"
        "}\n");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    hostRenderState->SetState(RS_NO_DEPTH);  // blending off: the program's colour replaces the blue
    // The parameters evaluate to 1 * 0.5, 0.25 and 1 - 0.75, with 1 filled in as the fourth value,
    // so (0.5, 0.25, 0.25, 1) reads back as (128, 64, 64, 255). The white vertex colour must not
    // show.
    const float parameters[4] = {1, 0.25f, 0.75f, 0}, white[4] = {1, 1, 1, 1};
    EXPECT_TRUE(TexelNear(Draw(*parsed.decl, parameters, white), 1, 1, {128, 64, 64, 255}, 1));
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
}

TEST_F(BlendOnGL, WithoutAProgramApplyDoesNothingButFinishStillDisablesTheTarget) {
    // The newline after parm0 ends the statement; without it the braces would be swallowed and the
    // parse would fail.
    twParsed<arDeclBlend> parsed = Parse<arDeclBlend>("b { fragmentProgram { parm 0 parm0\n} }");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const float parameters[4] = {0.5f, 0, 0, 0};
    parsed.decl->Apply(parameters);
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    // Apply left the target off, so it is switched on by hand to show that Finish disables it even
    // without a program.
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    parsed.decl->GetBlendOp()->Finish();
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    // Nothing was written into the binding either.
    const float* value = ProgramBlend(parsed)->GetParm(0).binding->GetValue();
    // parm0 is 0.5 here, the value Apply would have stored had it evaluated the statement.
    EXPECT_NE(value[0], 0.5f);
}

}  // namespace
