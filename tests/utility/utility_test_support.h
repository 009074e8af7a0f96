/*
 * Lets a test read back, as finished text, what the code under test prints or writes. The
 * console's recording methods and the memory file's VPrintf all go through twFormat, so one length
 * limit applies to both. Constructing a console replaces the shared veLib::console and destroying
 * it puts the earlier one back, so nested consoles must be destroyed in reverse order of
 * construction.
 */
#pragma once
// Small fakes for the object-model tests: a console that records what it is
// given, bound as the library's console while it lives, and a veFile that
// writes to memory.
#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/host_console.h"
#include "api/ve_file.h"
#include "lib/ve_lib.h"

inline std::string twFormat(const char* fmt, va_list args) {
    // vsnprintf cuts longer text to 4095 characters and a terminator, so a test cannot see the
    // rest of a longer message.
    char text[4096];
    vsnprintf(text, sizeof(text), fmt, args);
    return text;
}

// The enclosing method must be variadic and call its last named parameter fmt; the macro declares
// args, so it fits once in a scope.
#define TW_RECORD(into)                \
    va_list args;                      \
    va_start(args, fmt);               \
    into.push_back(twFormat(fmt, args)); \
    va_end(args)

class twRecordingConsole : public HostConsole {
public:
    std::vector<std::string> prints, developerPrints, warnings, developerWarnings;

    twRecordingConsole() : previous(veLib::console) { veLib::console = this; }
    ~twRecordingConsole() override { veLib::console = previous; }

    void SetRefreshOnPrint(bool) override {}
    void Printf(const char* fmt, ...) override { TW_RECORD(prints); }
    void DPrintf(const char* fmt, ...) override { TW_RECORD(developerPrints); }
    void Warning(const char* fmt, ...) override { TW_RECORD(warnings); }
    void DWarning(const char* fmt, ...) override { TW_RECORD(developerWarnings); }
    void BeginWarningSummary(const char*) override {}
    void PrintWarningSummary() override {}
    // Throwing keeps the [[noreturn]] promise and lets a test catch the failure; the message is
    // the bare format string, without its arguments filled in.
    [[noreturn]] void Error(const char* fmt, ...) override { throw std::runtime_error(fmt); }
    [[noreturn]] void FatalError(const char* fmt, ...) override { throw std::runtime_error(fmt); }

    std::string AllPrints() const {
        std::string all;
        for (const std::string& text : prints) all += text;
        return all;
    }

private:
    HostConsole* previous;
};

#undef TW_RECORD

// A write-only file in memory.
class twMemoryFile : public veFile {
public:
    std::string text;

    const char* GetName() const override { return "memory"; }
    const char* GetFullPath() const override { return "memory"; }
    int Read(void*, int) override { return 0; }
    int Write(const void* buffer, int length) override {
        text.append(static_cast<const char*>(buffer), size_t(length));
        return length;
    }
    int Length() const override { return int(text.size()); }
    int64_t Tell() const override { return int64_t(text.size()); }
    // Writes only append, so the position is the end of the text, as Tell reports it, and moving
    // it is refused.
    int Seek(int64_t, veFileSeek) override { return -1; }
    int64_t Timestamp() const override { return 0; }
    int VPrintf(const char* fmt, va_list args) override {
        std::string formatted = twFormat(fmt, args);
        return Write(formatted.data(), int(formatted.size()));
    }
    bool Good() const override { return true; }
};
