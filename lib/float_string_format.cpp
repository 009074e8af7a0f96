/*
 * Formats text by walking a printf-like format piece by piece into one of four fixed buffers.
 * FloatStringFormat collects a directive, Convert fetches the argument for it and has Printed
 * format it, and ResultText appends the outcome and cuts it at the buffer's end.
 * FixedComponentsText stands apart: it returns a string of its own and uses none of the buffers.
 */
#include "float_string_format.h"

#include <cstdarg>
#include <cstring>

#include "ve_lib.h"
#include "ve_str.h"

namespace {

using floatStringFormat::bufferSize;

// Used in rotation; only the command thread formats.
char resultBuffers[4][bufferSize];
int nextBuffer = 0;

// Appends to a result buffer, never past its end.
class ResultText {
public:
    explicit ResultText(char* buffer) : buffer(buffer) { buffer[0] = '\0'; }

    void Append(const char* text, int count) {
        // One byte is kept for the closing zero, so 16384 bytes hold at most 16383 of text. Once
        // the room is 0, further text is dropped and only sets cut.
        int room = bufferSize - 1 - length;
        if (count > room) {
            count = room;
            cut = true;
        }
        memcpy(buffer + length, text, size_t(count));
        length += count;
        buffer[length] = '\0';
    }
    void Append(const veStr& text) { Append(text.c_str(), text.Length()); }
    void Append(char c) { Append(&c, 1); }
    bool WasCut() const { return cut; }

private:
    char* buffer;
    int length = 0;
    bool cut = false;
};

// printf with a directive collected at run time.
veStr Printed(const char* directive, ...) {
    veStr text;
    va_list args;
    va_start(args, directive);
    text.VFormat(directive, args);
    va_end(args);
    return text;
}

// The star is not among them, so a format cannot take its width or precision from an argument.
bool IsDirectiveCharacter(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == '#'; }

// A bare %f: ten decimals, then trailing zeros and points removed.
veStr CompactFloat(double value) {
    // The zeros must go before the point: 2.0 prints as "2.0000000000", becomes "2." and then "2".
    // The point also shields the zeros in front of it, so 100.0 gives "100".
    veStr text = Printed("%1.10f", value);
    text.StripTrailing('0');
    text.StripTrailing('.');
    return text;
}

// Formats the next argument by the directive, which ends with its conversion
// character (none when the format ended early).
veStr Convert(const veStr& directive, char conversion, va_list* args) {
    // args comes by pointer so that each va_arg moves the caller's own list on to the next
    // argument; "%%" takes none.
    switch (conversion) {
    case '%': return Printed(directive);
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
    // A char argument arrives as an int through promotion, so one va_arg type serves all of these.
    case 'c': return Printed(directive, va_arg(*args, int));
    case 's': {
        const char* text = va_arg(*args, const char*);
        return Printed(directive, text ? text : "(null)");
    }
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': {
        double value = va_arg(*args, double);
        // A bare "%f" has length 2 and goes to CompactFloat; "%.3f" has length 4 and is printed as
        // it stands.
        return directive.Length() > 2 ? Printed(directive, value) : CompactFloat(value);
    }
    default: veLib::console->Error("FS_WriteFloatString: invalid format %s", directive.c_str()); return veStr();
    }
}

char EscapedCharacter(char c) {
    switch (c) {
    case '\\': return '\\';
    case 'n': return '\n';
    case 't': return '\t';
    case 'v': return '\v';
    default: veLib::console->Error("FS_WriteFloatString: unknown escape character '%c'", c); return c;
    }
}

}  // namespace

const char* FloatStringFormat(const char* format, ...) {
    ResultText result(resultBuffers[nextBuffer]);
    const char* resultText = resultBuffers[nextBuffer];
    // Moves on at every call, 0, 1, 2, 3 and back to 0, which keeps the last four results apart.
    nextBuffer = (nextBuffer + 1) % 4;

    va_list args;
    va_start(args, format);
    veStr directive;
    for (const char* c = format; *c; ++c) {
        if (*c == '%') {
            directive = "%";
            while (IsDirectiveCharacter(c[1])) directive += *++c;
            char conversion = c[1];
            // When the format ends inside a directive, c stays on its last character, so that the
            // loop's own step lands on the closing zero and not past it.
            if (conversion) directive += *++c;
            result.Append(Convert(directive, conversion, &args));
        } else if (*c == '\\') {
            result.Append(EscapedCharacter(c[1]));
            // Skips the escaped character, but not the closing zero after a backslash at the very
            // end.
            if (c[1]) ++c;
        } else {
            result.Append(*c);
        }
    }
    va_end(args);
    if (result.WasCut()) veLib::console->Warning("FloatStringFormat: text cut to %d bytes", bufferSize - 1);
    return resultText;
}

veStr FixedComponentsText(const float* components, int count, int decimals) {
    veStr text;
    for (int i = 0; i < count; ++i) {
        // The star takes decimals from the arguments, ahead of the value; Printed hands the
        // directive on whole, so it is allowed here.
        veStr component = Printed("%.*f", decimals, double(components[i]));
        component.StripTrailing('0');
        component.StripTrailing('.');
        // The blank goes before every component but the first, so none trails; a count of 0 gives
        // an empty text.
        if (i > 0) text += ' ';
        text += component;
    }
    return text;
}
