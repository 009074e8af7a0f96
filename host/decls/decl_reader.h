#pragma once
// Reading declaration files: a tokenizer that knows just enough of the text to
// find where each declaration ends (comments, quoted strings and <% ... %> blocks
// may hold braces), and the split of a file into `[type] name { body }` entries.
#include <cstddef>
#include <string>
#include <vector>

enum class twDeclTokenKind { Word, String, Block, OpenBrace, CloseBrace, Comma, End };

struct twDeclToken {
    twDeclTokenKind kind = twDeclTokenKind::End;
    std::string text;  // a word, a string's contents, a block's contents
    int line = 0;      // where the token starts
    size_t begin = 0;  // byte offsets of the token in the text
    size_t end = 0;
};

// A problem found while reading, with the line it was met on.
struct twDeclReadError {
    int line;
    std::string message;
};

class twDeclTokenizer {
public:
    // The text need not be zero-terminated; firstLine is the line number of its first line.
    twDeclTokenizer(const char* text, size_t length, int firstLine = 1);

    // The next token; End at the end of the text. Strings end at their closing
    // quote (no escapes) and must not span lines; words run up to white space,
    // a brace, a comma, a quote or a comment.
    twDeclToken Next();
    // Problems met so far: unterminated strings, comments and blocks.
    const std::vector<twDeclReadError>& Errors() const { return errors; }

private:
    bool At(const char* pair) const;
    void Advance(size_t count);
    void SkipSpaceAndComments();
    void ReadString(twDeclToken& token);
    void ReadBlock(twDeclToken& token);
    void ReadWord(twDeclToken& token);

    const char* text;
    size_t length;
    size_t position = 0;
    int line;
    std::vector<twDeclReadError> errors;
};

// One declaration of a file.
struct twDeclEntry {
    std::string typeWord;  // empty when left out
    std::string name;
    std::string text;  // from the name to the closing brace
    int line;          // the line of the name
};

// Splits a declaration file into its declarations. A malformed part is reported in
// `errors` and skipped; the declarations around it are still read.
std::vector<twDeclEntry> ReadDeclFile(const char* text, size_t length, std::vector<twDeclReadError>& errors);
