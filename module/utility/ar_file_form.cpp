/*
 * Reads and writes the value that follows a keyword in a text block, as the functions the
 * arFileForm constants point to. A reader that returns false makes the row keep the property's old
 * value; the flag and on-line readers return true even when nothing follows the keyword. Writers
 * return a whole line with its line feed, or an empty string for no line.
 */
#include "utility/ar_file_form.h"

#include "lib/float_string_format.h"
#include "lib/ve_lexer.h"
#include "lib/ve_vector.h"

namespace arProperties {
namespace arFileForms {

namespace {

// The next token on the keyword's line when it is a number; none otherwise.
bool NumberOnLine(veLexer& lexer, veToken& token) { return lexer.ReadTokenOnLine(token) && token.type == TT_NUMBER; }

veStr Compact(float component) { return FloatStringFormat("%f", double(component)); }

// Formats each component through the given function: frequency with (1, 1.6) and Compact gives
// "frequency ( 1 1.6 )".
template <typename V>
veStr Parenthesised(const char* keyword, const V& value, veStr (*component)(float)) {
    veStr line = veStr::Formatted("%s (", keyword);
    for (int i = 0; i < V::Dimension; ++i) {
        line += ' ';
        line += component(value[i]);
    }
    line += " )\n";
    return line;
}

// Hands the components over as an array starting at x, so V must hold them contiguously and in
// order.
template <typename V>
veStr ParenthesisedAt(const char* keyword, const V& value, int decimals) {
    return veStr::Formatted("%s ( %s )\n", keyword, FixedComponentsText(&value.x, V::Dimension, decimals).c_str());
}

}  // namespace

// A failed parse shows in the lexer's error state, so value is already overwritten when this
// returns false and the caller must discard it.
bool ReadNumber(veLexer& lexer, float& value) {
    value = lexer.ParseFloat();
    return !lexer.HadError();
}

veStr WriteNumber(const char* keyword, const float& value) {
    return FloatStringFormat("%s %f\n", keyword, double(value));
}

bool ReadInteger(veLexer& lexer, int& value) {
    value = lexer.ParseInt();
    return !lexer.HadError();
}

veStr WriteInteger(const char* keyword, const int& value) { return veStr::Formatted("%s %d\n", keyword, value); }

// The int only carries the bits: 4000000000 is held as -294967296, and the cast turns it back into
// 4000000000.
veStr WriteUnsigned(const char* keyword, const int& value) {
    return veStr::Formatted("%s %u\n", keyword, unsigned(value));
}

// Consumes no token, since the keyword's presence is the value.
bool ReadFlag(veLexer& lexer, bool& value) {
    value = true;
    return true;
}

veStr WriteFlag(const char* keyword, const bool& value) { return value ? veStr::Formatted("%s\n", keyword) : veStr(); }

bool ReadToken(veLexer& lexer, veStr& value) {
    veToken token;
    if (!lexer.ReadToken(token)) return false;
    value = token;
    return true;
}

// A missing token still succeeds, so the property is set to empty text rather than keeping its old
// value.
bool ReadTokenOnLine(veLexer& lexer, veStr& value) {
    veToken token;
    value = lexer.ReadTokenOnLine(token) ? veStr(token) : veStr();
    return true;
}

veStr WriteQuoted(const char* keyword, const veStr& value) {
    return veStr::Formatted("%s \"%s\"\n", keyword, value.c_str());
}

// A missing or non-numeric token gives 0 and still counts as read.
bool ReadNumberOnLine(veLexer& lexer, float& value) {
    veToken token;
    value = NumberOnLine(lexer, token) ? token.GetFloatValue() : 0.0f;
    return true;
}

bool ReadIntegerOnLine(veLexer& lexer, int& value) {
    veToken token;
    value = NumberOnLine(lexer, token) ? lexer.IntegerValue(token) : 0;
    return true;
}

template <typename V>
bool ReadVector(veLexer& lexer, V& value) {
    // Parsed into a local, so a list that fails partway leaves value untouched.
    V read;
    if (!lexer.Parse1DMatrix(V::Dimension, &read.x)) return false;
    value = read;
    return true;
}

template <typename V>
veStr WriteVector(const char* keyword, const V& value) {
    return ParenthesisedAt(keyword, value, 5);
}

template <typename V>
veStr WriteSixDecimalVector(const char* keyword, const V& value) {
    return ParenthesisedAt(keyword, value, 6);
}

template <typename V>
veStr WriteCompactVector(const char* keyword, const V& value) {
    return Parenthesised(keyword, value, &Compact);
}

// The template bodies are visible only here, so a vector form used elsewhere with another type
// needs its line below to link.
template bool ReadVector(veLexer&, veVec2&);
template bool ReadVector(veLexer&, veVec3&);
template bool ReadVector(veLexer&, veVec4&);
template veStr WriteVector(const char*, const veVec2&);
template veStr WriteVector(const char*, const veVec3&);
template veStr WriteVector(const char*, const veVec4&);
template veStr WriteSixDecimalVector(const char*, const veVec3&);
template veStr WriteCompactVector(const char*, const veVec2&);
template veStr WriteCompactVector(const char*, const veVec3&);
template veStr WriteCompactVector(const char*, const veVec4&);

}  // namespace arFileForms
}  // namespace arProperties
