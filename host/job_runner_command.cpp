/*
 * Reads one tilewright command and builds narrower commands from it. Parse sorts the words: ranges
 * become numbers, whole-terrain passes go to lists of their own, and the rest is kept in order.
 * BlockWords and WholeTerrainWords then put the kept words between the command and the map, so
 * they need a successful Parse first.
 */
#include "host/job_runner_command.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The compile command's option words: one leading '-' optional, case ignored.
bool IsOption(const std::string& word, const char* name) {
    const char* text = word.c_str();
    if (*text == '-') ++text;
    return strcasecmp(text, name) == 0;
}

// Base 0 also accepts hex and octal: "0x10" is 16 and "010" is 8. A word that is no number gives
// 0.
long long Number(const std::string& word) { return strtoll(word.c_str(), nullptr, 0); }

}  // namespace

// Needs at least one block. With 4 blocks the default -1 to 8192 becomes 0 to 4, and 9 to 10
// becomes 3 to 4. A reversed range such as 3 to 1 stays reversed, and Size makes it 0.
void twBlockRange::Clamp(long long blocks) {
    start = start < 0 ? 0 : std::min(start, blocks - 1);
    end = end < 1 ? 1 : std::min(end, blocks);
}

long long twBlockRange::Size() const { return std::max(end - start, 0LL); }

bool twCompileCommand::Parse(const std::vector<std::string>& words, twCompileCommand& command, std::string& error) {
    if (words.size() < 2 || !IsOption(words[0], "tilewright") || words[0][0] == '-' || words.back()[0] == '-') {
        error = "expected one tilewright command that names a map";
        return false;
    }
    for (const std::string& word : words)
        if (word.find_first_of(";\n") != std::string::npos) {
            error = "expected one tilewright command, not several";
            return false;
        }
    command = twCompileCommand();
    command.words = words;
    for (size_t index = 1; index + 1 < words.size(); ++index) {
        const std::string& word = words[index];
        // Value words are read only before the map word; an option short of
        // them is kept for the compile to report.
        if (IsOption(word, "r") && index + 2 < words.size()) {
            // Rounds down to whole blocks, at least one: 10000 becomes 8192 and 100 becomes 4096.
            // The kept words hold the value as typed.
            command.resolution = std::max(Number(words[index + 1]) / blockSize * blockSize, blockSize);
            command.keptWords.push_back(word);
            command.keptWords.push_back(words[++index]);
        } else if ((IsOption(word, "rx") || IsOption(word, "ry")) && index + 3 < words.size()) {
            twBlockRange& range = IsOption(word, "rx") ? command.rows : command.columns;
            range.start = Number(words[++index]);
            range.end = Number(words[++index]);
        } else if (IsOption(word, "stm") || IsOption(word, "debugstm")) {
            command.surfaceTypeWords.push_back(word);
        } else if (IsOption(word, "dtm")) {
            command.detailWords.push_back(word);
        } else {
            command.noTextures = command.noTextures || IsOption(word, "notex");
            command.keptWords.push_back(word);
        }
    }
    // Clamping waits for the end of the loop because -rx may come before -r.
    long long blocks = std::min(command.resolution, largestResolution) / blockSize;
    command.rows.Clamp(blocks);
    command.columns.Clamp(blocks);
    return true;
}

// Only a dot after the last slash starts an extension: "v1.2\town.map" becomes "maps/v1.2/town".
std::string twCompileCommand::MapName(const std::string& mapWord) {
    std::string name = mapWord;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (strncasecmp(name.c_str(), "maps", 4) != 0) name = "maps/" + name;
    size_t dot = name.rfind('.'), slash = name.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name;
}

// The command's own -rx and -ry were never kept, so the rectangle's are the only ones. The map
// goes last, where Parse expects it.
std::vector<std::string> twCompileCommand::BlockWords(const twBlockRange& rowRange,
                                                      const twBlockRange& columnRange) const {
    std::vector<std::string> result{words.front()};
    result.insert(result.end(), keptWords.begin(), keptWords.end());
    for (const std::string& word :
         {std::string("-rx"), std::to_string(rowRange.start), std::to_string(rowRange.end), std::string("-ry"),
          std::to_string(columnRange.start), std::to_string(columnRange.end)})
        result.push_back(word);
    result.push_back(words.back());
    return result;
}

// Carries no range, even if the command gave one.
std::vector<std::string> twCompileCommand::WholeTerrainWords(const std::vector<std::string>& passWords) const {
    std::vector<std::string> result{words.front()};
    result.insert(result.end(), keptWords.begin(), keptWords.end());
    result.push_back("-notex");
    result.insert(result.end(), passWords.begin(), passWords.end());
    result.push_back(words.back());
    return result;
}
