// Fuzzes the host's declaration-file reader: the split into declarations, then
// each declaration's text tokenized again as the host's own types read it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/decls/decl_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<twDeclReadError> errors;
    for (const twDeclEntry& entry : ReadDeclFile(text, size, errors)) {
        // A declaration runs from its name to its closing brace.
        if (entry.text.empty() || entry.text.back() != '}' || entry.line < 1) abort();
        twDeclTokenizer tokens(entry.text.data(), entry.text.size(), entry.line);
        size_t count = 0;
        for (twDeclToken token = tokens.Next(); token.kind != twDeclTokenKind::End; token = tokens.Next())
            if (++count > entry.text.size() || token.end <= token.begin) abort();
    }
    for (const twDeclReadError& error : errors)
        if (error.line < 1 || error.message.empty()) abort();
    return 0;
}
