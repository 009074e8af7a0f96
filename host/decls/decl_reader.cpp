/*
 * Splits declaration text into entries without understanding the bodies. The tokenizer drops
 * comments and turns strings and <% %> blocks into single tokens, so a brace inside them cannot
 * upset the count. ReadDeclFile gathers words until an opening brace, lets SkipBody find the
 * matching one, and copies the source from the name to that brace. Tokenizer problems collect
 * inside the tokenizer and join the caller's list at the end.
 */
#include "host/decls/decl_reader.h"

#include <algorithm>
#include <cctype>

twDeclTokenizer::twDeclTokenizer(const char* text, size_t length, int firstLine)
    : text(text), length(length), line(firstLine) {}

bool twDeclTokenizer::At(const char* pair) const {
    // Both bytes must lie within the length, as the text need not be zero-terminated.
    return position + 1 < length && text[position] == pair[0] && text[position + 1] == pair[1];
}

// All movement through the text goes through here, which keeps the line count in step with the
// position.
void twDeclTokenizer::Advance(size_t count) {
    for (; count > 0 && position < length; --count)
        if (text[position++] == '\n') ++line;
}

void twDeclTokenizer::SkipSpaceAndComments() {
    while (position < length) {
        if (isspace(static_cast<unsigned char>(text[position]))) {
            Advance(1);
        } else if (At("//")) {
            while (position < length && text[position] != '\n') Advance(1);
        } else if (At("/*")) {
            int startLine = line;
            Advance(2);
            while (position < length && !At("*/")) Advance(1);
            if (position >= length) {
                errors.push_back({startLine, "comment not closed with '*/'"});
                return;
            }
            Advance(2);
        } else {
            return;
        }
    }
}

void twDeclTokenizer::ReadString(twDeclToken& token) {
    token.kind = twDeclTokenKind::String;
    Advance(1);
    // The text leaves out the quotes, though the token's begin and end offsets include them. An
    // unclosed string stops before the newline, so reading resumes on the next line.
    size_t start = position;
    while (position < length && text[position] != '"' && text[position] != '\n') Advance(1);
    token.text.assign(text + start, position - start);
    if (position < length && text[position] == '"')
        Advance(1);
    else
        errors.push_back({token.line, "string not closed on its line"});
}

void twDeclTokenizer::ReadBlock(twDeclToken& token) {
    token.kind = twDeclTokenKind::Block;
    Advance(2);
    size_t start = position;
    while (position < length && !At("%>")) Advance(1);
    token.text.assign(text + start, position - start);
    if (position < length)
        Advance(2);
    else
        errors.push_back({token.line, "block not closed with '%>'"});
}

void twDeclTokenizer::ReadWord(twDeclToken& token) {
    token.kind = twDeclTokenKind::Word;
    size_t start = position;
    while (position < length) {
        char c = text[position];
        // A lone slash does not end a word: "maps/a" is one word, while "maps/a//b" gives "maps/a"
        // and a comment. Next has already ruled out these stops at the first character, so a word
        // is never empty and reading moves on.
        bool delimiter = c == '{' || c == '}' || c == ',' || c == '"';
        if (isspace(static_cast<unsigned char>(c)) || delimiter || At("//") || At("/*")) break;
        Advance(1);
    }
    token.text.assign(text + start, position - start);
}

twDeclToken twDeclTokenizer::Next() {
    SkipSpaceAndComments();
    twDeclToken token;
    token.line = line;
    token.begin = position;
    if (position >= length) {
        token.end = position;
        return token;
    }
    char c = text[position];
    if (c == '{' || c == '}' || c == ',') {
        token.kind =
            c == '{' ? twDeclTokenKind::OpenBrace : (c == '}' ? twDeclTokenKind::CloseBrace : twDeclTokenKind::Comma);
        token.text.assign(1, c);
        Advance(1);
    } else if (c == '"') {
        ReadString(token);
    } else if (At("<%")) {
        ReadBlock(token);
    } else {
        ReadWord(token);
    }
    token.end = position;
    return token;
}

namespace {

bool IsHeaderWord(const twDeclToken& token) {
    return token.kind == twDeclTokenKind::Word || token.kind == twDeclTokenKind::String;
}

// Reads up to the brace that closes the one just read; false at the end of the text.
bool SkipBody(twDeclTokenizer& tokens, twDeclToken& closing) {
    // Starts at 1 for the brace already read: in "{ { } }" the depth goes 1, 2, 1, 0.
    int depth = 1;
    while (depth > 0) {
        closing = tokens.Next();
        if (closing.kind == twDeclTokenKind::End) return false;
        if (closing.kind == twDeclTokenKind::OpenBrace) ++depth;
        if (closing.kind == twDeclTokenKind::CloseBrace) --depth;
    }
    return true;
}

}  // namespace

std::vector<twDeclEntry> ReadDeclFile(const char* text, size_t length, std::vector<twDeclReadError>& errors) {
    std::vector<twDeclEntry> entries;
    twDeclTokenizer tokens(text, length);
    std::vector<twDeclToken> header;
    for (twDeclToken token = tokens.Next(); token.kind != twDeclTokenKind::End; token = tokens.Next()) {
        if (IsHeaderWord(token)) {
            header.push_back(token);
            continue;
        }
        if (token.kind != twDeclTokenKind::OpenBrace) {
            errors.push_back({token.line, "unexpected '" + (token.kind == twDeclTokenKind::Block ? "<%" : token.text) +
                                              "' outside a declaration"});
            header.clear();
            continue;
        }
        twDeclToken closing;
        if (!SkipBody(tokens, closing)) {
            errors.push_back({token.line, "'{' not closed before the end of the file"});
            break;
        }
        // Checked after the body is skipped, so the contents of a malformed declaration are not
        // taken for new headers.
        if (header.empty() || header.size() > 2) {
            errors.push_back({token.line, header.empty() ? "'{' without a declaration name"
                                                         : "more than a type and a name before '{': '" +
                                                               header.front().text + "' ..."});
        } else {
            // From "table fog { 1 }" the header holds two words, giving the type word "table", the
            // name "fog" and the text "fog { 1 }". With one word the type is left empty for the
            // caller to fill in.
            const twDeclToken& name = header.back();
            entries.push_back({header.size() == 2 ? header.front().text : "", name.text,
                               std::string(text + name.begin, closing.end - name.begin), name.line});
        }
        header.clear();
    }
    if (!header.empty())
        errors.push_back({header.front().line, "'" + header.front().text + "' is not followed by '{'"});
    for (const twDeclReadError& error : tokens.Errors()) errors.push_back(error);
    // Puts the tokenizer's errors among the others by line; the stable sort keeps errors of one
    // line in the order they were added.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const twDeclReadError& a, const twDeclReadError& b) { return a.line < b.line; });
    return entries;
}
