// The expression parser: priorities, right grouping, folding, evaluation,
// table lookups, limits and bad terms.
#include <memory>
#include <vector>

#include "decl_test.h"
#include "lib/ve_lexer.h"
#include "surfacetree/decls/ar_expression_parser.h"
#include "surfacetree/decls/decl_lexer.h"

using namespace arSurfaceTree;

namespace {

// Feeds expression texts to the parser and checks both the value they evaluate to and the
// operations they emit. Compile turns a text into a result register, and Evaluate runs the
// accumulated program on four parameters and reads that register. The parser lives as long as the
// fixture and is not cleared between calls, so constants and operations of several expressions can
// share its tables. Other tests call the parser directly to fill those tables or to run a program
// built by hand.
class ExpressionTest : public twDeclTest {
protected:
    // The names are added in order, so that parm0 to parm3 stand for elements 0 to 3 of the
    // parameter array given to Evaluate.
    ExpressionTest() : parser(std::make_unique<arExpressionParser>()) {
        for (const char* name : {"parm0", "parm1", "parm2", "parm3"}) parser->AddVariable(name);
    }

    // Parses text; error holds the host error call's message when the lexer raised one.
    int Compile(const std::string& text, std::string* error = nullptr) {
        // The name "expression" given to the lexer is what error messages report as the file. A
        // raised error becomes -1, which is no register, so callers check the result before they
        // evaluate.
        veLexer lexer(declLexerFlags);
        EXPECT_TRUE(lexer.LoadMemory(text.c_str(), int(text.size()), "expression"));
        try {
            return parser->ParseExpression(lexer);
        } catch (const twRecordedError& raised) {
            if (error) *error = raised.message;
            return -1;
        }
    }

    float Evaluate(int result, const float parameters[4]) {
        // The array needs room for every register, constants and temporaries alike, since the
        // evaluation fills it and the result may lie in either kind. The result must not be
        // negative, as it is used as an index.
        std::vector<float> registers(size_t(parser->GetNumRegisters()));
        arExpressionParser::EvaluateRegisters(registers.data(), parser->GetProgram(parameters));
        return registers[size_t(result)];
    }

    std::unique_ptr<arExpressionParser> parser;
};

struct twExpressionCase {
    const char* label;
    const char* text;
    float expected;  // with parm0..3 = 2, 0.5, 10, 0
    // Reads of variables count too: parm0 + parm2 * parm1 has three reads, a product and a sum,
    // which makes 5.
    int ops;         // operations emitted
};

class ExpressionTable : public ExpressionTest, public testing::WithParamInterface<twExpressionCase> {};

TEST_P(ExpressionTable, EvaluatesWithTheOperationsItEmits) {
    const twExpressionCase& c = GetParam();
    const float parameters[4] = {2, 0.5f, 10, 0};
    int result = Compile(c.text);
    ASSERT_GE(result, 0);
    EXPECT_FLOAT_EQ(Evaluate(result, parameters), c.expected);
    EXPECT_EQ(parser->GetNumOps(), c.ops);
    EXPECT_TRUE(console.warnings.empty());
}

// The counts show what folds: 1 + 2 + 3 emits nothing, while 8 - 2 - 1 emits two operations
// although it is all constants. It is taken as 8 - (2 - 1) = 7, and 8 / 4 / 2 as 8 / (4 / 2) = 4.
// 0 * parm0 drops the product but keeps the read. In the modulo cases a divisor of 0 counts as 1,
// so 7 % 0 is 0, and 7.9 is cut to 7 before the division.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionTable,
    testing::Values(
        // Constant parts fold: 2 * 3 becomes the constant 6; only the read and the add are emitted.
        twExpressionCase{"FoldedProductPlusVariable", "2 * 3 + parm0", 8, 2},
        twExpressionCase{"TimesOneIsTheVariable", "parm0 * 1", 2, 1},
        twExpressionCase{"PlusZeroIsTheVariable", "parm0 + 0", 2, 1},
        twExpressionCase{"ZeroTimesIsZero", "0 * parm0", 0, 1}, twExpressionCase{"ConstantSum", "1 + 2 + 3", 6, 0},
        // Every level groups to the right.
        twExpressionCase{"SubtractionGroupsRight", "8 - 2 - 1", 7, 2},
        twExpressionCase{"DivisionGroupsRight", "8 / 4 / 2", 4, 2},
        twExpressionCase{"ParenthesesGroupLeft", "(8 - 2) - 1", 5, 2},
        twExpressionCase{"ProductBeforeSum", "parm0 + parm2 * parm1", 7, 5},
        twExpressionCase{"ModuloByZeroCountsAsOne", "7 % 0", 0, 1},
        twExpressionCase{"ModuloTruncatesFirst", "7.9 % 2", 1, 1}, twExpressionCase{"NegativeModulo", "-7 % 2", -1, 1},
        twExpressionCase{"ComparisonsAndOr", "1 > 2 || 3 >= 3", 1, 3},
        twExpressionCase{"LessAndLessEqual", "parm1 < parm0 && parm0 <= 2", 1, 6},
        twExpressionCase{"EqualAndUnequal", "parm3 == 0 && parm0 != 2", 0, 5},
        twExpressionCase{"AndOfZero", "parm0 && parm3", 0, 3}, twExpressionCase{"NegativeNumber", "-2 * parm0", -4, 2},
        twExpressionCase{"VariableNamesIgnoreCase", "PARM2 - Parm1", 9.5f, 3},
        // decltest_ramp holds 0, 10, 20, 30: position 1.5 lies halfway between 10 and 20.
        twExpressionCase{"TableLookup", "decltest_ramp[parm1 * 3]", 15, 3},
        twExpressionCase{"TableLookupInASum", "1 + decltest_ramp[(1 + 2) / 2]", 16, 3}),
    [](const testing::TestParamInfo<twExpressionCase>& info) { return info.param.label; });

TEST_F(ExpressionTest, EqualConstantsShareOneRegister) {
    int first = Compile("parm0 * 3");
    int second = Compile("parm1 * 3 + 0.5");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    int threes = 0;
    // Temporaries are left out because their stored value is not a constant of the expression,
    // even if it happens to be 3.
    for (int i = 0; i < parser->GetNumRegisters(); ++i)
        if (!parser->IsTemporary(i) && parser->GetRegister(i) == 3.0f) ++threes;
    EXPECT_EQ(threes, 1);
    EXPECT_EQ(parser->GetExpressionConstant(0.5f), parser->GetExpressionConstant(0.5f));
}

// A full table gives register 0 and a warning instead of running past its end. The constants 0, 1,
// 2 and so on are all different, so each takes a register of its own; equal ones would share and
// never fill the table.
TEST_F(ExpressionTest, FullTablesWarnAndStayBounded) {
    for (int i = 0; i < MAX_EXPRESSION_REGISTERS; ++i) parser->GetExpressionConstant(float(i));
    EXPECT_EQ(parser->GetExpressionConstant(-1.0f), 0);
    EXPECT_EQ(parser->GetExpressionTemporary(), 0);
    EXPECT_TRUE(Warned("arExpressionParser::GetExpressionConstant : hit MAX_EXPRESSION_REGISTERS"));
    EXPECT_TRUE(Warned("arExpressionParser::GetExpressionTemporary : it MAX_EXPRESSION_REGISTERS"));

    parser->Clear();
    for (int i = 0; i < MAX_EXPRESSION_OPS / 2; ++i) parser->GetExpressionOp(OP_VARIABLE, 0, 0);
    // Clearing the console here means that the warning checked at the end must come from the
    // second loop.
    console.Clear();
    EXPECT_EQ(parser->GetNumRegisters(), MAX_EXPRESSION_REGISTERS / 2);
    // Both tables fill together: the next operation overwrites operation 0, writing register 0.
    for (int i = 0; i < MAX_EXPRESSION_OPS / 2 + 1; ++i) parser->GetExpressionOp(OP_SUBTRACT, 1, 2);
    EXPECT_EQ(parser->GetNumOps(), MAX_EXPRESSION_OPS);
    EXPECT_EQ(parser->GetOp(0).opcode, OP_SUBTRACT);
    EXPECT_EQ(parser->GetOp(0).c, 0);
    EXPECT_TRUE(Warned("arExpressionParser::GetExpressionOp : hit MAX_EXPRESSION_OPS"));
}

TEST_F(ExpressionTest, AnUnknownOpcodeIsFatal) {
    float initial[2] = {1, 2};
    // The program is put together by hand, without the parser, to get an opcode that the
    // evaluation does not know.
    arExpressionOp bad{99, 0, 1, 1};
    arExpressionProgram program{2, initial, 1, &bad, nullptr};
    float registers[2];
    EXPECT_THROW(arExpressionParser::EvaluateRegisters(registers, program), twRecordedError);
    ASSERT_EQ(console.errors.size(), 1u);
    EXPECT_EQ(console.errors[0], "arExpressionParser::EvaluateRegisters : bad opcode");
}

struct twBadExpression {
    const char* label;
    const char* text;
    const char* message;
};

class BadExpressions : public ExpressionTest, public testing::WithParamInterface<twBadExpression> {};

TEST_P(BadExpressions, FailWithTheLexersMessage) {
    std::string error;
    EXPECT_EQ(Compile(GetParam().text, &error), -1);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_NE(error.find("file expression, line 1"), std::string::npos) << error;
}

// A minus sign is accepted only before a number, so - parm0 fails where -2 * parm0 parses. parm4
// is neither one of the four variables nor a table. In TooDeep the depth limit must stop the parse
// before the missing closing parentheses are noticed.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadExpressions,
    testing::Values(twBadExpression{"Empty", "", "couldn't read expected token"},
                    twBadExpression{"MissingRightOperand", "parm0 +", "couldn't read expected token"},
                    twBadExpression{"UnclosedParenthesis", "(parm0 + 1", "couldn't find expected ')'"},
                    twBadExpression{"NegatedVariable", "- parm0", "Bad negative number 'parm0'"},
                    twBadExpression{"UnknownName", "parm4 * 2", "Bad term 'parm4'"},
                    twBadExpression{"Operator", "* 2", "Bad term '*'"},
                    twBadExpression{"TableWithoutIndex", "decltest_ramp + 1", "expected '[' but found '+'"},
                    twBadExpression{"UnclosedIndex", "decltest_ramp[1", "couldn't find expected ']'"},
                    twBadExpression{"TooDeep",
                                    "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
                                    "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
                                    "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
                                    "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
                                    "1",
                                    "expression nested too deeply"}),
    [](const testing::TestParamInfo<twBadExpression>& info) { return info.param.label; });

}  // namespace
