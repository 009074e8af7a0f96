/*
 * Reads a table's flags and numbers into a vector and looks values up in it by fractional
 * position. Parse fills the flags and values, Lookup reads them, and FreeData resets them.
 */
#include "host/decls/table_decl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/decls/native_decl_reader.h"

const char* const tableDeclFormat = R"(Files `tables/*.table`, type word `table`: a list of values looked up by a
position counted in entries.

```
table NAME { [snap] [clamp] { v0, v1, ... } }
```

A position between two entries interpolates linearly between them, or takes
the lower one with `snap`; a position past the ends wraps around, or stays at
the end with `clamp`.)";

// Adds to what the object holds, so parsing again counts on FreeData having run first.
bool twTable::Parse(const char* text, int length) {
    twNativeDeclReader reader(console, *this, DECL_TABLE, text, length);
    if (!reader.Open()) return false;
    twDeclToken token = reader.Next();
    for (; token.kind == twDeclTokenKind::Word; token = reader.Next()) {
        if (IsKeyword(token, "snap"))
            snap = true;
        else if (IsKeyword(token, "clamp"))
            clamp = true;
        else
            return reader.Fail(token, "'" + token.text + "' is not 'snap' or 'clamp'");
    }
    if (token.kind != twDeclTokenKind::OpenBrace) return reader.Fail(token, "'{' expected before the values");
    for (token = reader.Next(); token.kind != twDeclTokenKind::CloseBrace; token = reader.Next()) {
        // Commas are optional: "1, 2", "1 2" and "1,,2" all give two values.
        if (token.kind == twDeclTokenKind::Comma) continue;
        char* end = nullptr;
        float value = token.kind == twDeclTokenKind::Word ? strtof(token.text.c_str(), &end) : 0.0f;
        // end stays null for a token that is not a word; "inf" and "nan" are whole numbers to
        // strtof but not finite.
        if (!end || *end || !std::isfinite(value))
            return reader.Fail(token, token.kind == twDeclTokenKind::End ? "'}' missing after the values"
                                                                         : "'" + token.text + "' is not a number");
        values.push_back(value);
    }
    token = reader.Next();
    if (token.kind != twDeclTokenKind::CloseBrace) return reader.Fail(token, "'}' expected after the values");
    return reader.CheckTokens();
}

void twTable::FreeData() {
    snap = clamp = false;
    values.clear();
}

float twTable::Lookup(float position) const {
    if (values.empty()) return 0.0f;
    int count = int(values.size());
    if (!std::isfinite(position)) position = 0.0f;
    float at;
    if (clamp) {
        at = std::clamp(position, 0.0f, float(count - 1));
    } else {
        // fmod keeps the sign: with 4 entries, 9.25 becomes 1.25, and -0.5 stays -0.5 until the
        // next line makes it 3.5.
        at = std::fmod(position, float(count));
        if (at < 0.0f) at += float(count);
        if (at >= float(count)) at = 0.0f;  // a tiny negative remainder rounds up to count
    }
    int first = std::min(int(at), count - 1);
    if (snap) return values[size_t(first)];
    // For {10, 20, 30, 40} at 3.5, wrapping blends entries 3 and 0 to 25; with clamp the position
    // is already 3, giving 40.
    int second = clamp ? std::min(first + 1, count - 1) : (first + 1) % count;
    float fraction = at - float(first);
    return values[size_t(first)] + (values[size_t(second)] - values[size_t(first)]) * fraction;
}
