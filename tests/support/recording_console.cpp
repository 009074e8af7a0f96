/*
 * Puts itself in place of the host console and sorts each formatted message into prints, warnings
 * or errors, which a test then searches by substring. Errors are recorded before they are thrown,
 * so a test can catch the exception or look at the list afterwards.
 */
#include "support/recording_console.h"

#include <cstdarg>

#include "lib/ve_str.h"
#include "services/host_services.h"

namespace {

// The match is case-sensitive and may fall anywhere in a message; an empty text matches as soon as
// the list holds one message.
bool AnyHolds(const std::vector<std::string>& messages, const std::string& text) {
    for (const std::string& message : messages)
        if (message.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

// Appends the formatted message of a variadic member to a list.
#define TW_RECORD(list)                                     \
    va_list args;                                           \
    va_start(args, fmt);                                    \
    veStr text;                                             \
    text.VFormat(fmt, args);                                \
    list.emplace_back(text.c_str(), size_t(text.Length())); \
    va_end(args)

twRecordingConsole::twRecordingConsole() : previousConsole(hostConsole) { Bind(); }

// Restores the console found at construction, whatever Bind did since, so consoles that overlap
// must be destroyed in reverse order.
twRecordingConsole::~twRecordingConsole() { hostConsole = previousConsole; }

void twRecordingConsole::Bind() { hostConsole = this; }

void twRecordingConsole::Printf(const char* fmt, ...) { TW_RECORD(prints); }
void twRecordingConsole::DPrintf(const char* fmt, ...) { TW_RECORD(prints); }
void twRecordingConsole::Warning(const char* fmt, ...) { TW_RECORD(warnings); }
void twRecordingConsole::DWarning(const char* fmt, ...) { TW_RECORD(warnings); }

void twRecordingConsole::Error(const char* fmt, ...) {
    TW_RECORD(errors);
    // The exception carries its own copy of the message, which a later Clear does not touch.
    throw twRecordedError{errors.back()};
}

void twRecordingConsole::FatalError(const char* fmt, ...) {
    TW_RECORD(errors);
    throw twRecordedError{errors.back()};
}

#undef TW_RECORD

void twRecordingConsole::Clear() {
    prints.clear();
    warnings.clear();
    errors.clear();
}

bool twRecordingConsole::Warned(const std::string& text) const { return AnyHolds(warnings, text); }

bool twRecordingConsole::Printed(const std::string& text) const { return AnyHolds(prints, text); }

std::string twRecordingConsole::All() const {
    std::string all;
    for (const auto* list : {&prints, &warnings, &errors})
        for (const std::string& message : *list) all += message + "\n";
    return all;
}
