// veLexer: tokens and their subtypes, messages and where they go, the unread
// stack, the reading helpers, and loading from memory and from files.
#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/float_string_format.h"
#include "lib/ve_lexer.h"
#include "support/recording_console.h"

namespace {

// What subtype means depends on the type: the length for names and strings, the table id for
// punctuations, the first character for literals, and TT_ flag bits for numbers.
struct ExpectedToken {
    int type;
    int subtype;
    std::string text;
};

// Lets whole vectors of tokens be compared with EXPECT_EQ.
bool operator==(const ExpectedToken& a, const ExpectedToken& b) {
    return a.type == b.type && a.subtype == b.subtype && a.text == b.text;
}

// gtest finds this by argument-dependent lookup and uses it to show tokens in failure messages.
// The subtype is in hex because for numbers it is a set of flags; std::dec restores the stream for
// what follows.
void PrintTo(const ExpectedToken& token, std::ostream* out) {
    *out << "{type " << token.type << ", subtype 0x" << std::hex << token.subtype << std::dec << ", \"" << token.text
         << "\"}";
}

// A lexer over a text, with a console that records what it prints.
class LexerTest : public ::testing::Test {
protected:
    // The text is copied into a member so that the memory handed to LoadMemory stays alive while
    // the test reads from it. A lexer that already holds a source must be freed before this is
    // called again.
    void Load(const std::string& text, int flags, const char* name = "test") {
        source = text;
        lexer.SetFlags(flags);
        ASSERT_TRUE(lexer.LoadMemory(source.data(), int(source.size()), name));
    }

    // Reads until ReadToken returns false, which happens at the end of the text and also at an
    // error, so callers check messages and flags to tell the two apart.
    std::vector<ExpectedToken> ReadAll() {
        std::vector<ExpectedToken> tokens;
        veToken token;
        while (lexer.ReadToken(token)) tokens.push_back({token.type, token.subtype, token.c_str()});
        return tokens;
    }

    // Declared before the lexer, so it is constructed first and destroyed after it.
    twRecordingConsole console;
    std::string source;
    veLexer lexer;
};

struct TokenCase {
    const char* input;
    int flags;
    std::vector<ExpectedToken> tokens;
};

class LexerTokens : public LexerTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(LexerTokens, ReadsTokensWithSubtypes) {
    // With LexNoFatalErrors an unexpected lexer error arrives as a recorded warning instead of an
    // exception, and the checks below can report it.
    Load(GetParam().input, GetParam().flags | LexNoFatalErrors);
    EXPECT_EQ(ReadAll(), GetParam().tokens);
    // The streamed part is evaluated only when the check fails, and then there is a first warning
    // to show.
    EXPECT_TRUE(console.warnings.empty()) << console.warnings[0];
    EXPECT_FALSE(lexer.HadError());
}

const int decimalInteger = TT_DECIMAL | TT_INTEGER;
// A floating number without a suffix is double precision, as in C; the table expects f to make it
// single and L extended.
const int doubleFloat = TT_DECIMAL | TT_FLOAT | TT_DOUBLE_PRECISION;

// Some rows need working out. Numeric escapes are decimal unless they start with x, so \x41 is 'A'
// and \66 is 'B'. Adjacent strings join across comments and newlines, and adjacent literals join
// under LexAllowMultiCharLiterals, where 'd' 'e' becomes "de" with the subtype of 'd'. A string's
// subtype counts characters after escapes are resolved, which makes the long escape row 8. Without
// LexAllowFloatExceptions, "1.#X" falls apart into "1.", "#" and "X".
INSTANTIATE_TEST_SUITE_P(
    Table, LexerTokens,
    ::testing::Values(
        TokenCase{"", 0, {}}, TokenCase{" \t\r\n // line comment\n /* block\n comment */ \n", 0, {}},
        TokenCase{"a/*x*/b", 0, {{TT_NAME, 1, "a"}, {TT_NAME, 1, "b"}}},
        TokenCase{"name_1 _x", 0, {{TT_NAME, 6, "name_1"}, {TT_NAME, 2, "_x"}}},
        // punctuations: the longest match of the table
        TokenCase{">>=", 0, {{TT_PUNCTUATION, P_RSHIFT_ASSIGN, ">>="}}},
        TokenCase{">>>=>",
                  0,
                  {{TT_PUNCTUATION, P_RSHIFT, ">>"},
                   {TT_PUNCTUATION, P_LOGIC_GEQ, ">="},
                   {TT_PUNCTUATION, P_LOGIC_GREATER, ">"}}},
        TokenCase{"->* -> ... .* :: . $ \\ #",
                  0,
                  {{TT_PUNCTUATION, 27, "->*"},
                   {TT_PUNCTUATION, 25, "->"},
                   {TT_PUNCTUATION, 3, "..."},
                   {TT_PUNCTUATION, 26, ".*"},
                   {TT_PUNCTUATION, 23, "::"},
                   {TT_PUNCTUATION, 24, "."},
                   {TT_PUNCTUATION, 53, "$"},
                   {TT_PUNCTUATION, 51, "\\"},
                   {TT_PUNCTUATION, 52, "#"}}},
        // path names
        TokenCase{"textures/white.tga",
                  0,
                  {{TT_NAME, 8, "textures"},
                   {TT_PUNCTUATION, P_DIV, "/"},
                   {TT_NAME, 5, "white"},
                   {TT_PUNCTUATION, P_DOT, "."},
                   {TT_NAME, 3, "tga"}}},
        TokenCase{"textures/white.tga", LexAllowPathNames, {{TT_NAME, 18, "textures/white.tga"}}},
        TokenCase{"./a\\b c:/d", LexAllowPathNames, {{TT_NAME, 5, "./a\\b"}, {TT_NAME, 4, "c:/d"}}},
        // numbers
        TokenCase{"42 0x1F 017 0b101",
                  0,
                  {{TT_NUMBER, decimalInteger, "42"},
                   {TT_NUMBER, TT_HEX | TT_INTEGER, "0x1F"},
                   {TT_NUMBER, TT_OCTAL | TT_INTEGER, "017"},
                   {TT_NUMBER, TT_BINARY | TT_INTEGER, "0b101"}}},
        TokenCase{"10u 10ul 10LU",
                  0,
                  {{TT_NUMBER, decimalInteger | TT_UNSIGNED, "10u"},
                   {TT_NUMBER, decimalInteger | TT_UNSIGNED | TT_LONG, "10ul"},
                   {TT_NUMBER, decimalInteger | TT_UNSIGNED | TT_LONG, "10LU"}}},
        TokenCase{"1.5 .5 2. 1e3 2.5e-2",
                  0,
                  {{TT_NUMBER, doubleFloat, "1.5"},
                   {TT_NUMBER, doubleFloat, ".5"},
                   {TT_NUMBER, doubleFloat, "2."},
                   {TT_NUMBER, doubleFloat, "1e3"},
                   {TT_NUMBER, doubleFloat, "2.5e-2"}}},
        TokenCase{"1.5f 2.5L",
                  0,
                  {{TT_NUMBER, TT_DECIMAL | TT_FLOAT | TT_SINGLE_PRECISION, "1.5f"},
                   {TT_NUMBER, TT_DECIMAL | TT_FLOAT | TT_EXTENDED_PRECISION, "2.5L"}}},
        // a leading zero that goes on as a decimal number is not octal
        TokenCase{"010.5 09", 0, {{TT_NUMBER, doubleFloat, "010.5"}, {TT_NUMBER, decimalInteger, "09"}}},
        TokenCase{"1.#INF 1.#IND 1.#QNAN 1.#SNAN",
                  LexAllowFloatExceptions,
                  {{TT_NUMBER, doubleFloat | TT_INFINITE, "1.#INF"},
                   {TT_NUMBER, doubleFloat | TT_INDEFINITE, "1.#IND"},
                   {TT_NUMBER, doubleFloat | TT_NAN, "1.#QNAN"},
                   {TT_NUMBER, doubleFloat | TT_NAN, "1.#SNAN"}}},
        TokenCase{"1.#X", 0, {{TT_NUMBER, doubleFloat, "1."}, {TT_PUNCTUATION, P_PRECOMP, "#"}, {TT_NAME, 1, "X"}}},
        TokenCase{"127.0.0.1 10.0.0.2:8080",
                  LexAllowIpAddresses,
                  {{TT_NUMBER, TT_IPADDRESS, "127.0.0.1"}, {TT_NUMBER, TT_IPADDRESS | TT_IPPORT, "10.0.0.2:8080"}}},
        TokenCase{"3dtexture 2.5x", LexAllowNumberNames, {{TT_NAME, 9, "3dtexture"}, {TT_NAME, 4, "2.5x"}}},
        TokenCase{"3dtexture", 0, {{TT_NUMBER, decimalInteger, "3"}, {TT_NAME, 8, "dtexture"}}},
        // strings and literals
        TokenCase{"\"abc\" 'x'", 0, {{TT_STRING, 3, "abc"}, {TT_LITERAL, 'x', "x"}}},
        TokenCase{"\"a\" /* c */ \"b\"\n\"c\" 'd' 'e'",
                  LexAllowMultiCharLiterals,
                  {{TT_STRING, 3, "abc"}, {TT_LITERAL, 'd', "de"}}},
        TokenCase{"\"a\" \"b\"", LexNoStringConcat, {{TT_STRING, 1, "a"}, {TT_STRING, 1, "b"}}},
        TokenCase{"\"a\" \\\n \"b\"", LexNoStringConcat | LexAllowBackslashStringConcat, {{TT_STRING, 2, "ab"}}},
        TokenCase{"\"a\" \\ x \"b\"",
                  LexNoStringConcat | LexAllowBackslashStringConcat,
                  {{TT_STRING, 1, "a"}, {TT_PUNCTUATION, P_BACKSLASH, "\\"}, {TT_NAME, 1, "x"}, {TT_STRING, 1, "b"}}},
        TokenCase{"\"\\n\\t\\x41\\66\\\\\\\"\\'\\?\"", 0, {{TT_STRING, 8, "\n\tAB\\\"'?"}}},
        TokenCase{"\"a\\nb\"", LexNoStringEscapeChars, {{TT_STRING, 4, "a\\nb"}}},
        TokenCase{"\"a\\\"b\"", LexKeepEscapes, {{TT_STRING, 4, "a\\\"b"}}},
        TokenCase{"'ab'", LexAllowMultiCharLiterals, {{TT_LITERAL, 'a', "ab"}}},
        TokenCase{"a-b x.y \"q r\"",
                  LexOnlyStrings,
                  {{TT_NAME, 3, "a-b"}, {TT_NAME, 1, "x"}, {TT_NAME, 2, ".y"}, {TT_STRING, 3, "q r"}}},
        TokenCase{"<% a\n b %> <x",
                  LexAllowPercentIdentifiers,
                  {{TT_STRING, 6, " a\n b "}, {TT_PUNCTUATION, P_LOGIC_LESS, "<"}, {TT_NAME, 1, "x"}}}));

// One input that yields exactly one message; isError tells which of the two lexer flags that
// message must raise.
struct MessageCase {
    const char* input;
    int flags;
    const char* warning;  // what the host's warning output gets
    bool isError;
};

class LexerMessages : public LexerTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(LexerMessages, ReportsBadInputWithFileAndLine) {
    // LexNoFatalErrors sends errors to the warning output too, so both kinds of message are found
    // in console.warnings.
    Load(GetParam().input, GetParam().flags | LexNoFatalErrors, "maps/test.sft");
    // The tokens do not matter here; reading to the end shows that nothing further is reported
    // after the one message.
    ReadAll();
    ASSERT_EQ(console.warnings.size(), 1u);
    EXPECT_EQ(console.warnings[0], GetParam().warning);
    EXPECT_EQ(lexer.HadError(), GetParam().isError);
    // An error must not raise the warning flag, even though its text went to the warning output.
    EXPECT_EQ(lexer.HadWarning(), !GetParam().isError);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LexerMessages,
    ::testing::Values(MessageCase{"\n1.#INF", 0, "file maps/test.sft, line 2: parsed 1.#INF", true},
                      MessageCase{"1.2.3", 0, "file maps/test.sft, line 1: more than one dot in number", true},
                      MessageCase{"1.2.3", LexAllowIpAddresses,
                                  "file maps/test.sft, line 1: ip address should have three dots", true},
                      MessageCase{"\"abc", 0, "file maps/test.sft, line 1: missing trailing quote", true},
                      MessageCase{"\"ab\ncd\"", 0, "file maps/test.sft, line 1: newline inside string", true},
                      MessageCase{"\"\\q\"", 0, "file maps/test.sft, line 1: unknown escape char", true},
                      MessageCase{"\"\\400\"", 0, "file maps/test.sft, line 1: too large value in escape character",
                                  false},
                      MessageCase{"\"\\x1234567890123\"", 0,
                                  "file maps/test.sft, line 1: too large value in escape character", false},
                      MessageCase{"'ab'", 0, "file maps/test.sft, line 1: literal is not one character long", false},
                      MessageCase{"a /* x\n /* y */ b", 0, "file maps/test.sft, line 2: nested comment", false},
                      MessageCase{"<% abc", LexAllowPercentIdentifiers,
                                  "file maps/test.sft, line 1: missing trailing identifier", true},
                      MessageCase{"a @", 0, "file maps/test.sft, line 1: unknown punctuation @", true}));

TEST_F(LexerTest, ErrorsGoToTheHostErrorCallUnlessNotFatal) {
    Load("@", 0, "maps/test.sft");
    veToken token;
    // The recording console's error call throws, standing for a host error that does not return to
    // the lexer.
    EXPECT_THROW(lexer.ReadToken(token), twRecordedError);
    ASSERT_EQ(console.errors.size(), 1u);
    EXPECT_EQ(console.errors[0], "file maps/test.sft, line 1: unknown punctuation @");
    // Since the error call left by an exception, the flag must have been raised before that call.
    EXPECT_TRUE(lexer.HadError());
}

TEST_F(LexerTest, IdeMessagesArePlainPrintsWithBackslashedNames) {
    // No LexNoFatalErrors is given, yet the error must not throw: under LexIdeMessages it is
    // printed like the warning, in the form name(line).
    Load("'ab' @", LexIdeMessages, "maps/sub/test.sft");
    ReadAll();
    ASSERT_EQ(console.prints.size(), 2u);
    EXPECT_EQ(console.prints[0], "maps\\sub\\test.sft(1) : warning : literal is not one character long\n");
    EXPECT_EQ(console.prints[1], "maps\\sub\\test.sft(1) : error : unknown punctuation @\n");
    EXPECT_TRUE(console.warnings.empty());
    EXPECT_TRUE(console.errors.empty());
}

TEST_F(LexerTest, SilencedMessagesStillRaiseTheirFlags) {
    // LexNoErrors also holds back the host's error call, so ReadAll ends normally at the unknown
    // '@'.
    Load("'ab' @", LexNoErrors | LexNoWarnings);
    ReadAll();
    EXPECT_TRUE(console.prints.empty() && console.warnings.empty() && console.errors.empty());
    EXPECT_TRUE(lexer.HadError());
    EXPECT_TRUE(lexer.HadWarning());
}

TEST_F(LexerTest, TokensKnowTheirLinesAndTheWhitespaceBefore) {
    Load("a\n\n  b c\n/* 1\n2 */ d", 0, "test");
    std::vector<veToken> tokens(4);
    for (veToken& token : tokens) ASSERT_TRUE(lexer.ReadToken(token));
    int lines[] = {1, 3, 3, 5}, crossed[] = {0, 2, 0, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tokens[size_t(i)].line, lines[i]) << i;
        EXPECT_EQ(tokens[size_t(i)].linesCrossed, crossed[i]) << i;
    }
    EXPECT_FALSE(tokens[0].WhiteSpaceBeforeToken());
    EXPECT_TRUE(tokens[2].WhiteSpaceBeforeToken());
}

TEST_F(LexerTest, LinesCrossedCountFromTheEndOfAMultiLineToken) {
    Load("<% a\nb %> c", LexAllowPercentIdentifiers);
    veToken token;
    ASSERT_TRUE(lexer.ReadToken(token));
    ASSERT_TRUE(lexer.ReadTokenOnLine(token));
    EXPECT_EQ(token, "c");
    EXPECT_EQ(token.line, 2);
}

TEST_F(LexerTest, UnreadTokensComeBackInReverseOrder) {
    Load("a b c", 0);
    veToken a, b, token;
    ASSERT_TRUE(lexer.ReadToken(a));
    ASSERT_TRUE(lexer.ReadToken(b));
    // The token read last is put back first. The stack then returns a before b, and c follows from
    // the source itself.
    lexer.UnreadToken(b);
    lexer.UnreadToken(a);
    std::vector<std::string> texts;
    while (lexer.ReadToken(token)) texts.push_back(token.c_str());
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(LexerTest, ReadTokenOnLineStopsAtTheNextLine) {
    Load("a b\nc", 0);
    veToken token;
    ASSERT_TRUE(lexer.ReadToken(token));
    ASSERT_TRUE(lexer.ReadTokenOnLine(token));
    EXPECT_EQ(token, "b");
    // c is on the next line, so the call fails and puts it back for a later ReadToken.
    EXPECT_FALSE(lexer.ReadTokenOnLine(token));
    EXPECT_FALSE(lexer.ReadTokenOnLine(token));  // the token put back still lies on the next line
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token, "c");
    // At the end of the source there is no token on the line either, and the result is the same
    // false.
    EXPECT_FALSE(lexer.ReadTokenOnLine(token));
}

TEST_F(LexerTest, MinusIsAPunctuationUnlessParsed) {
    Load("-5 -5", 0);
    veToken token;
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token.type, TT_PUNCTUATION);
    EXPECT_EQ(token.subtype, P_SUB);
    // Read token by token, the sign and the digits are separate and the number is a positive 5.
    // ParseInt, used on the second "-5", takes both and applies the sign.
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token.type, TT_NUMBER);
    EXPECT_EQ(token.GetIntValue(), 5);
    EXPECT_EQ(lexer.ParseInt(), -5);
}

TEST_F(LexerTest, NumberValuesAreComputedOnDemand) {
    Load("0x1F 017 0b101 4294967295 1.5 1e3 1e999 1e-999 12.75 127.0.0.1 1.#INF",
         LexAllowIpAddresses | LexAllowFloatExceptions);
    veToken token;
    // Reads into the one shared token and returns its address, so a value can be asked for in the
    // same expression and the token looked at again afterwards.
    auto next = [&] {
        EXPECT_TRUE(lexer.ReadToken(token));
        return &token;
    };
    EXPECT_EQ(next()->GetIntValue(), 31);
    // Asking for a value sets this bit in the subtype. The token tables above expect subtypes
    // without it, because ReadAll asks for no values.
    EXPECT_TRUE(token.subtype & TT_VALUESVALID);
    EXPECT_EQ(next()->GetIntValue(), 15);
    EXPECT_EQ(next()->GetIntValue(), 5);
    // 4294967295 is 2^32 - 1, whose 32 bits read as a signed int are -1.
    EXPECT_EQ(next()->GetIntValue(), -1);
    EXPECT_EQ(next()->GetDoubleValue(), 1.5);
    EXPECT_EQ(next()->GetFloatValue(), 1000.0f);
    // 1e999 is beyond the range of a double and becomes infinity; 1e-999, read next, underflows to
    // zero.
    EXPECT_TRUE(std::isinf(next()->GetFloatValue()));
    EXPECT_EQ(next()->GetDoubleValue(), 0.0);
    // The fraction is cut off, not rounded: 12.75 gives 12.
    EXPECT_EQ(next()->GetIntValue(), 12);
    // An address packs its four parts with the first in the highest byte: 127 is 0x7f, followed by
    // 0, 0 and 1.
    EXPECT_EQ(next()->GetUnsignedLongValue(), 0x7f000001u);
    EXPECT_TRUE(std::isinf(next()->GetDoubleValue()));
}

TEST_F(LexerTest, ADecimalIntegerBeyondSixtyFourBitsKeepsItsFloatingValue) {
    // Writers print a large float with %f as a long integer; it must read back
    // as the same float, while the integer value wraps as in C.
    const float large = 9.59e35f;
    std::string written = FloatStringFormat("%f", double(large));
    // Were there a dot, the text would be read as a floating number and the integer path would not
    // be tested.
    ASSERT_EQ(written.find('.'), std::string::npos) << written;
    Load(written + " 18446744073709551617", 0);
    EXPECT_EQ(lexer.ParseFloat(), large);
    veToken token;
    ASSERT_TRUE(lexer.ReadToken(token));
    // The number is 2^64 + 1. A double cannot hold the final 1 and rounds to 2^64, while the
    // integer value wraps modulo 2^64 to 1.
    EXPECT_EQ(token.GetDoubleValue(), 18446744073709551616.0);
    EXPECT_EQ(token.GetIntValue(), 1);
}

TEST_F(LexerTest, ParseHelpersReadNumbersAndMatrices) {
    Load("12.7 -3 -2.5 7 1 0 0.5 ( 1 -2 3.5 ) ( ( 1 2 ) ( 3 4 ) )", 0);
    // ParseInt accepts a floating number and truncates it.
    EXPECT_EQ(lexer.ParseInt(), 12);
    EXPECT_EQ(lexer.ParseInt(), -3);
    EXPECT_EQ(lexer.ParseFloat(), -2.5f);
    EXPECT_EQ(lexer.ParseFloat(), 7.0f);
    EXPECT_TRUE(lexer.ParseBool());
    EXPECT_FALSE(lexer.ParseBool());
    // 0.5 counts as true, so the test for zero is made on the value before any truncation to an
    // integer.
    EXPECT_TRUE(lexer.ParseBool());
    float vector[3];
    // The parentheses belong to the matrix: the call reads the opening one, three numbers and the
    // closing one.
    ASSERT_TRUE(lexer.Parse1DMatrix(3, vector));
    EXPECT_EQ(vector[1], -2.0f);
    EXPECT_EQ(vector[2], 3.5f);
    float matrix[4];
    // Each row has its own parentheses inside the outer pair. The values are stored row after row,
    // so index 3 is the second row's second number.
    ASSERT_TRUE(lexer.Parse2DMatrix(2, 2, matrix));
    EXPECT_EQ(matrix[3], 4.0f);
    EXPECT_FALSE(lexer.HadError());
}

// An integer beyond 32 bits is shown as read, never wrapped, and saturates;
// up to 2^32 - 1 it wraps quietly, so that unsigned numbers read back.
TEST_F(LexerTest, ParseIntShowsAnIntegerOutOfRangeAsRead) {
    struct Case {
        const char* input;
        int value;
        const char* warning;  // empty: none
    };
    // The limits differ by sign. Without a minus, 4294967295 still wraps to -1 and 4294967296 is
    // the first to saturate; with a minus, -2147483648 is the last to fit and -2147483649
    // saturates.
    const Case cases[] = {
        {"4294967295", -1, ""},
        {"-2147483648", INT_MIN, ""},
        {"4294967296", INT_MAX, "integer 4294967296 is out of range; 2147483647 is used"},
        {"99999999999999999999", INT_MAX, "integer 99999999999999999999 is out of range; 2147483647 is used"},
        {"-2147483649", INT_MIN, "integer -2147483649 is out of range; -2147483648 is used"},
    };
    for (const Case& c : cases) {
        // The console is shared by all cases, so the previous case's warning has to go before the
        // next one is judged.
        console.warnings.clear();
        // A new lexer for each case starts with its error flag down and nothing loaded.
        veLexer reader;
        ASSERT_TRUE(reader.LoadMemory(c.input, int(strlen(c.input)), "t"));
        EXPECT_EQ(reader.ParseInt(), c.value) << c.input;
        // Saturating is a warning, not an error, so the caller still gets a usable value.
        EXPECT_FALSE(reader.HadError()) << c.input;
        std::string expected = *c.warning ? std::string("file t, line 1: ") + c.warning : "";
        EXPECT_EQ(console.warnings.empty() ? "" : console.warnings.back(), expected) << c.input;
    }
}

// parse runs one reading helper on the input and must return false; messages lists, in order, what
// is reported, without the file and line prefix.
struct HelperCase {
    const char* input;
    bool (*parse)(veLexer& lexer);
    std::vector<std::string> messages;
};

class LexerHelperErrors : public LexerTest, public ::testing::WithParamInterface<HelperCase> {};

TEST_P(LexerHelperErrors, ReportExpectedAndFound) {
    Load(GetParam().input, LexNoFatalErrors, "t");
    EXPECT_FALSE(GetParam().parse(lexer));
    std::vector<std::string> messages;
    for (const std::string& warning : console.warnings) messages.push_back(warning.substr(strlen("file t, line 1: ")));
    EXPECT_EQ(messages, GetParam().messages);
}

bool ExpectBrace(veLexer& lexer) { return lexer.ExpectTokenString("{"); }
bool ExpectInteger(veLexer& lexer) {
    veToken token;
    return lexer.ExpectTokenType(TT_NUMBER, TT_INTEGER, token);
}
// Asks for two flags at once: a decimal integer has TT_INTEGER but not TT_HEX and must be refused.
bool ExpectHexInteger(veLexer& lexer) {
    veToken token;
    return lexer.ExpectTokenType(TT_NUMBER, TT_HEX | TT_INTEGER, token);
}
bool ExpectName(veLexer& lexer) {
    veToken token;
    // Subtype 0 asks for no particular subtype, which for a name would be its length.
    return lexer.ExpectTokenType(TT_NAME, 0, token);
}
bool ExpectOpenBrace(veLexer& lexer) {
    veToken token;
    return lexer.ExpectTokenType(TT_PUNCTUATION, P_BRACEOPEN, token);
}
bool ExpectAny(veLexer& lexer) {
    veToken token;
    return lexer.ExpectAnyToken(token);
}
// ParseInt has no separate failure result, so this returns false exactly when the value is 0 and
// the error flag is up. The one EXPECT_FALSE in the test thus checks both; the float and bool
// helpers below work alike.
bool ParseIntIsZero(veLexer& lexer) { return lexer.ParseInt() != 0 || !lexer.HadError(); }
bool ParseFloatIsZero(veLexer& lexer) { return lexer.ParseFloat() != 0 || !lexer.HadError(); }
bool ParseBool(veLexer& lexer) { return lexer.ParseBool() || !lexer.HadError(); }
bool ParseVector(veLexer& lexer) {
    float values[3];
    return lexer.Parse1DMatrix(3, values);
}
// Running out of text is an ordinary false result here: the table expects no message for it.
bool SkipToEnd(veLexer& lexer) { return lexer.SkipUntilString("end"); }

// In "- 1.5" the minus is accepted first and an integer is then required, so the message differs
// from that for a plain wrong token. A bad boolean gives two messages, one for the token found and
// one for the failed boolean. With four numbers in a vector of three, the fault shows at the
// closing parenthesis.
INSTANTIATE_TEST_SUITE_P(
    Table, LexerHelperErrors,
    ::testing::Values(HelperCase{"}", ExpectBrace, {"expected '{' but found '}'"}},
                      HelperCase{"", ExpectBrace, {"couldn't find expected '{'"}},
                      HelperCase{"1.5", ExpectInteger, {"expected integer but found '1.5'"}},
                      HelperCase{"12", ExpectHexInteger, {"expected hex integer but found '12'"}},
                      HelperCase{"5", ExpectName, {"expected a name but found '5'"}},
                      HelperCase{")", ExpectOpenBrace, {"expected '{' but found ')'"}},
                      HelperCase{"", ExpectAny, {"couldn't read expected token"}},
                      HelperCase{"abc", ParseIntIsZero, {"expected integer value, found 'abc'"}},
                      HelperCase{"", ParseIntIsZero, {"couldn't read expected integer"}},
                      HelperCase{"- 1.5", ParseIntIsZero, {"expected integer but found '1.5'"}},
                      HelperCase{"x", ParseFloatIsZero, {"expected float value, found 'x'"}},
                      HelperCase{"", ParseFloatIsZero, {"couldn't read expected floating point number"}},
                      HelperCase{"x", ParseBool, {"expected a number but found 'x'", "couldn't read expected boolean"}},
                      HelperCase{"( 1 x 3 )", ParseVector, {"expected float value, found 'x'"}},
                      HelperCase{"( 1 2 3 4 )", ParseVector, {"expected ')' but found '4'"}},
                      HelperCase{"a b c", SkipToEnd, {}}));

TEST_F(LexerTest, SkipUntilStringStopsAfterTheText) {
    Load("a b end c", 0);
    // The text sought is itself consumed, so the next token is the one after it.
    ASSERT_TRUE(lexer.SkipUntilString("end"));
    veToken token;
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token, "c");
}

TEST_F(LexerTest, PunctuationNamesAndCustomTables) {
    EXPECT_STREQ(lexer.GetPunctuationFromId(P_RSHIFT_ASSIGN), ">>=");
    EXPECT_STREQ(lexer.GetPunctuationFromId(999), "unkown punctuation");
    // listed shortest first: the longest still wins
    static const veLexerPunctuation table[] = {{"=", 1}, {"=>", 2}, {"==", 3}, {nullptr, 0}};
    lexer.SetPunctuations(table);
    Load("=>== = ;", LexNoFatalErrors);
    // From "=>==" the first match is "=>", which leaves "==" whole; the lone "=" comes last.
    std::vector<ExpectedToken> expected = {
        {TT_PUNCTUATION, 2, "=>"}, {TT_PUNCTUATION, 3, "=="}, {TT_PUNCTUATION, 1, "="}};
    EXPECT_EQ(ReadAll(), expected);
    EXPECT_EQ(console.warnings.size(), 1u);  // ';' is not in the table
    // A null table brings back the built-in punctuations and their ids.
    lexer.SetPunctuations(nullptr);
    EXPECT_STREQ(lexer.GetPunctuationFromId(P_SEMICOLON), ";");
}

TEST_F(LexerTest, MemoryIsReadOnlyUpToItsLength) {
    const char text[] = "12 \"ab\" name";
    lexer.SetFlags(LexNoFatalErrors);
    // Four characters are '1', '2', the space and the opening quote, so the string has no content
    // and no end, although the array goes on.
    ASSERT_TRUE(lexer.LoadMemory(text, 4, "test"));  // ends just inside the string
    veToken token;
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token, "12");
    EXPECT_FALSE(lexer.ReadToken(token));
    // The message shows that the lexer took the given length as the end and did not find the
    // closing quote that lies beyond it.
    EXPECT_EQ(console.warnings, std::vector<std::string>{"file test, line 1: missing trailing quote"});
    EXPECT_TRUE(lexer.EndOfFile());
}

TEST_F(LexerTest, VeryLongNamesAndStringsComeBackWhole) {
    // Long enough to outgrow a small fixed token buffer; the subtype must carry the full length of
    // 100000 as well.
    const std::string name(100000, 'n');
    const std::string text(100000, 't');
    Load(name + " \"" + text + "\"", 0);
    EXPECT_EQ(ReadAll(),
              (std::vector<ExpectedToken>{{TT_NAME, int(name.size()), name}, {TT_STRING, int(text.size()), text}}));
    EXPECT_TRUE(console.warnings.empty());
}

TEST_F(LexerTest, UnterminatedTokensAtTheVeryEndStopAtTheBuffer) {
    // Each text is copied into a buffer of exactly its length, with no zero after it.
    const char* texts[] = {"\"abc", "/* abc", "<% abc", "'a", "\"\\"};
    for (const char* text : texts) {
        std::vector<char> exact(text, text + strlen(text));
        // Loading over a loaded source is a host error, so the previous text is released first. In
        // the first round nothing is loaded and the call must do nothing harmful.
        lexer.FreeSource();
        lexer.SetFlags(LexNoFatalErrors | LexAllowPercentIdentifiers);
        ASSERT_TRUE(lexer.LoadMemory(exact.data(), int(exact.size()), "end"));
        veToken token;
        while (lexer.ReadToken(token)) continue;
        EXPECT_TRUE(lexer.EndOfFile()) << text;
    }
}

TEST_F(LexerTest, LoadingTwiceAndReadingUnloadedAreHostErrors) {
    veToken token;
    EXPECT_THROW(lexer.ReadToken(token), twRecordedError);
    Load("a", 0);
    // The cast to void discards the result on purpose, as the call is expected to throw before
    // returning one.
    EXPECT_THROW(static_cast<void>(lexer.LoadMemory("b", 1, "other")), twRecordedError);
    EXPECT_THROW(static_cast<void>(lexer.LoadFile("other")), twRecordedError);
    // These messages carry no file and line, unlike those about the text being read.
    EXPECT_EQ(console.errors, (std::vector<std::string>{"veLexer::ReadToken: no file loaded",
                                                        "veLexer::LoadMemory: another script already loaded",
                                                        "veLexer::LoadFile: another script already loaded"}));
    // Puts a token on the unread stack just before the source is freed. If FreeSource left it
    // there, it would come back ahead of "c" after the next load.
    lexer.UnreadToken(token);
    lexer.FreeSource();
    EXPECT_FALSE(lexer.IsLoaded());
    Load("c", 0);  // the unread token went with the old source
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token, "c");
}

TEST_F(LexerTest, LoadsAnOsPathWithItsTimeAndStartLine) {
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/lexer-test-XXXXXX";
    int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    FILE* file = fdopen(descriptor, "w");
    fputs("a\nb", file);
    // Closing flushes the text to disk, which must happen before the lexer loads the file; it also
    // closes the descriptor that fdopen took over.
    fclose(file);
    ASSERT_TRUE(lexer.LoadFile(path, true, 10));
    // The file goes as soon as it is loaded, so the reads below cannot depend on its path still
    // existing.
    remove(path);
    EXPECT_STREQ(lexer.GetFileName(), path);
    EXPECT_GT(lexer.GetFileTime(), 0);
    veToken token;
    ASSERT_TRUE(lexer.ReadToken(token));
    ASSERT_TRUE(lexer.ReadToken(token));
    EXPECT_EQ(token, "b");
    EXPECT_EQ(token.line, 11);
    EXPECT_FALSE(lexer.ReadToken(token));
    lexer.FreeSource();
    // With the file removed, the load fails with a plain false and no host error.
    EXPECT_FALSE(lexer.LoadFile(path, true));
}

}  // namespace
