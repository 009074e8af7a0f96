// Fuzzes the host's console tokenising: text split into command lines of words
// (';' and line feeds end a line, double quotes group words). Every line holds
// a word and no word holds a double quote, so writing each word back in quotes
// must split into the same lines again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/command_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto lines = twCommandSystem::Tokenize(text);
    std::string quoted;
    for (const auto& line : lines) {
        if (line.empty()) abort();
        for (const std::string& word : line) {
            if (word.find('"') != std::string::npos) abort();
            quoted += "\"" + word + "\" ";
        }
        quoted += ";";
    }
    if (twCommandSystem::Tokenize(quoted) != lines) abort();
    return 0;
}
