/*
 * Turns expression text into register operations and later runs them. ParseExpression descends
 * through ParseLevel from level 4 to ParseTerm; each step hands back a register index, and
 * GetExpressionOp either folds two operands into a register or has EmitOp append an operation.
 * Operands are parsed before the operation that uses them is appended, so EvaluateRegisters can
 * run the list front to back. Variables must be added before text naming them is parsed, and
 * expressions parsed without a Clear in between share one register table.
 */
#include "surfacetree/decls/ar_expression_parser.h"

#include <climits>
#include <cmath>

#include "api/host_decls.h"
#include "lib/ve_lexer.h"
#include "services/host_services.h"

namespace arSurfaceTree {

namespace {

// Deep enough for any sensible expression (about 200 nested parentheses or a
// chain of 1000 operators), shallow enough for the smallest thread stack.
constexpr int maxParseDepth = 1024;

// A new opcode needs a row here and a case in EvaluateRegisters, whose default branch is a fatal
// error.
struct arBinaryOperator {
    const char* text;
    int level;
    int opcode;
};

// Add and multiply are folded where they are met; the rest always emit.
const arBinaryOperator binaryOperators[] = {
    {"*", 1, OP_MULTIPLY}, {"/", 1, OP_DIVIDE}, {"%", 1, OP_MOD}, {"+", 2, OP_ADD}, {"-", 2, OP_SUBTRACT},
    {">", 3, OP_GT},       {">=", 3, OP_GE},    {"<", 3, OP_LT},  {"<=", 3, OP_LE}, {"==", 3, OP_EQ},
    {"!=", 3, OP_NE},      {"&&", 4, OP_AND},   {"||", 4, OP_OR},
};

const arBinaryOperator* FindOperator(const veToken& token, int level) {
    for (const arBinaryOperator& op : binaryOperators)
        if (op.level == level && token == op.text) return &op;
    return nullptr;
}

int TableType() { return hostDeclManager->GetDeclTypeFromName(DECL_TABLE); }

// Truncation toward zero that stays defined for values outside the int range.
int TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    // INT_MAX has no exact float: 2147483648.0f is the first value past the range, hence >=, while
    // -2147483648.0f still fits, hence <.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value < -2147483648.0f) return INT_MIN;
    return int(value);
}

float Modulo(float a, float b) {
    int dividend = TruncateToInt(a);
    int divisor = TruncateToInt(b);
    // Fractions get here too: 7 % 0.5 truncates to 7 % 0, is taken as 7 % 1 and gives 0.
    if (divisor == 0) divisor = 1;
    if (divisor == -1) return 0.0f;  // INT_MIN % -1 overflows; every remainder by -1 is 0
    return float(dividend % divisor);
}

float TableLookup(int tableIndex, float position) {
    const veTable* table = dynamic_cast<const veTable*>(hostDeclManager->DeclByIndex(TableType(), tableIndex));
    return table ? table->Lookup(position) : 0.0f;
}

}  // namespace

arExpressionParser::arExpressionParser() { Clear(); }

arExpressionParser& arExpressionParser::Shared() {
    // The language guards the creation against a second thread.
    static arExpressionParser shared;
    return shared;
}

// The constructor relies on this, since registers, temporary and ops have no initialisers of their
// own.
void arExpressionParser::Clear() {
    numRegisters = 0;
    numOps = 0;
    for (float& value : registers) value = 0.0f;
    for (uint8_t& flag : temporary) flag = 0;
    for (arExpressionOp& op : ops) op = arExpressionOp{0, 0, 0, 0};
    variables.Clear();
    depth = 0;
}

// ParseTerm takes the first match, so a second variable of the same name is never reached.
void arExpressionParser::AddVariable(const char* name) { variables.Append(veStr(name)); }

int arExpressionParser::GetExpressionConstant(float value) {
    for (int i = 0; i < numRegisters; ++i)
        if (!temporary[i] && registers[i] == value) return i;
    if (numRegisters == MAX_EXPRESSION_REGISTERS) {
        hostConsole->Warning("arExpressionParser::GetExpressionConstant : hit MAX_EXPRESSION_REGISTERS");
        return 0;
    }
    registers[numRegisters] = value;
    temporary[numRegisters] = 0;
    return numRegisters++;
}

int arExpressionParser::GetExpressionTemporary() {
    if (numRegisters == MAX_EXPRESSION_REGISTERS) {
        hostConsole->Warning("arExpressionParser::GetExpressionTemporary : it MAX_EXPRESSION_REGISTERS");
        return 0;
    }
    registers[numRegisters] = 0.0f;
    temporary[numRegisters] = 1;
    return numRegisters++;
}

// The flag test matters for 0: a temporary's stored 0 is only a placeholder, and taking it for a
// constant would fold x + y to y.
bool arExpressionParser::IsConstant(int index, float value) const {
    return !temporary[index] && registers[index] == value;
}

int arExpressionParser::FoldAdd(int a, int b) {
    if (IsConstant(a, 0.0f)) return b;
    if (IsConstant(b, 0.0f)) return a;
    if (!temporary[a] && !temporary[b]) return GetExpressionConstant(registers[a] + registers[b]);
    return EmitOp(OP_ADD, a, b);
}

// A constant 0 wins even over a temporary whose value is unknown until run time; the operations
// computing that temporary stay in the list and still run.
int arExpressionParser::FoldMultiply(int a, int b) {
    if (IsConstant(a, 1.0f)) return b;
    if (IsConstant(a, 0.0f)) return a;
    if (IsConstant(b, 1.0f)) return a;
    if (IsConstant(b, 0.0f)) return b;
    if (!temporary[a] && !temporary[b]) return GetExpressionConstant(registers[a] * registers[b]);
    return EmitOp(OP_MULTIPLY, a, b);
}

int arExpressionParser::GetExpressionOp(int opcode, int a, int b) {
    if (opcode == OP_ADD) return FoldAdd(a, b);
    if (opcode == OP_MULTIPLY) return FoldMultiply(a, b);
    return EmitOp(opcode, a, b);
}

int arExpressionParser::EmitOp(int opcode, int a, int b) {
    arExpressionOp* op = &ops[0];
    if (numOps < MAX_EXPRESSION_OPS)
        op = &ops[numOps++];
    else
        hostConsole->Warning("arExpressionParser::GetExpressionOp : hit MAX_EXPRESSION_OPS");
    op->opcode = opcode;
    op->a = a;
    op->b = b;
    op->c = GetExpressionTemporary();
    return op->c;
}

int arExpressionParser::ParseExpression(veLexer& lexer) {
    depth = 0;
    return ParseLevel(lexer, 4);
}

// Reads the left operand from the next tighter level, then at most one operator. The right operand
// is read at the same level and takes the rest of the chain, so 10 - 4 - 3 gives 10 - (4 - 3) = 9.
// In 2 * 3 + 4, level 1 folds 6 and unreads the +, which level 2 picks up to fold 10. Each
// parenthesis costs five steps of depth, levels 4 to 0.
int arExpressionParser::ParseLevel(veLexer& lexer, int level) {
    if (depth >= maxParseDepth) {
        lexer.Error("arExpressionParser::ParseExpression : expression nested too deeply");
        return 0;
    }
    ++depth;
    int x = level == 0 ? ParseTerm(lexer) : ParseLevel(lexer, level - 1);
    veToken token;
    if (level > 0 && !lexer.HadError() && lexer.ReadToken(token)) {
        const arBinaryOperator* op = FindOperator(token, level);
        if (op)
            x = GetExpressionOp(op->opcode, x, ParseLevel(lexer, level));
        else
            lexer.UnreadToken(token);
    }
    --depth;
    return x;
}

// Variables are tried first, ignoring case, so one hides a table of the same name. A minus is
// accepted only directly before a number; -x is an error. Failures return 0, a valid index, so
// callers must check HadError.
int arExpressionParser::ParseTerm(veLexer& lexer) {
    veToken token;
    if (!lexer.ExpectAnyToken(token)) return 0;
    if (token == "(") {
        int inner = ParseLevel(lexer, 4);
        lexer.ExpectTokenString(")");
        return inner;
    }
    for (int i = 0; i < variables.Num(); ++i)
        if (token.Icmp(variables[i]) == 0) return EmitOp(OP_VARIABLE, i, 0);
    if (token == "-") {
        veToken number;
        if (lexer.ReadToken(number) && number.type == TT_NUMBER) return GetExpressionConstant(-number.GetFloatValue());
        lexer.Error("Bad negative number '%s'", number.c_str());
        return 0;
    }
    if (token.type != TT_NUMBER) return ParseTableLookup(lexer, token);
    return GetExpressionConstant(token.GetFloatValue());
}

// Receives whatever is neither a variable nor a number. The index is a full expression, so lookups
// can nest, and an operation is emitted even when the index is constant.
int arExpressionParser::ParseTableLookup(veLexer& lexer, const char* tableName) {
    veDecl* table = hostDeclManager->FindDecl(TableType(), tableName, false);
    if (!table) {
        lexer.Error("Bad term '%s'", tableName);
        return 0;
    }
    if (!lexer.ExpectTokenString("[")) return 0;
    int index = ParseLevel(lexer, 4);
    if (!lexer.ExpectTokenString("]")) return 0;
    return EmitOp(OP_TABLE, table->GetIndex(), index);
}

// Counts are copied but the arrays are not, so take the program after parsing and finish with it
// before Clear.
arExpressionProgram arExpressionParser::GetProgram(const float* parameters) const {
    return {numRegisters, registers, numOps, ops, parameters};
}

void arExpressionParser::EvaluateRegisters(float* out, const arExpressionProgram& program) {
    for (int i = 0; i < program.numRegisters; ++i) out[i] = program.registers[i];
    for (int i = 0; i < program.numOps; ++i) {
        const arExpressionOp& op = program.ops[i];
        // Table and variable operations hold a table or parameter number in a, not a register.
        bool aIsRegister = op.opcode != OP_TABLE && op.opcode != OP_VARIABLE;
        // For a table or variable, a may lie beyond the register count, so it must not be used to
        // index out.
        float a = aIsRegister ? out[op.a] : 0.0f, b = op.opcode != OP_VARIABLE ? out[op.b] : 0.0f;
        float& c = out[op.c];
        switch (op.opcode) {
        case OP_ADD: c = a + b; break;
        case OP_SUBTRACT: c = a - b; break;
        case OP_MULTIPLY: c = a * b; break;
        case OP_DIVIDE: c = a / b; break;
        case OP_MOD: c = Modulo(a, b); break;
        case OP_TABLE: c = TableLookup(op.a, b); break;
        case OP_GT: c = a > b ? 1.0f : 0.0f; break;
        // GE and LE test the opposite relation, so a NaN operand gives 1 here but 0 for GT and LT.
        case OP_GE: c = a < b ? 0.0f : 1.0f; break;
        case OP_LT: c = b > a ? 1.0f : 0.0f; break;
        case OP_LE: c = b < a ? 0.0f : 1.0f; break;
        case OP_EQ: c = a == b ? 1.0f : 0.0f; break;
        case OP_NE: c = a == b ? 0.0f : 1.0f; break;
        // Both operands are already computed, so nothing is short-circuited; any nonzero value
        // counts as true, negatives included.
        case OP_AND: c = (a == 0.0f || b == 0.0f) ? 0.0f : 1.0f; break;
        case OP_OR: c = (a == 0.0f && b == 0.0f) ? 0.0f : 1.0f; break;
        case OP_VARIABLE: c = program.parameters[op.a]; break;
        default: hostConsole->FatalError("arExpressionParser::EvaluateRegisters : bad opcode");
        }
    }
}

}  // namespace arSurfaceTree
