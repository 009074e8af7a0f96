#pragma once
// veLexer: the C-like tokenizer behind every text format. It skips whitespace and
// both comment styles and hands out strings, literals, numbers, names and
// punctuations. Each reader picks its behaviour flags when it loads its text.
// Errors and warnings name the file and line and go to the host console.
#include <cstdint>
#include <vector>

#include "ve_list.h"
#include "ve_str.h"
#include "ve_token.h"

// Behaviour flags.
enum veLexerFlags {
    LexNoErrors = 0x1,                       // errors are not printed (the error flag is still set)
    LexNoWarnings = 0x2,                     // warnings are not printed (the warning flag is still set)
    LexNoFatalErrors = 0x4,                  // errors go to the host's warning output, not its error call
    LexIdeMessages = 0x8,                    // "file(line) : error : text" through the host's plain print
    LexNoStringConcat = 0x10,                // adjacent strings are not joined
    LexNoStringEscapeChars = 0x20,           // a backslash in a string is an ordinary character
    LexAllowPathNames = 0x100,               // names may hold / \ : . and start with / \ .
    LexAllowNumberNames = 0x200,             // a number followed by a letter or _ continues as a name
    LexAllowIpAddresses = 0x400,             // numbers with three dots are IP addresses
    LexAllowFloatExceptions = 0x800,         // 1.#INF, 1.#IND, 1.#NAN, 1.#QNAN, 1.#SNAN are accepted
    LexAllowMultiCharLiterals = 0x1000,      // a literal may hold more than one character
    LexAllowBackslashStringConcat = 0x2000,  // with LexNoStringConcat, "a" \ <newline> "b" still joins
    LexOnlyStrings = 0x4000,                 // everything not quoted is a name (names may hold -)
    LexKeepEscapes = 0x8000,                 // escapes are kept as written, backslash included
    LexAllowPercentIdentifiers = 0x10000,    // <% ... %> is one string token
};

// Punctuation ids of the default table.
enum veLexerPunctuationId {
    P_RSHIFT_ASSIGN = 1,
    P_LSHIFT_ASSIGN = 2,
    P_PARMS = 3,
    P_PRECOMPMERGE = 4,
    P_LOGIC_AND = 5,
    P_LOGIC_OR = 6,
    P_LOGIC_GEQ = 7,
    P_LOGIC_LEQ = 8,
    P_LOGIC_EQ = 9,
    P_LOGIC_UNEQ = 10,
    P_MUL_ASSIGN = 11,
    P_DIV_ASSIGN = 12,
    P_MOD_ASSIGN = 13,
    P_ADD_ASSIGN = 14,
    P_SUB_ASSIGN = 15,
    P_INC = 16,
    P_DEC = 17,
    P_BIN_AND_ASSIGN = 18,
    P_BIN_OR_ASSIGN = 19,
    P_BIN_XOR_ASSIGN = 20,
    P_RSHIFT = 21,
    P_LSHIFT = 22,
    P_SCOPE = 23,
    P_DOT = 24,
    P_POINTERREF = 25,
    P_MEMBER_POINTER = 26,
    P_POINTER_MEMBER_POINTER = 27,
    P_MUL = 28,
    P_DIV = 29,
    P_MOD = 30,
    P_ADD = 31,
    P_SUB = 32,
    P_ASSIGN = 33,
    P_BIN_AND = 34,
    P_BIN_OR = 35,
    P_BIN_XOR = 36,
    P_BIN_NOT = 37,
    P_LOGIC_NOT = 38,
    P_LOGIC_GREATER = 39,
    P_LOGIC_LESS = 40,
    P_COMMA = 41,
    P_SEMICOLON = 42,
    P_COLON = 43,
    P_QUESTIONMARK = 44,
    P_PARENTHESESOPEN = 45,
    P_PARENTHESESCLOSE = 46,
    P_BRACEOPEN = 47,
    P_BRACECLOSE = 48,
    P_SQBRACKETOPEN = 49,
    P_SQBRACKETCLOSE = 50,
    P_BACKSLASH = 51,
    P_PRECOMP = 52,
    P_DOLLAR = 53,
};

// One entry of a punctuation table; a table ends with an entry whose text is null.
struct veLexerPunctuation {
    const char* text;
    int id;
};

class veLexer {
public:
    explicit veLexer(int flags = 0);
    ~veLexer();
    veLexer(const veLexer&) = delete;
    veLexer& operator=(const veLexer&) = delete;

    // Reads a whole file. A relative name (prefixed with the base folder when one
    // is set) goes through the host file system; an OS path is opened directly.
    // False when the file cannot be opened. Loading over a loaded script is a host error.
    [[nodiscard]] bool LoadFile(const char* fileName, bool osPath = false, int startLine = 1);
    // Tokenizes length bytes at text in place; the caller keeps them alive until
    // FreeSource. name is used in messages. Loading over a loaded script is a host error.
    [[nodiscard]] bool LoadMemory(const char* text, int length, const char* name, int startLine = 1);
    // Drops the text and the unread tokens; the lexer can then load again.
    void FreeSource();
    bool IsLoaded() const { return loaded; }

    // The next token: the most recently unread one if any, else the next in the
    // text. False at the end of input or after an error.
    bool ReadToken(veToken& token);
    // Puts a token back; several can be put back and return in reverse order.
    void UnreadToken(const veToken& token);
    // Like ReadToken, but a token on a later line than the previous token is put
    // back and false returned.
    bool ReadTokenOnLine(veToken& token);
    // Reads a token that must equal text; an error otherwise.
    bool ExpectTokenString(const char* text);
    // Reads a token of the given type. For numbers every bit of subtype must be
    // set in the token's subtype; for punctuations the id must equal subtype.
    bool ExpectTokenType(int type, int subtype, veToken& token);
    bool ExpectAnyToken(veToken& token);
    // Reads tokens until one equals text; false when the input ends first.
    bool SkipUntilString(const char* text);

    // Numbers with an optional leading "-". Failures are errors and give 0 / false.
    // ParseInt wraps values up to 2^32 - 1 (unsigned numbers read back); an
    // integer beyond that, or below -2^31, is a warning showing it as read, and
    // gives the largest (lowest) int.
    int ParseInt();
    // A number token's value as ParseInt gives it (without a sign), the same
    // warning included.
    int IntegerValue(veToken& token);
    bool ParseBool();
    float ParseFloat();
    // "(" n floats ")", and "(" rows such lists ")". False on any error inside.
    [[nodiscard]] bool Parse1DMatrix(int count, float* values);
    [[nodiscard]] bool Parse2DMatrix(int rows, int columns, float* values);

    // Sets the error (warning) flag and, unless the flags silence it, prints the
    // message with the file name and line (see veLexerFlags for where it goes).
    void Error(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void Warning(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Raised since the last load.
    bool HadError() const { return hadError; }
    bool HadWarning() const { return hadWarning; }

    int GetFlags() const { return flags; }
    void SetFlags(int newFlags) { flags = newFlags; }
    // Uses table (which must outlive the lexer); null restores the default table.
    void SetPunctuations(const veLexerPunctuation* table);
    // The text of a punctuation id, or "unkown punctuation".
    const char* GetPunctuationFromId(int id) const;
    // Folder put before relative names given to LoadFile.
    void SetBaseFolder(const char* folder) { baseFolder = folder; }
    // True when the read position has reached the end of the text.
    bool EndOfFile() const { return position >= end; }
    // Bytes from the start of the text to the read position; tokens put back
    // do not move it.
    int GetFileOffset() const { return int(position - buffer); }

    const char* GetFileName() const { return fileName.c_str(); }
    int GetLineNum() const { return line; }
    // Modification time of the loaded file (seconds since the epoch); 0 for memory.
    int64_t GetFileTime() const { return fileTime; }

private:
    void RefuseSecondLoad(const char* operation) const;
    void Start(const char* name, const char* text, int length, int startLine);
    bool ReadOsFile(const char* path);
    bool ReadHostFile(const char* path);
    bool ReadNextToken(veToken& token);
    bool ReadTokenBody(veToken& token);
    bool ReadWhiteSpace();
    void SkipBlockComment();
    void ReadName(veToken& token);
    void ContinueName(veToken& token);
    bool IsNameCharacter(char c) const;
    bool ReadString(veToken& token, char quote);
    bool ReadEscapeCharacter(veToken& token);
    bool JoinFollowingString(char quote);
    bool ReadPercentIdentifier(veToken& token);
    bool ReadNumber(veToken& token);
    bool OctalNumberAhead() const;
    bool ReadDecimalNumber(veToken& token);
    void ReadIpAddress(veToken& token);
    bool ExponentAhead(int offset = 0) const;
    void ReadExponent(veToken& token);
    bool ReadFloatException(veToken& token);
    void ReadFloatSuffix(veToken& token);
    void ReadIntegerSuffix(veToken& token);
    template <typename Predicate>
    void AppendRun(veToken& token, Predicate inRun);
    bool ReadPunctuation(veToken& token);
    bool ReadFloatValue(float& value);
    bool FitsInt(veToken& token, double largest, const char* sign, int used);
    // The byte offset characters ahead of the read position; 0 past the end.
    char Peek(int offset = 0) const { return offset < end - position ? position[offset] : '\0'; }
    static veStr FormatMessage(const char* fmt, va_list args);
    void Report(bool isError, const veStr& message);

    bool loaded = false;
    veStr fileName;
    veStr baseFolder;
    std::vector<char> fileText;  // the text of a loaded file; memory text is not owned
    const char* buffer = nullptr;
    const char* end = nullptr;
    const char* position = nullptr;
    int line = 1;
    int lastLine = 1;  // the line on which the last token ended
    int flags = 0;
    const veLexerPunctuation* punctuations = nullptr;
    int firstPunctuation[256];    // index of the first punctuation starting with a byte, or -1
    veList<int> nextPunctuation;  // next punctuation with the same first byte, or -1
    veList<veToken> unreadTokens;
    int64_t fileTime = 0;
    bool hadError = false;
    bool hadWarning = false;
};
