#pragma once
// Text forms of property values, as editors and the undo records show them:
//   int "%i", float "%g", bool 1 or 0, string as it is, and vectors as their
//   components joined by one space, each written with two decimals less the
//   trailing zeros and point ("1 0.5").
#include "lib/ve_str.h"
#include "utility/ar_property_table.h"

namespace arProperties {

// The value's text form; empty for a handle without a value or with a type
// code that has no value type.
veStr PropertyToText(const arPropertyHandle& handle);
// Parses text by the handle's type code and stores it through the value's Set.
// Vectors go through arEnforceNumericFormat first; unreadable numbers are 0.
void PropertyFromText(const arPropertyHandle& handle, const char* text);

// Makes text safe to read with count "%g" fields: every token that is not a
// number becomes 0, a "-" stays glued to the number after it, and a text with
// the wrong number of components (or one the lexer cannot read cleanly)
// becomes count zeros. "1 x 3" -> "1 0 3"; "-2 5" -> "-2 5"; "1 2" (3) -> "0 0 0".
veStr arEnforceNumericFormat(int count, const char* text);

}  // namespace arProperties
