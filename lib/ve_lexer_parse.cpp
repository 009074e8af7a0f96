// The reading helpers of veLexer: expected tokens, numbers and matrices.
#include "ve_lexer.h"

#include <climits>

namespace {

// Gives the word that ExpectTokenType puts after "expected a" when the type read is not the one
// asked for.
const char* TokenTypeName(int type) {
    switch (type) {
    case TT_STRING: return "string";
    case TT_LITERAL: return "literal";
    case TT_NUMBER: return "number";
    case TT_NAME: return "name";
    case TT_PUNCTUATION: return "punctuation";
    default: return "unknown type";
    }
}

// "decimal integer", "hex long unsigned integer" ...
veStr NumberDescription(int subtype) {
    // The table's order is the word order, so the base comes first and "float" or "integer" ends
    // the phrase. A subtype of 0 gives an empty text, but ExpectTokenType doesn't ask for that,
    // since no number can fail a test for 0.
    static const struct {
        int flag;
        const char* word;
    } words[] = {{TT_DECIMAL, "decimal"}, {TT_HEX, "hex"},           {TT_OCTAL, "octal"}, {TT_BINARY, "binary"},
                 {TT_LONG, "long"},       {TT_UNSIGNED, "unsigned"}, {TT_FLOAT, "float"}, {TT_INTEGER, "integer"}};
    veStr description;
    for (const auto& entry : words) {
        if (!(subtype & entry.flag)) continue;
        if (!description.IsEmpty()) description += ' ';
        description += entry.word;
    }
    return description;
}

// The type is checked as well as the text, so a quoted "-" does not count as a sign.
bool IsMinus(const veToken& token) { return token.type == TT_PUNCTUATION && token == "-"; }

}  // namespace

// Reads into a local first, so the caller's token keeps its old value when false is returned. A
// false result doesn't tell the end of the line from the end of the input.
bool veLexer::ReadTokenOnLine(veToken& token) {
    veToken next;
    if (!ReadToken(next)) return false;
    if (next.linesCrossed > 0) {
        UnreadToken(next);
        return false;
    }
    token = next;
    return true;
}

// A token that doesn't match is consumed, not put back, so a caller that wants to try something
// else must unread it or read it another way.
bool veLexer::ExpectTokenString(const char* text) {
    veToken token;
    if (!ReadToken(token)) {
        Error("couldn't find expected '%s'", text);
        return false;
    }
    if (token != text) {
        Error("expected '%s' but found '%s'", text, token.c_str());
        return false;
    }
    return true;
}

bool veLexer::ExpectTokenType(int type, int subtype, veToken& token) {
    if (!ReadToken(token)) {
        Error("couldn't read expected token");
        return false;
    }
    if (token.type != type) {
        Error("expected a %s but found '%s'", TokenTypeName(type), token.c_str());
        return false;
    }
    // This is a subset test: TT_INTEGER accepts an integer in whatever base it was written, and a
    // subtype of 0 accepts every number. Punctuation ids below are plain values, not bits, and so
    // are compared for equality.
    if (type == TT_NUMBER && (token.subtype & subtype) != subtype) {
        Error("expected %s but found '%s'", NumberDescription(subtype).c_str(), token.c_str());
        return false;
    }
    if (type == TT_PUNCTUATION && token.subtype != subtype) {
        Error("expected '%s' but found '%s'", GetPunctuationFromId(subtype), token.c_str());
        return false;
    }
    return true;
}

bool veLexer::ExpectAnyToken(veToken& token) {
    if (ReadToken(token)) return true;
    Error("couldn't read expected token");
    return false;
}

// The matching token is consumed too, so reading goes on right after it. Reaching the end of the
// input raises no error here.
bool veLexer::SkipUntilString(const char* text) {
    veToken token;
    while (ReadToken(token))
        if (token == text) return true;
    return false;
}

int veLexer::ParseInt() {
    veToken token;
    if (!ReadToken(token)) {
        Error("couldn't read expected integer");
        return 0;
    }
    if (IsMinus(token)) {
        // The lexer delivers the sign as a separate punctuation, so the number is the next token
        // and replaces the "-" in token.
        if (!ExpectTokenType(TT_NUMBER, TT_INTEGER, token)) return 0;
        if (!FitsInt(token, 2147483648.0, "-", INT_MIN)) return INT_MIN;
        // For "-5" this is 0 - 5 = 4294967291 unsigned, which converts to -5. For "-2147483648",
        // the largest magnitude FitsInt lets through above, it gives INT_MIN.
        return int(0u - unsigned(token.GetIntValue()));  // wraps instead of overflowing on the lowest int
    }
    if (token.type != TT_NUMBER || token.subtype == TT_FLOAT) {
        Error("expected integer value, found '%s'", token.c_str());
        return 0;
    }
    return IntegerValue(token);
}

int veLexer::IntegerValue(veToken& token) {
    // Up to 2^32 - 1 the value wraps, so that unsigned numbers written with %u read back.
    if (!FitsInt(token, 4294967295.0, "", INT_MAX)) return INT_MAX;
    // 4294967295 passes the test above and comes back as -1, while 4294967296 gives the warning
    // and INT_MAX.
    return token.GetIntValue();
}

// Whether an integer's magnitude is at most largest; a warning shows it as
// read, with the value used instead, when it is not.
bool veLexer::FitsInt(veToken& token, double largest, const char* sign, int used) {
    // Both the integer and the floating point reading must be within the limit before the value is
    // used.
    if (token.GetUnsignedLongValue() <= uint64_t(largest) && token.GetDoubleValue() <= largest) return true;
    Warning("integer %s%s is out of range; %d is used", sign, token.c_str(), used);
    return false;
}

// Only an unsigned number is accepted: 0 is false and 0.5 is true, while a word such as "true" is
// an error. Failure also returns false, so HadError is what tells it from a real 0.
bool veLexer::ParseBool() {
    veToken token;
    if (!ExpectTokenType(TT_NUMBER, 0, token)) {
        Error("couldn't read expected boolean");
        return false;
    }
    return token.GetDoubleValue() != 0.0;
}

float veLexer::ParseFloat() {
    float value = 0.0f;
    ReadFloatValue(value);
    return value;
}

// ParseFloat that tells whether it succeeded; value is 0 when it did not.
bool veLexer::ReadFloatValue(float& value) {
    // Set before anything can fail, so each error path below leaves 0 behind.
    value = 0.0f;
    veToken token;
    if (!ReadToken(token)) {
        Error("couldn't read expected floating point number");
        return false;
    }
    bool negative = IsMinus(token);
    if (negative && !ExpectTokenType(TT_NUMBER, 0, token)) return false;
    if (token.type != TT_NUMBER) {
        Error("expected float value, found '%s'", token.c_str());
        return false;
    }
    value = negative ? -token.GetFloatValue() : token.GetFloatValue();
    return true;
}

// Numbers read before an error stay in values, so the array may be partly filled when this returns
// false. A count of 0 accepts "( )".
bool veLexer::Parse1DMatrix(int count, float* values) {
    if (!ExpectTokenString("(")) return false;
    for (int i = 0; i < count; ++i)
        if (!ReadFloatValue(values[i])) return false;
    return ExpectTokenString(")");
}

// Rows are stored one after another: with 3 columns, row 1 starts at values + 3. The array must
// hold rows * columns floats.
bool veLexer::Parse2DMatrix(int rows, int columns, float* values) {
    if (!ExpectTokenString("(")) return false;
    for (int row = 0; row < rows; ++row)
        if (!Parse1DMatrix(columns, values + row * columns)) return false;
    return ExpectTokenString(")");
}
