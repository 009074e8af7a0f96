#pragma once
// arExpressionParser: compiles small arithmetic expressions read from a lexer
// into a register program — a table of float registers (constants and
// temporaries) and a list of three-address operations — folding constant
// sub-expressions while it parses. Blend declarations use it for their
// fragment-program parameters; EvaluateRegisters runs a compiled program each
// time a blend is applied.
//
// Priorities, loosest last; every binary operator groups to the right
// (a - b - c is a - (b - c)):
//   0  ( expr )   variable   -number   table [ expr ]   number
//   1  *  /  %
//   2  +  -
//   3  >  >=  <  <=  ==  !=
//   4  &&  ||
#include <cstdint>

#include "lib/ve_list.h"
#include "lib/ve_str.h"

class veLexer;

namespace arSurfaceTree {

enum { MAX_EXPRESSION_REGISTERS = 4096, MAX_EXPRESSION_OPS = 4096 };

enum arExpressionOpCode : int32_t {
    OP_ADD = 0,
    OP_SUBTRACT = 1,
    OP_MULTIPLY = 2,
    OP_DIVIDE = 3,
    OP_MOD = 4,    // (int)a modulo (int)b; a divisor of 0 counts as 1
    OP_TABLE = 5,  // table declaration number a, looked up at b
    OP_GT = 6,
    OP_GE = 7,
    OP_LT = 8,
    OP_LE = 9,
    OP_EQ = 10,
    OP_NE = 11,
    OP_AND = 12,
    OP_OR = 13,
    OP_VARIABLE = 14,  // the parameter source's value at index a
};

// One operation: c = a <opcode> b, with a, b and c register indexes.
struct arExpressionOp {
    int32_t opcode;
    int32_t a;
    int32_t b;
    int32_t c;
};

// A compiled program as the evaluator runs it; nothing is owned.
struct arExpressionProgram {
    int32_t numRegisters;
    const float* registers;  // initial values: the constants, 0 for temporaries
    int32_t numOps;
    const arExpressionOp* ops;
    const float* parameters;  // variable i reads parameters[i]
};

class arExpressionParser {
public:
    arExpressionParser();
    virtual ~arExpressionParser() = default;
    arExpressionParser(const arExpressionParser&) = delete;
    arExpressionParser& operator=(const arExpressionParser&) = delete;

    // The instance the blend declarations share, created on first use.
    static arExpressionParser& Shared();

    // Forgets every register, operation and variable.
    void Clear();
    // Adds a named variable; the i-th one added reads the parameter source at index i.
    void AddVariable(const char* name);

    // Parses one expression at the loosest priority and returns the register that
    // holds its value. Bad terms are lexer errors; the caller's parse fails when the
    // lexer reports one.
    int ParseExpression(veLexer& lexer);

    // The constant register holding value, shared with earlier equal constants.
    // With the register table full: a warning and register 0.
    int GetExpressionConstant(float value);
    // A new temporary register; with the table full: a warning and register 0.
    int GetExpressionTemporary();
    // The register holding a <opcode> b: folded where both are constants or one is
    // the identity (add 0, multiply by 1 or 0), else a new operation. With the
    // operation list full: a warning, and operation 0 is overwritten.
    int GetExpressionOp(int opcode, int a, int b);

    // The compiled program so far, reading its variables from parameters.
    arExpressionProgram GetProgram(const float* parameters) const;
    int GetNumRegisters() const { return numRegisters; }
    int GetNumOps() const { return numOps; }
    float GetRegister(int index) const { return registers[index]; }
    bool IsTemporary(int index) const { return temporary[index] != 0; }
    const arExpressionOp& GetOp(int index) const { return ops[index]; }

    // Runs a program: the initial values are copied into registers (which holds
    // numRegisters floats), then the operations run in order.
    static void EvaluateRegisters(float* registers, const arExpressionProgram& program);

private:
    // One priority level; level 0 is a term.
    int ParseLevel(veLexer& lexer, int level);
    int ParseTerm(veLexer& lexer);
    int ParseTableLookup(veLexer& lexer, const char* tableName);
    bool IsConstant(int index, float value) const;
    int FoldAdd(int a, int b);
    int FoldMultiply(int a, int b);
    int EmitOp(int opcode, int a, int b);

    int32_t numRegisters = 0;
    float registers[MAX_EXPRESSION_REGISTERS];
    uint8_t temporary[MAX_EXPRESSION_REGISTERS];
    int32_t numOps = 0;
    arExpressionOp ops[MAX_EXPRESSION_OPS];
    veList<veStr> variables;
    int depth = 0;  // nesting of ParseLevel calls, bounded so hostile input cannot exhaust the stack
};

}  // namespace arSurfaceTree
