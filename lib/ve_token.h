#pragma once
// veToken: one token read by veLexer. The text is the token's characters; type and
// subtype say what kind of token it is; numbers compute their values on demand.
#include <cstdint>

#include "ve_str.h"

// Token types.
enum veTokenType {
    TT_STRING = 1,
    TT_LITERAL = 2,
    TT_NUMBER = 3,
    TT_NAME = 4,
    TT_PUNCTUATION = 5,
};

// Subtype bits of a number token.
enum veNumberFlags {
    TT_INTEGER = 0x1,
    TT_DECIMAL = 0x2,
    TT_HEX = 0x4,
    TT_OCTAL = 0x8,
    TT_BINARY = 0x10,
    TT_LONG = 0x20,
    TT_UNSIGNED = 0x40,
    TT_FLOAT = 0x80,
    TT_SINGLE_PRECISION = 0x100,
    TT_DOUBLE_PRECISION = 0x200,
    TT_EXTENDED_PRECISION = 0x400,
    TT_INFINITE = 0x800,
    TT_INDEFINITE = 0x1000,
    TT_NAN = 0x2000,
    TT_IPADDRESS = 0x4000,
    TT_IPPORT = 0x8000,
    TT_VALUESVALID = 0x10000,
};

class veToken : public veStr {
public:
    veToken() = default;

    veToken& operator=(const char* text) {
        veStr::operator=(text);
        return *this;
    }

    // Values of a number token, computed from its text on first use (sets
    // TT_VALUESVALID). A float's integer value is truncated toward zero and
    // saturated; an IP address's value is its four bytes packed, first byte highest.
    double GetDoubleValue();
    float GetFloatValue();  // beyond the float range: an infinity
    uint64_t GetUnsignedLongValue();
    int GetIntValue() { return int(GetUnsignedLongValue()); }

    // True when whitespace or comments came between the previous token and this one.
    bool WhiteSpaceBeforeToken() const { return whiteSpaceEnd > whiteSpaceStart; }

    int type = 0;          // a veTokenType
    int subtype = 0;       // string/name: length; literal: first character;
                           // punctuation: its id; number: veNumberFlags
    int line = 0;          // line on which the token starts
    int linesCrossed = 0;  // line breaks between the end of the previous token and this one
    int flags = 0;

private:
    friend class veLexer;

    void ComputeNumberValue();

    uint64_t intValue = 0;
    double floatValue = 0.0;
    const char* whiteSpaceStart = nullptr;  // whitespace before the token, in the lexer's buffer
    const char* whiteSpaceEnd = nullptr;
};
