/*
 * Converts property values to and from text by turning a handle's runtime type code into a typed
 * value. VisitValue makes that choice for both directions, then overloads of ToText or FromText do
 * the conversion. Vector input is first normalised by arEnforceNumericFormat, and parsed values
 * are stored through Set, so its checks and notifications apply.
 */
#include "utility/ar_property_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "lib/ve_lexer.h"

namespace arProperties {

namespace {

// Calls visit with the handle's value as the arPropertyValue of its type.
template <typename Visitor>
void VisitValue(const arPropertyHandle& handle, Visitor&& visit) {
    if (handle.value == nullptr) return;
    // The casts are unchecked: the type code must match the object the handle points to. Colors
    // and angles share the vector classes, so several codes lead to one cast.
    switch (handle.type) {
    case PT_INT: visit(static_cast<arPropertyValue<int>&>(*handle.value)); break;
    case PT_FLOAT: visit(static_cast<arPropertyValue<float>&>(*handle.value)); break;
    case PT_BOOL: visit(static_cast<arPropertyValue<bool>&>(*handle.value)); break;
    case PT_STRING: visit(static_cast<arPropertyValue<veStr>&>(*handle.value)); break;
    case PT_VEC2: visit(static_cast<arPropertyValue<veVec2>&>(*handle.value)); break;
    case PT_VEC3:
    case PT_COLOR3:
    case PT_ANGLES: visit(static_cast<arPropertyValue<veVec3>&>(*handle.value)); break;
    case PT_VEC4:
    case PT_COLOR4: visit(static_cast<arPropertyValue<veVec4>&>(*handle.value)); break;
    default: break;  // wide strings have no value type; other codes are invalid
    }
}

veStr ToText(int value) { return veStr::Formatted("%i", value); }
veStr ToText(float value) { return veStr::Formatted("%g", double(value)); }
veStr ToText(bool value) { return veStr::Formatted("%i", value ? 1 : 0); }
veStr ToText(const veStr& value) { return value; }

// Two decimals, then no trailing zeros and no trailing point.
veStr ComponentText(float component) {
    // 0.5 becomes "0.50" and then "0.5"; 2 becomes "2.00", "2." and then "2". The point must go
    // last, because it stops the zero stripping from reaching the zeros of 100.
    veStr text = veStr::Formatted("%.2f", double(component));
    if (text.Find('.') >= 0) {
        text.StripTrailing('0');
        text.StripTrailing('.');
    }
    return text;
}

template <typename Vector>
veStr VectorToText(const Vector& value) {
    veStr text;
    for (int i = 0; i < Vector::Dimension; ++i) {
        if (i > 0) text += ' ';
        text += ComponentText(value[i]);
    }
    return text;
}

veStr ToText(const veVec2& value) { return VectorToText(value); }
veStr ToText(const veVec3& value) { return VectorToText(value); }
veStr ToText(const veVec4& value) { return VectorToText(value); }

void FromText(const char* text, int& value) {
    // sscanf leaves value untouched when nothing matches, hence the zero first. %i also takes
    // prefixes: "0x10" reads as 16 and "010" as 8.
    value = 0;
    sscanf(text, "%i", &value);
}

void FromText(const char* text, float& value) {
    value = 0;
    sscanf(text, "%g", &value);
}

void FromText(const char* text, bool& value) {
    int number = 0;
    sscanf(text, "%i", &number);
    // "2" gives true; "true" has no leading integer, so number stays 0 and the result is false.
    value = number != 0;
}

void FromText(const char* text, veStr& value) { value = text; }

template <typename Vector>
void VectorFromText(const char* text, Vector& value) {
    veStr numbers = arEnforceNumericFormat(Vector::Dimension, text);
    const char* cursor = numbers.c_str();
    for (int i = 0; i < Vector::Dimension; ++i) {
        char* next = nullptr;
        // strtof skips leading space, so each pass resumes where the last number ended.
        value[i] = strtof(cursor, &next);
        cursor = next;
    }
}

void FromText(const char* text, veVec2& value) { VectorFromText(text, value); }
void FromText(const char* text, veVec3& value) { VectorFromText(text, value); }
void FromText(const char* text, veVec4& value) { VectorFromText(text, value); }

}  // namespace

veStr PropertyToText(const arPropertyHandle& handle) {
    veStr text;
    VisitValue(handle, [&text](const auto& value) { text = ToText(value.Get()); });
    return text;
}

void PropertyFromText(const arPropertyHandle& handle, const char* text) {
    VisitValue(handle, [text](auto& value) {
        // For int, float and bool this starts uninitialised, so FromText must assign it even when
        // the text does not parse.
        typename std::decay_t<decltype(value)>::ValueType parsed;
        FromText(text, parsed);
        value.Set(parsed);
    });
}

veStr arEnforceNumericFormat(int count, const char* text) {
    veLexer lexer(LexNoErrors | LexNoWarnings | LexNoFatalErrors);
    bool loaded = lexer.LoadMemory(text, int(strlen(text)), "arEnforceNumericFormat");
    veStr result;
    int components = 0;
    veToken token;
    while (loaded && lexer.ReadToken(token)) {
        // A minus arrives as its own token and is not counted. Adding no space after it lets "-2
        // 5" come out unchanged with two components.
        if (token.type == TT_PUNCTUATION && token == "-") {
            result += "-";
            continue;
        }
        result += token.type == TT_NUMBER ? token.c_str() : "0";
        result += ' ';
        ++components;
    }
    // With count 3, "1 2" yields two components and is replaced by "0 0 0", not padded to "1 2 0".
    if (!loaded || components != count || lexer.HadError() || !lexer.EndOfFile()) {
        result.Clear();
        for (int i = 0; i < count; ++i) result += "0 ";
    }
    result.StripTrailing(' ');
    return result;
}

}  // namespace arProperties
