#pragma once
// FloatStringFormat: the printf-like formatting of every text writer. It differs
// from printf only for a bare %f, %e, %g (no width or precision): the value is
// written at ten decimals without trailing zeros or a trailing point, so 2.0 gives
// "2", 0.25 gives "0.25" and 0.0 gives "0". With a width or precision it is printed
// as printf does. Conversions: %% d i u o x X c s e E f g G, with flags, width and
// precision made of digits . - + #; anything else is a host error. In the format,
// a backslash followed by \ n t v stands for a backslash, line feed, tab or
// vertical tab; any other escape is a host error.
//
// The result lives in one of four rotating buffers of bufferSize bytes: it stays
// valid until four more calls have been made, so copy it at once. A longer result
// is cut to fit its buffer, with a host warning.
#include "ve_str.h"

namespace floatStringFormat {
constexpr int bufferSize = 16384;
}

const char* FloatStringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Vector components at `decimals` decimals, each without trailing zeros or a
// trailing point, separated by single blanks: (0.5, 1, -2.25) at 6 gives
// "0.5 1 -2.25".
veStr FixedComponentsText(const float* components, int count, int decimals);
