/*
 * Keeps the commands in a map by lower-case name and collects buffered text until the host takes
 * it. Text passes from TakeBuffer through Tokenize to Execute, one word list at a time; buffering
 * text runs nothing by itself. Names are matched without regard to case, but List shows them as
 * they were registered.
 */
#include "host/command_system.h"

#include <cctype>

namespace {
std::string Key(const std::string& name) {
    std::string key = name;
    for (char& c : key) c = char(tolower(static_cast<unsigned char>(c)));
    return key;
}
}  // namespace

void twCommandSystem::AddCommand(const char* name, veCommandFunction handler, int flags, const char* description,
                                 veCompletionFunction completion) {
    // Must be read before AddHostCommand, which replaces the whole entry and resets the flag. A
    // lasting command therefore stays lasting when it is added again without the flag.
    bool lasting = (flags & CMD_FL_LASTING) != 0 || (HasCommand(name) && commands[Key(name)].lasting);
    AddHostCommand(name, handler, description ? description : "");
    commands[Key(name)].lasting = lasting;
}

void twCommandSystem::RemoveCommand(const char* name) {
    auto found = commands.find(Key(name));
    if (found != commands.end() && !found->second.lasting) commands.erase(found);
}

// No separator is added: the caller's text must bring its own newline or ';'.
void twCommandSystem::BufferCommandText(int mode, const char* text) { buffer += text; }

void twCommandSystem::AddHostCommand(const std::string& name, Handler handler, const std::string& description) {
    commands[Key(name)] = Command{name, std::move(handler), description};
}

std::vector<std::pair<std::string, std::string>> twCommandSystem::List() const {
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto& [key, command] : commands) list.emplace_back(command.name, command.description);
    return list;
}

bool twCommandSystem::HasCommand(const std::string& name) const { return commands.count(Key(name)) != 0; }

// For example, say "b c"; quit gives {say, b c} and {quit}. An unclosed quote runs to the end of
// the text, taking in newlines and semicolons.
std::vector<std::vector<std::string>> twCommandSystem::Tokenize(const std::string& text) {
    std::vector<std::vector<std::string>> lines(1);
    std::string word;
    bool inWord = false, quoted = false;
    auto endWord = [&] {
        if (inWord) lines.back().push_back(word);
        word.clear();
        inWord = false;
    };
    for (char c : text) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            // Setting inWord here lets "" count as an empty word. Quotes do not end a word, so a"b
            // c"d is a single one.
            quoted = inWord = true;
        } else if (c == ';' || c == '\n') {
            endWord();
            // A new line is opened only after a filled one, so ";;" yields no empty commands.
            if (!lines.back().empty()) lines.emplace_back();
        } else if (isspace(static_cast<unsigned char>(c))) {
            endWord();
        } else {
            word += c;
            inWord = true;
        }
    }
    endWord();
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

bool twCommandSystem::Execute(const std::vector<std::string>& words) {
    if (words.empty()) return true;
    auto found = commands.find(Key(words[0]));
    if (found == commands.end()) return false;
    // The pointers borrow from words, so a handler must copy what it wants to keep after the call.
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    // The handler may remove commands, including itself: keep it alive while it runs.
    Handler handler = found->second.handler;
    handler(veCmdArgs(int(argv.size()), argv.data()));
    return true;
}

std::string twCommandSystem::TakeBuffer() {
    std::string text;
    // The buffer is empty before the caller runs the text, so whatever those commands buffer waits
    // for the next take.
    text.swap(buffer);
    return text;
}
