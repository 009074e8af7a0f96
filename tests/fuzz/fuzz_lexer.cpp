// Fuzzes veLexer: the first four bytes choose the behaviour flags and the mix of
// reading operations, the rest is the text. Every token's value is computed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib/ve_lexer.h"
#include "support/recording_console.h"

namespace {

const int allFlags = 0x1f03f;

// One reading operation, chosen by the next value of a small generator.
bool ReadSomething(veLexer& lexer, uint32_t choice) {
    veToken token;
    float values[3];
    switch (choice % 10) {
    case 0: return lexer.ReadTokenOnLine(token);
    case 1:
        if (!lexer.ReadToken(token)) return false;
        lexer.UnreadToken(token);
        lexer.UnreadToken(token);
        return lexer.ReadToken(token) && lexer.ReadToken(token);
    case 2: lexer.ParseInt(); return true;
    case 3: lexer.ParseFloat(); return true;
    case 4: lexer.ParseBool(); return true;
    case 5: return lexer.Parse1DMatrix(3, values);
    case 6: return lexer.ExpectTokenString("{");
    case 7: return lexer.ExpectTokenType(TT_NUMBER, TT_INTEGER, token);
    default:
        if (!lexer.ReadToken(token)) return false;
        token.GetDoubleValue();
        token.GetFloatValue();
        token.GetIntValue();
        return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t header;
    memcpy(&header, data, 4);
    twRecordingConsole console;
    veLexer lexer(int(header) & allFlags);
    const char* text = reinterpret_cast<const char*>(data + 4);
    int length = int(size - 4);
    try {
        if (!lexer.LoadMemory(text, length, "fuzz")) return 0;
        uint32_t choice = header;
        // Every failed read has moved on or reached the end; the bound is a guard.
        for (int step = 0; step < 4 * length + 16 && !(lexer.EndOfFile()); ++step) {
            choice = choice * 1664525u + 1013904223u;
            ReadSomething(lexer, choice >> 16);
        }
    } catch (const twRecordedError&) {
        // the host's error call: the command ends here
    }
    return 0;
}
