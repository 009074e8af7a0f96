#include "support/recording_console.h"

#include <cstdarg>
#include <cstdio>

#include "lib/ve_lib.h"

namespace {

std::string Formatted(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    vsnprintf(text.data(), text.size() + 1, fmt, args);
    return text;
}

}  // namespace

// Appends the formatted message of a variadic member to a list.
#define TW_RECORD(list)                   \
    va_list args;                         \
    va_start(args, fmt);                  \
    list.push_back(Formatted(fmt, args)); \
    va_end(args)

twRecordingConsole::twRecordingConsole() : previous(veLib::console) {
    veLib::Init(veLib::sys, this, veLib::cvarSystem, veLib::fileSystem);
}

twRecordingConsole::~twRecordingConsole() {
    veLib::Init(veLib::sys, previous, veLib::cvarSystem, veLib::fileSystem);
}

void twRecordingConsole::Printf(const char* fmt, ...) { TW_RECORD(prints); }
void twRecordingConsole::DPrintf(const char* fmt, ...) { TW_RECORD(prints); }
void twRecordingConsole::Warning(const char* fmt, ...) { TW_RECORD(warnings); }
void twRecordingConsole::DWarning(const char* fmt, ...) { TW_RECORD(warnings); }

void twRecordingConsole::Error(const char* fmt, ...) {
    TW_RECORD(errors);
    throw twRecordedError{errors.back()};
}

void twRecordingConsole::FatalError(const char* fmt, ...) {
    TW_RECORD(errors);
    throw twRecordedError{errors.back()};
}

void twRecordingConsole::Clear() {
    prints.clear();
    warnings.clear();
    errors.clear();
}

#undef TW_RECORD
