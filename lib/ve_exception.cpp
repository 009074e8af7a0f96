/*
 * Fills a fixed message buffer, from plain or printf-style text, cutting it to 1023 characters and
 * a terminator.
 */
#include "ve_exception.h"

#include <cstdarg>
#include <cstdio>

veException::veException(const char* text) { snprintf(error, sizeof(error), "%s", text ? text : ""); }

veException veException::Formatted(const char* fmt, ...) {
    veException result;
    va_list args;
    va_start(args, fmt);
    vsnprintf(result.error, sizeof(result.error), fmt, args);
    va_end(args);
    return result;
}
