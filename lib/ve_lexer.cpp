/*
 * Splits a text into tokens. A load hands the text to Start, which sets the shared read position,
 * its end and the line count; ReadToken then serves tokens that were put back, or skips white
 * space and comments and lets ReadTokenBody choose a reader by the next characters. Each reader
 * appends to the token, moves the position on and sets type and subtype. Faults go through Error,
 * which records them before deciding how to report them. FreeSource must come before another load.
 */
#include "ve_lexer.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "api/ve_file.h"
#include "ve_lib.h"

namespace {

// Among punctuations with the same first character the longest is tried first.
const veLexerPunctuation defaultPunctuations[] = {
    {">>=", P_RSHIFT_ASSIGN},
    {"<<=", P_LSHIFT_ASSIGN},
    {"...", P_PARMS},
    {"->*", P_POINTER_MEMBER_POINTER},
    {"##", P_PRECOMPMERGE},
    {"&&", P_LOGIC_AND},
    {"||", P_LOGIC_OR},
    {">=", P_LOGIC_GEQ},
    {"<=", P_LOGIC_LEQ},
    {"==", P_LOGIC_EQ},
    {"!=", P_LOGIC_UNEQ},
    {"*=", P_MUL_ASSIGN},
    {"/=", P_DIV_ASSIGN},
    {"%=", P_MOD_ASSIGN},
    {"+=", P_ADD_ASSIGN},
    {"-=", P_SUB_ASSIGN},
    {"++", P_INC},
    {"--", P_DEC},
    {"&=", P_BIN_AND_ASSIGN},
    {"|=", P_BIN_OR_ASSIGN},
    {"^=", P_BIN_XOR_ASSIGN},
    {">>", P_RSHIFT},
    {"<<", P_LSHIFT},
    {"->", P_POINTERREF},
    {"::", P_SCOPE},
    {".*", P_MEMBER_POINTER},
    {"*", P_MUL},
    {"/", P_DIV},
    {"%", P_MOD},
    {"+", P_ADD},
    {"-", P_SUB},
    {"=", P_ASSIGN},
    {"&", P_BIN_AND},
    {"|", P_BIN_OR},
    {"^", P_BIN_XOR},
    {"~", P_BIN_NOT},
    {"!", P_LOGIC_NOT},
    {">", P_LOGIC_GREATER},
    {"<", P_LOGIC_LESS},
    {".", P_DOT},
    {",", P_COMMA},
    {";", P_SEMICOLON},
    {":", P_COLON},
    {"?", P_QUESTIONMARK},
    {"(", P_PARENTHESESOPEN},
    {")", P_PARENTHESESCLOSE},
    {"{", P_BRACEOPEN},
    {"}", P_BRACECLOSE},
    {"[", P_SQBRACKETOPEN},
    {"]", P_SQBRACKETCLOSE},
    {"\\", P_BACKSLASH},
    {"#", P_PRECOMP},
    {"$", P_DOLLAR},
    {nullptr, 0},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }
bool IsBinaryDigit(char c) { return c == '0' || c == '1'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Control characters, the zero byte included, count as white space. The cast matters where char is
// signed: without it, bytes from 128 up would be negative and count too.
bool IsWhiteSpace(char c) { return static_cast<unsigned char>(c) < 33; }

}  // namespace

veLexer::veLexer(int flags) : flags(flags) { SetPunctuations(nullptr); }

veLexer::~veLexer() { FreeSource(); }

// ---- loading ----

void veLexer::RefuseSecondLoad(const char* operation) const {
    // The flag stays set until FreeSource, even when the text has been read to its end.
    if (loaded) veLib::console->Error("veLexer::%s: another script already loaded", operation);
}

bool veLexer::LoadFile(const char* name, bool osPath, int startLine) {
    RefuseSecondLoad("LoadFile");
    // The base folder is put only before host paths; an OS path is used as it stands.
    veStr path = (!osPath && !baseFolder.IsEmpty()) ? veStr::Formatted("%s/%s", baseFolder.c_str(), name) : veStr(name);
    if (!(osPath ? ReadOsFile(path) : ReadHostFile(path))) return false;
    // Both file readers leave a zero byte after the text, so the vector is never empty and the
    // length is one less than its size.
    Start(path, fileText.data(), int(fileText.size()) - 1, startLine);
    return true;
}

// The text is not copied: the caller must keep it alive while the lexer reads from it. A null text
// is accepted with length 0 and yields no tokens.
bool veLexer::LoadMemory(const char* text, int length, const char* name, int startLine) {
    RefuseSecondLoad("LoadMemory");
    if (length < 0 || (!text && length > 0)) return false;
    Start(name, text, length, startLine);
    fileTime = 0;
    return true;
}

void veLexer::Start(const char* name, const char* text, int length, int startLine) {
    fileName = name;
    buffer = position = text;
    end = text + length;
    // Both start equal, so the first token's linesCrossed counts just the line breaks in front of
    // it.
    line = lastLine = startLine;
    hadError = hadWarning = false;
    unreadTokens.Clear();
    loaded = true;
}

bool veLexer::ReadOsFile(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    struct stat info;
    // The size must stay below INT_MAX because LoadFile passes the length on as an int.
    bool ok = fstat(fileno(file), &info) == 0 && info.st_size < INT_MAX;
    if (ok) {
        fileText.assign(size_t(info.st_size) + 1, '\0');
        // The read happens before the resize and may come up short. The vector then shrinks to the
        // bytes read plus one, and that last byte is still a zero from the assign.
        fileText.resize(fread(fileText.data(), 1, size_t(info.st_size), file) + 1);
        fileTime = int64_t(info.st_mtime);
    }
    fclose(file);
    return ok;
}

bool veLexer::ReadHostFile(const char* path) {
    veFile* file = veLib::fileSystem->OpenFileRead(path);
    if (!file) return false;
    // A negative length or read count is taken as 0, so the host file then loads as an empty text.
    int length = std::max(file->Length(), 0);
    fileText.assign(size_t(length) + 1, '\0');
    fileText.resize(size_t(std::max(file->Read(fileText.data(), length), 0)) + 1);
    fileTime = file->Timestamp();
    veLib::fileSystem->CloseFile(file);
    return true;
}

void veLexer::FreeSource() {
    // Swapping with an empty vector gives the memory back, which clear() need not do. White space
    // pointers in tokens read from a file dangle from here on.
    std::vector<char>().swap(fileText);
    buffer = position = end = nullptr;
    unreadTokens.Clear();
    loaded = false;
}

// ---- punctuation table ----

void veLexer::SetPunctuations(const veLexerPunctuation* table) {
    // Only the pointer is kept, so a caller's table must outlive its use here, and it must end
    // with an entry whose text is null.
    punctuations = table ? table : defaultPunctuations;
    std::fill(std::begin(firstPunctuation), std::end(firstPunctuation), -1);
    int count = 0;
    while (punctuations[count].text) ++count;
    nextPunctuation.SetNum(count);
    // Each first character's chain is ordered longest first, table order among equals.
    for (int i = 0; i < count; ++i) {
        const char* text = punctuations[i].text;
        size_t length = strlen(text);
        if (length == 0) continue;
        // Here link is the slot to be changed, first the chain's head, then the next-slot of each
        // entry at least as long. A table listing "<", "<<", "<<=" in that order puts each new
        // entry at the head, and the chain runs "<<=", "<<", "<".
        int* link = &firstPunctuation[static_cast<unsigned char>(text[0])];
        while (*link >= 0 && strlen(punctuations[*link].text) >= length) link = &nextPunctuation[*link];
        nextPunctuation[i] = *link;
        *link = i;
    }
}

// Searches in table order, so the first of several entries with one id wins. An id not in the
// table gives a fixed text, never null.
const char* veLexer::GetPunctuationFromId(int id) const {
    for (const veLexerPunctuation* entry = punctuations; entry->text; ++entry)
        if (entry->id == id) return entry->text;
    return "unkown punctuation";
}

// ---- reading tokens ----

bool veLexer::ReadToken(veToken& token) {
    if (!loaded) veLib::console->Error("veLexer::ReadToken: no file loaded");
    // Tokens put back come out last in, first out, and leave the read position and line count
    // alone. To put back A and B, read in that order, unread B first.
    if (!unreadTokens.IsEmpty()) {
        int top = unreadTokens.Num() - 1;
        token = unreadTokens[top];
        unreadTokens.RemoveIndex(top);
        return true;
    }
    return ReadNextToken(token);
}

void veLexer::UnreadToken(const veToken& token) { unreadTokens.Append(token); }

bool veLexer::ReadNextToken(veToken& token) {
    token = veToken();
    // The white space bounds are pointers into the source text, not copies.
    token.whiteSpaceStart = position;
    // The end of the text returns false without an error, so hadError tells it from a fault.
    if (!ReadWhiteSpace()) return false;
    token.whiteSpaceEnd = position;
    token.line = line;
    token.linesCrossed = line - lastLine;
    bool ok = ReadTokenBody(token);
    // Set after the body, so line breaks inside this token are not counted again for the next.
    lastLine = line;
    return ok;
}

bool veLexer::ReadTokenBody(veToken& token) {
    char c = Peek(), next = Peek(1);
    // In this mode whatever is not quoted becomes a name, digits and punctuation included: "=abc"
    // is one name.
    if (flags & LexOnlyStrings) {
        if (c == '"' || c == '\'') return ReadString(token, c);
        ReadName(token);
        return true;
    }
    // Tested before names, so ".5" is a number even when path names may start with a dot.
    if (IsDigit(c) || (c == '.' && IsDigit(next))) {
        if (!ReadNumber(token)) return false;
        // "2x4" is read as the number 2 and then carried on into the name "2x4". In "2level" the l
        // is first taken as a suffix, but it is already in the token, so the name still comes out
        // whole.
        if ((flags & LexAllowNumberNames) && (IsLetter(Peek()) || Peek() == '_')) ContinueName(token);
        return true;
    }
    if (c == '"' || c == '\'') return ReadString(token, c);
    if (IsLetter(c) || c == '_' || ((flags & LexAllowPathNames) && (c == '/' || c == '\\' || c == '.'))) {
        ReadName(token);
        return true;
    }
    // Must come before punctuation, which would take the "<" by itself.
    if ((flags & LexAllowPercentIdentifiers) && c == '<' && next == '%') return ReadPercentIdentifier(token);
    return ReadPunctuation(token);
}

// Skips whitespace and comments; false when the input ends first.
bool veLexer::ReadWhiteSpace() {
    // Goes round again after each comment, since more blanks or comments may follow it. A line
    // comment stops in front of its line feed, which the blank-skipping loop then counts.
    for (;;) {
        for (; position < end && IsWhiteSpace(*position); ++position)
            if (*position == '\n') ++line;
        if (position >= end) return false;
        if (*position != '/') return true;
        if (Peek(1) == '/') {
            while (position < end && *position != '\n') ++position;
        } else if (Peek(1) == '*') {
            SkipBlockComment();
        } else {
            return true;
        }
    }
}

void veLexer::SkipBlockComment() {
    for (position += 2; position < end; ++position) {
        if (*position == '*' && Peek(1) == '/') {
            position += 2;
            return;
        }
        if (*position == '\n')
            ++line;
        else if (*position == '/' && Peek(1) == '*')
            Warning("nested comment");
    }
}

// Takes the longest run of characters the predicate accepts, which may be empty, and stops at the
// end of the text at the latest. It does not count lines, so a predicate must refuse line feeds or
// the line number falls behind.
template <typename Predicate>
void veLexer::AppendRun(veToken& token, Predicate inRun) {
    const char* start = position;
    while (position < end && inRun(*position)) ++position;
    token.Append(start, int(position - start));
}

bool veLexer::IsNameCharacter(char c) const {
    if (IsLetter(c) || IsDigit(c) || c == '_') return true;
    // A dash joins names only in strings-only mode; elsewhere "a-b" is a name, a punctuation and a
    // name.
    if ((flags & LexOnlyStrings) && c == '-') return true;
    return (flags & LexAllowPathNames) && (c == '/' || c == '\\' || c == ':' || c == '.');
}

// The first character is taken whatever it is: the caller has decided that a name starts here.
void veLexer::ReadName(veToken& token) {
    token += *position++;
    ContinueName(token);
}

void veLexer::ContinueName(veToken& token) {
    AppendRun(token, [this](char c) { return IsNameCharacter(c); });
    // Overwrites the type and subtype a number may have left, since this also finishes names that
    // begin with digits. A name's subtype is its length.
    token.type = TT_NAME;
    token.subtype = token.Length();
}

bool veLexer::ReadPunctuation(veToken& token) {
    // The chain runs longest first, so the first match is the longest: ">>=" is found before ">>"
    // can match its start. The cast keeps bytes above 127 from becoming negative indexes.
    for (int i = firstPunctuation[static_cast<unsigned char>(*position)]; i >= 0; i = nextPunctuation[i]) {
        const char* text = punctuations[i].text;
        size_t length = strlen(text);
        // The length test comes first so that the comparison never reads past the end of the text.
        if (size_t(end - position) >= length && memcmp(position, text, length) == 0) {
            token.Append(position, int(length));
            position += length;
            token.type = TT_PUNCTUATION;
            token.subtype = punctuations[i].id;
            return true;
        }
    }
    Error("unknown punctuation %c", *position);
    ++position;  // so that a reader that goes on does not meet the same character again
    return false;
}

// Takes the text between the marks as it stands, without escapes: <%name%> gives the string "name"
// with subtype 4. It may span lines, which are counted on the way.
bool veLexer::ReadPercentIdentifier(veToken& token) {
    position += 2;
    const char* start = position;
    for (; position < end; ++position) {
        if (*position == '%' && Peek(1) == '>') {
            token.Append(start, int(position - start));
            position += 2;
            token.type = TT_STRING;
            token.subtype = token.Length();
            return true;
        }
        if (*position == '\n') ++line;
    }
    Error("missing trailing identifier");
    return false;
}

// ---- strings and literals ----

bool veLexer::ReadString(veToken& token, char quote) {
    token.type = quote == '"' ? TT_STRING : TT_LITERAL;
    bool escapes = !(flags & LexNoStringEscapeChars);
    ++position;
    for (;;) {
        // Stops at the closing quote, a line feed or, with escapes on, a backslash. With escapes
        // off a backslash is ordinary text, so the escape branch below is never reached.
        AppendRun(token, [=](char c) { return c != quote && c != '\n' && !(escapes && c == '\\'); });
        if (position >= end) {
            Error("missing trailing quote");
            return false;
        }
        if (*position == '\n') {
            Error("newline inside string");
            return false;
        }
        if (*position == '\\') {
            if (!ReadEscapeCharacter(token)) return false;
        } else {
            ++position;  // the closing quote
            // A join leaves the position inside the next string and the loop goes on appending, so
            // "ab" "cd" becomes the one token abcd.
            if (!JoinFollowingString(quote)) break;
        }
    }
    if (token.type == TT_STRING) {
        token.subtype = token.Length();
    } else {
        // Only a warning: a longer literal is still returned, with its first character's code as
        // subtype, 65 for 'A'.
        if (!(flags & LexAllowMultiCharLiterals) && token.Length() != 1) Warning("literal is not one character long");
        token.subtype = static_cast<unsigned char>(token[0]);
    }
    return true;
}

bool veLexer::ReadEscapeCharacter(veToken& token) {
    // The backslash and the character after it are copied together, so an escaped quote does not
    // end the string.
    if (flags & LexKeepEscapes) {
        // A line feed is left to the caller, which reports it.
        int count = (end - position > 1 && position[1] != '\n') ? 2 : 1;
        token.Append(position, count);
        position += count;
        return true;
    }
    ++position;                        // the backslash
    if (position >= end) return true;  // the caller reports the missing quote
    char c = *position++;
    int value;
    switch (c) {
    case '\\':
    case '\'':
    case '"':
    case '?': value = c; break;
    case 'a': value = 7; break;
    case 'b': value = 8; break;
    case 'f': value = 12; break;
    case 'n': value = 10; break;
    case 'r': value = 13; break;
    case 't': value = 9; break;
    case 'v': value = 11; break;
    default: {
        // Digits without an x are decimal, not octal: \65 and \x41 both give 65.
        int base = c == 'x' ? 16 : 10;
        if (base == 10) {
            if (!IsDigit(c)) {
                Error("unknown escape char");
                return false;
            }
            --position;  // the first digit
        }
        value = 0;
        // Takes as many digits as follow. \x41B goes 4, 65, then 65 * 16 + 11 = 1051, which is cut
        // to 256 and ends as 255 with a warning. The cut at each step also keeps a long run of
        // digits from overflowing the int.
        for (; position < end && (base == 16 ? IsHexDigit(*position) : IsDigit(*position)); ++position) {
            // Setting bit 0x20 makes a letter lower case, so F and f both give 15.
            int digit = IsDigit(*position) ? *position - '0' : (*position | 0x20) - 'a' + 10;
            value = std::min(value * base + digit, 256);  // anything above 255 is clamped below
        }
        break;
    }
    }
    if (value > 255) {
        Warning("too large value in escape character");
        value = 255;
    }
    token += char(value);
    return true;
}

// After a closing quote: when joining is allowed and another string with the same
// quote follows, moves past its opening quote and returns true; otherwise leaves
// the read position just after the closing quote.
bool veLexer::JoinFollowingString(char quote) {
    bool backslashOnly = flags & LexNoStringConcat;
    // With plain joining switched off, only double-quoted strings can still join, and only when
    // the backslash form is allowed.
    if (backslashOnly && !((flags & LexAllowBackslashStringConcat) && quote == '"')) return false;
    // Looking ahead can pass lines and comments, so position and line are saved and put back
    // together when nothing joins.
    const char* afterQuote = position;
    int lineAfterQuote = line;
    auto skipBlanks = [this] {
        while (position < end && IsWhiteSpace(*position) && *position != '\n') ++position;
    };
    bool joined = true;
    if (backslashOnly) {  // only across a line that ends in a backslash
        skipBlanks();
        joined = Peek() == '\\';
        if (joined) {
            ++position;
            skipBlanks();
            // The line feed is only looked at, leaving ReadWhiteSpace to pass and count it.
            joined = Peek() == '\n';
        }
    }
    // ReadWhiteSpace is false at the end of the text, so the character is read only when there is
    // one.
    joined = joined && ReadWhiteSpace() && *position == quote;
    if (!joined) {
        position = afterQuote;
        line = lineAfterQuote;
        return false;
    }
    ++position;
    return true;
}

// ---- numbers ----

bool veLexer::ReadNumber(veToken& token) {
    token.type = TT_NUMBER;
    char c = Peek(), next = Peek(1);
    // A digit must follow the prefix: in "0xg" only the 0 is taken, as a decimal number. The
    // prefix stays in the token's text.
    if (c == '0' && (next == 'x' || next == 'X') && IsHexDigit(Peek(2))) {
        token.Append(position, 2);
        position += 2;
        AppendRun(token, IsHexDigit);
        token.subtype = TT_HEX | TT_INTEGER;
    } else if (c == '0' && (next == 'b' || next == 'B') && IsBinaryDigit(Peek(2))) {
        token.Append(position, 2);
        position += 2;
        AppendRun(token, IsBinaryDigit);
        token.subtype = TT_BINARY | TT_INTEGER;
    } else if (OctalNumberAhead()) {
        AppendRun(token, IsOctalDigit);
        token.subtype = TT_OCTAL | TT_INTEGER;
    } else {
        return ReadDecimalNumber(token);
    }
    ReadIntegerSuffix(token);
    return true;
}

// A 0 followed by octal digits that do not go on as a decimal number ("010.5", "09").
bool veLexer::OctalNumberAhead() const {
    if (Peek() != '0' || !IsOctalDigit(Peek(1))) return false;
    // Only looks ahead, moving nothing. "017" is octal, but "0178" meets an 8 and "017e5" an
    // exponent, so both are read as decimal; a lone 0 is decimal too.
    int i = 1;
    while (IsOctalDigit(Peek(i))) ++i;
    return !IsDigit(Peek(i)) && Peek(i) != '.' && !ExponentAhead(i);
}

bool veLexer::ReadDecimalNumber(veToken& token) {
    const char* start = position;
    AppendRun(token, [](char c) { return IsDigit(c) || c == '.'; });
    // The run above takes every dot it meets; their count then decides between integer, float and
    // IP address.
    int dots = int(std::count(start, position, '.'));
    if (dots > 1) {
        if (!(flags & LexAllowIpAddresses)) {
            Error("more than one dot in number");
            return false;
        }
        if (dots != 3) {
            Error("ip address should have three dots");
            return false;
        }
        ReadIpAddress(token);
        return true;
    }
    bool isFloat = dots == 1;
    // An exponent makes a float even without a dot, as in "1e5".
    if (ExponentAhead()) {
        ReadExponent(token);
        isFloat = true;
    }
    if (!isFloat) {
        token.subtype = TT_DECIMAL | TT_INTEGER;
        ReadIntegerSuffix(token);
        return true;
    }
    token.subtype = TT_DECIMAL | TT_FLOAT;
    // Only a float gets here, so the dot in "1.#INF" is required; "1#INF" ends as the integer 1.
    if (Peek() == '#' && !ReadFloatException(token)) return false;
    ReadFloatSuffix(token);
    return true;
}

void veLexer::ReadIpAddress(veToken& token) {
    token.subtype = TT_IPADDRESS;
    // The colon is taken only with a digit behind it, so one that serves as punctuation stays in
    // the text.
    if (Peek() == ':' && IsDigit(Peek(1))) {
        token += *position++;
        AppendRun(token, IsDigit);
        token.subtype |= TT_IPPORT;
    }
}

bool veLexer::ExponentAhead(int offset) const {
    char e = Peek(offset), sign = Peek(offset + 1);
    if (e != 'e' && e != 'E') return false;
    // A sign needs a digit after it: "1e+5" has an exponent, while "2em" and "1e+" do not.
    return IsDigit(sign) || ((sign == '+' || sign == '-') && IsDigit(Peek(offset + 2)));
}

void veLexer::ReadExponent(veToken& token) {
    // Relies on ExponentAhead having said yes: if no digit follows the e, a sign must.
    int prefix = IsDigit(Peek(1)) ? 1 : 2;  // "e" or "e" and a sign
    token.Append(position, prefix);
    position += prefix;
    AppendRun(token, IsDigit);
}

// The forms 1.#INF, 1.#IND, 1.#NAN, 1.#QNAN and 1.#SNAN; a # followed by anything
// else is not part of the number.
bool veLexer::ReadFloatException(veToken& token) {
    static const struct {
        const char* text;
        int flag;
    } forms[] = {
        {"#INF", TT_INFINITE}, {"#IND", TT_INDEFINITE}, {"#NAN", TT_NAN}, {"#QNAN", TT_NAN}, {"#SNAN", TT_NAN}};
    for (const auto& form : forms) {
        size_t length = strlen(form.text);
        if (size_t(end - position) < length || memcmp(position, form.text, length) != 0) continue;
        token.Append(position, int(length));
        position += length;
        token.subtype |= form.flag;
        // Without the flag the form is an error, though the position has already moved past it.
        if (flags & LexAllowFloatExceptions) return true;
        Error("parsed %s", token.c_str());
        return false;
    }
    return true;
}

void veLexer::ReadFloatSuffix(veToken& token) {
    char c = Peek();
    if (c == 'f' || c == 'F') {
        token.subtype |= TT_SINGLE_PRECISION;
    } else if (c == 'l' || c == 'L') {
        token.subtype |= TT_EXTENDED_PRECISION;
    } else {
        // No suffix means double, and nothing is taken from the text.
        token.subtype |= TT_DOUBLE_PRECISION;
        return;
    }
    token += *position++;
}

// l/L (long) and u/U (unsigned), each at most once, in either order.
void veLexer::ReadIntegerSuffix(veToken& token) {
    for (;;) {
        char c = Peek();
        int flag = (c == 'l' || c == 'L') ? TT_LONG : (c == 'u' || c == 'U') ? TT_UNSIGNED : 0;
        // A letter of a kind already taken ends the suffix: "10ul" is taken whole, "10ll" leaves
        // its second l.
        if (!flag || (token.subtype & flag)) return;
        token.subtype |= flag;
        token += *position++;
    }
}

// ---- messages ----

void veLexer::Error(const char* fmt, ...) {
    // Recorded before the flag is tested, so a caller can ask about errors even when messages are
    // silenced.
    hadError = true;
    if (flags & LexNoErrors) return;
    va_list args;
    va_start(args, fmt);
    Report(true, FormatMessage(fmt, args));
    va_end(args);
}

void veLexer::Warning(const char* fmt, ...) {
    hadWarning = true;
    if (flags & LexNoWarnings) return;
    va_list args;
    va_start(args, fmt);
    Report(false, FormatMessage(fmt, args));
    va_end(args);
}

veStr veLexer::FormatMessage(const char* fmt, va_list args) {
    veStr message;
    message.VFormat(fmt, args);
    return message;
}

void veLexer::Report(bool isError, const veStr& message) {
    // This form wins over the fatal setting: errors are then printed as lines and do not reach the
    // console's Error.
    if (flags & LexIdeMessages) {
        veStr name(fileName);
        name.Replace("/", "\\");
        veLib::console->Printf("%s(%d) : %s : %s\n", name.c_str(), line, isError ? "error" : "warning",
                               message.c_str());
    } else if (isError && !(flags & LexNoFatalErrors)) {
        // The line is where reading stands now, which may be past the line the token began on.
        // With LexNoFatalErrors the same message goes out as a warning instead.
        veLib::console->Error("file %s, line %d: %s", fileName.c_str(), line, message.c_str());
    } else {
        veLib::console->Warning("file %s, line %d: %s", fileName.c_str(), line, message.c_str());
    }
}
