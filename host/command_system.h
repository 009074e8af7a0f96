#pragma once
// twCommandSystem: the console commands and the command buffer. A typed command
// line is split into words (double quotes group words); ';' separates commands.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "api/host_commands.h"

class twCommandSystem : public HostCommandSystem {
public:
    using Handler = std::function<void(const veCmdArgs&)>;

    void AddCommand(const char* name, veCommandFunction handler, int flags, const char* description,
                    veCompletionFunction completion) override;
    void RemoveCommand(const char* name) override;
    void BufferCommandText(int mode, const char* text) override;

    // Host commands may be any callable.
    void AddHostCommand(const std::string& name, Handler handler, const std::string& description);
    bool HasCommand(const std::string& name) const;
    // Every command's name and description, by name.
    std::vector<std::pair<std::string, std::string>> List() const;

    // Splits text into command lines, each a list of words.
    static std::vector<std::vector<std::string>> Tokenize(const std::string& text);
    // Runs one command; false when no command has that name.
    [[nodiscard]] bool Execute(const std::vector<std::string>& words);
    // Takes the buffered text, leaving the buffer empty.
    std::string TakeBuffer();

private:
    struct Command {
        std::string name;
        Handler handler;
        std::string description;
        bool lasting = false;  // RemoveCommand leaves it
    };
    std::map<std::string, Command> commands;  // keyed by lower-case name
    std::string buffer;
};
