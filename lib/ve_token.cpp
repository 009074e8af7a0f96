/*
 * Turns the text of a number token into an integer and a floating value, both computed together
 * when either is first asked for. The getters check the type, then ComputeNumberValue picks a
 * reader by the subtype bits and sets TT_VALUESVALID, so later calls return the stored pair. Type,
 * subtype and text must therefore be in place before the first getter call.
 */
#include "ve_token.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads digits of base at text and advances past them. Overflow wraps, as in C.
uint64_t ReadDigits(const char*& text, int base) {
    uint64_t value = 0;
    for (int digit = DigitValue(*text); digit >= 0 && digit < base; digit = DigitValue(*++text))
        value = value * uint64_t(base) + uint64_t(digit);
    return value;
}

uint64_t PackedIpAddress(const char* text) {
    uint64_t address = 0;
    for (int part = 0; part < 4; ++part) {
        address = (address << 8) | (ReadDigits(text, 10) & 0xff);
        if (*text == '.') ++text;
    }
    return address;
}

// For a decimal text that does not fit a double: infinity when its magnitude is
// above one, zero when below.
double OutOfRangeValue(const char* text) {
    // Estimates the power of ten: 123 gives 3 and 0.001 gives -2. The exponent is then added, so
    // 1e400 ends at 401 and 1e-400 at -399.
    long magnitude = 0;
    bool seenDot = false, seenSignificant = false;
    for (; (*text >= '0' && *text <= '9') || *text == '.'; ++text) {
        if (*text == '.') {
            seenDot = true;
        } else if (!seenSignificant && *text == '0') {
            if (seenDot) --magnitude;
        } else {
            seenSignificant = true;
            if (!seenDot) ++magnitude;
        }
    }
    if (*text == 'e' || *text == 'E') {
        magnitude += std::clamp(strtol(text + 1, nullptr, 10), -100000L, 100000L);
    }
    return magnitude > 0 ? HUGE_VAL : 0.0;
}

double DecimalFloatValue(const char* text, int length) {
    double value = 0.0;
    std::from_chars_result result = std::from_chars(text, text + length, value);
    // from_chars leaves value untouched here and reports overflow and underflow alike, so the text
    // itself must decide.
    if (result.ec == std::errc::result_out_of_range) return OutOfRangeValue(text);
    return value;
}

uint64_t TruncatedFloat(double value) {
    if (!(value >= 1.0)) return 0;  // also NaN
    // The bound is 2^64; casting a double that large to uint64_t is undefined, so it is caught
    // first.
    if (value >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
    return uint64_t(value);
}

}  // namespace

double veToken::GetDoubleValue() {
    if (type != TT_NUMBER) return 0.0;
    if (!(subtype & TT_VALUESVALID)) ComputeNumberValue();
    return floatValue;
}

float veToken::GetFloatValue() {
    double value = GetDoubleValue();
    // Only finite values need this test; infinities and NaN pass through the cast below.
    if (std::fabs(value) > double(std::numeric_limits<float>::max()) && std::isfinite(value))
        return value > 0 ? HUGE_VALF : -HUGE_VALF;
    return float(value);
}

uint64_t veToken::GetUnsignedLongValue() {
    if (type != TT_NUMBER) return 0;
    if (!(subtype & TT_VALUESVALID)) ComputeNumberValue();
    return intValue;
}

void veToken::ComputeNumberValue() {
    const char* text = c_str();
    if (subtype & TT_FLOAT) {
        if (subtype & TT_INFINITE)
            floatValue = HUGE_VAL;
        else if (subtype & (TT_INDEFINITE | TT_NAN))
            floatValue = std::numeric_limits<double>::quiet_NaN();
        else
            floatValue = DecimalFloatValue(text, Length());
        intValue = TruncatedFloat(floatValue);
    } else {
        if (subtype & TT_IPADDRESS) {
            intValue = PackedIpAddress(text);
            floatValue = double(intValue);
        } else {
            int base = (subtype & TT_HEX) ? 16 : (subtype & TT_BINARY) ? 2 : (subtype & TT_OCTAL) ? 8 : 10;
            if (base == 16 || base == 2) text += 2;  // the 0x / 0b prefix
            // ReadDigits moves text past the last digit it accepts, so the start is kept to
            // delimit the digits without any suffix.
            const char* digits = text;
            intValue = ReadDigits(text, base);
            // The integer value wraps; the floating value of a decimal integer
            // is what it says, which is how writers print large floats.
            floatValue = base == 10 ? DecimalFloatValue(digits, int(text - digits)) : double(intValue);
        }
    }
    subtype |= TT_VALUESVALID;
}
