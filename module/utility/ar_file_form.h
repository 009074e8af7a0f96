#pragma once
// arFileForm<T>: how a property's value stands after its keyword in a text
// block — how it is read back and the line it is written as. The forms our
// files use, with a line of each:
//
//     number            alpha 0.75                 the lexer's ParseFloat; "%f" compact (FloatStringFormat)
//     integer           detailTextureType 2        ParseInt; "%d"
//     unsignedInteger   seed 4000000000            ParseInt; "%u"
//     flag              inverseAlpha               the keyword alone sets it; written only when set
//     quoted            blend "add"                the next token; written in double quotes
//     quotedOnLine      name "textures/rock.tga"   the next token on the keyword's line, else empty
//     numberOnLine      persistence 0.25           the next token on the keyword's line as a number, else 0
//     integerOnLine     octaves 8                  the same for an integer; "%d"
//     vector<V>         texScale ( 8 4 )           a parenthesised list; five decimals, trailing zeros dropped
//     sixDecimalVector<V>  projectionOrigin ( 1 2 256.5 )   the same at six decimals (veVec3)
//     compactVector<V>  frequency ( 1 1.6 )        a parenthesised list; each component "%f" compact
//
// A class with a form of its own (a digit kept as text, say) defines it beside
// its rows; a form may also look at every value read and warn about it.
#include "lib/ve_str.h"

class veLexer;

namespace arProperties {

template <typename T>
struct arFileForm {
    // Reads the value after the keyword; false when there was none to read (a
    // lexer error says why), and the property then keeps its value.
    bool (*read)(veLexer& lexer, T& value);
    // The value's line, keyword first and ending in a line feed; empty when
    // nothing is written for the value.
    veStr (*write)(const char* keyword, const T& value);
    // Optional: looks at a value just read and may warn through the lexer;
    // className names the class reading it.
    void (*check)(veLexer& lexer, const char* className, const char* keyword, const T& value) = nullptr;
    // Optional: how the value stands in a file, for the reference of the file
    // formats, where the value type alone does not say it ("0, 1 or 2").
    const char* name = nullptr;
};

namespace arFileForms {

bool ReadNumber(veLexer& lexer, float& value);
veStr WriteNumber(const char* keyword, const float& value);
bool ReadInteger(veLexer& lexer, int& value);
veStr WriteInteger(const char* keyword, const int& value);
veStr WriteUnsigned(const char* keyword, const int& value);
bool ReadFlag(veLexer& lexer, bool& value);
veStr WriteFlag(const char* keyword, const bool& value);
bool ReadToken(veLexer& lexer, veStr& value);
bool ReadTokenOnLine(veLexer& lexer, veStr& value);
veStr WriteQuoted(const char* keyword, const veStr& value);
bool ReadNumberOnLine(veLexer& lexer, float& value);
bool ReadIntegerOnLine(veLexer& lexer, int& value);
// For veVec2, veVec3 and veVec4.
template <typename V>
bool ReadVector(veLexer& lexer, V& value);
template <typename V>
veStr WriteVector(const char* keyword, const V& value);
template <typename V>
veStr WriteSixDecimalVector(const char* keyword, const V& value);
template <typename V>
veStr WriteCompactVector(const char* keyword, const V& value);

inline constexpr arFileForm<float> number{&ReadNumber, &WriteNumber};
inline constexpr arFileForm<int> integer{&ReadInteger, &WriteInteger};
inline constexpr arFileForm<int> unsignedInteger{&ReadInteger, &WriteUnsigned};
inline constexpr arFileForm<bool> flag{&ReadFlag, &WriteFlag};
inline constexpr arFileForm<veStr> quoted{&ReadToken, &WriteQuoted};
inline constexpr arFileForm<veStr> quotedOnLine{&ReadTokenOnLine, &WriteQuoted};
inline constexpr arFileForm<float> numberOnLine{&ReadNumberOnLine, &WriteNumber};
inline constexpr arFileForm<int> integerOnLine{&ReadIntegerOnLine, &WriteInteger};
template <typename V>
inline constexpr arFileForm<V> vector{&ReadVector<V>, &WriteVector<V>};
template <typename V>
inline constexpr arFileForm<V> sixDecimalVector{&ReadVector<V>, &WriteSixDecimalVector<V>};
template <typename V>
inline constexpr arFileForm<V> compactVector{&ReadVector<V>, &WriteCompactVector<V>};

// A form with a check added, and the name of the values it takes when given.
template <typename T>
constexpr arFileForm<T> Checked(const arFileForm<T>& form, void (*check)(veLexer&, const char*, const char*, const T&),
                                const char* name = nullptr) {
    return {form.read, form.write, check, name != nullptr ? name : form.name};
}

}  // namespace arFileForms

}  // namespace arProperties
