// twhost: loads the tool module and runs console commands against game folders.
//   twhost [--game DIR]... [--save DIR] [--set NAME=VALUE]... [--module PATH]
//          [--developer] [--verbose] [--preview] [--jobs N] [--version] [command words ...]
// Exit status: 0 when every command ran, 1 when the host met an error, 2 for a
// bad command line.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "host/host.h"
#include "host/job_runner.h"
#include "host/program_files.h"

namespace {

// One word is a whole command line as the user quoted it; several words are
// joined, keeping a word with spaces in it as one word.
std::string JoinWords(const std::vector<std::string>& words) {
    if (words.size() == 1) return words[0];
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += ' ';
        bool quote = word.empty() || word.find_first_of(" \t\"") != std::string::npos;
        text += quote ? "\"" + word + "\"" : word;
    }
    return text;
}

// Every game folder must be a folder we can read.
std::string CheckFolder(const std::string& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return "'" + folder + "' is not a folder";
    std::filesystem::directory_iterator probe(folder, error);
    if (error) return "cannot read '" + folder + "': " + error.message();
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"twhost: runs the Tilewright tool module headless"};
    twHostOptions options;
    std::vector<std::string> settings;
    app.add_option("--game", options.gameFolders, "add a game folder to the search path (repeatable)")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check([](const std::string& folder) { return CheckFolder(folder); });
    app.add_option("--save", options.savePath, "folder that every write lands in (fs_savepath)");
    app.add_option("--base", options.baseFolder, "the data folder searched last")->check([](const std::string& folder) {
        return CheckFolder(folder);
    });
    app.add_option("--set", settings, "set a console variable, NAME=VALUE (repeatable)")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--module", options.modulePath, "load this module instead of the one beside twhost");
    app.add_flag("--developer", options.developer, "show the developer-only console channels");
    app.add_flag("--verbose", options.verbose, "print the GL renderer and extensions");
    app.add_flag("--preview", options.preview, "write a PNG preview of every Broadmap block written");
    int jobs = 1;
    app.add_option("--jobs", jobs, "run the tilewright command's blocks in N processes at once")
        ->check(CLI::PositiveNumber);
    app.set_version_flag(
        "--version", "twhost " + VersionText() + "\nmodule: " + DefaultModulePath() + "\nbase: " + DefaultBaseFolder(),
        "print the version, the git revision built, and where the module and base/ are found");
    // The first word that is not a host option starts the console command line.
    app.prefix_command();
    app.footer(
        "The words after the options are one console command line; ';' separates several.\n"
        "Without them twhost reads command lines from standard input.");
    try {
        app.parse(argc, argv);
        for (const std::string& setting : settings) {
            size_t equals = setting.find('=');
            if (equals == std::string::npos || equals == 0)
                throw CLI::ValidationError("--set", "expected NAME=VALUE, got '" + setting + "'");
            options.variables.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
        }
        // Console commands never start with "--": such a word is a host option we don't know.
        if (!app.remaining().empty() && app.remaining()[0].rfind("--", 0) == 0)
            throw CLI::ExtrasError({app.remaining()[0]});
    } catch (const CLI::ParseError& error) {
        int status = app.exit(error);
        return status == 0 ? 0 : 2;
    }
    std::vector<std::string> commandWords = app.remaining();
    if (jobs > 1) {
        twConsole console;
        twFileSystem files(console, options.savePath, options.gameFolders,
                           options.baseFolder.empty() ? DefaultBaseFolder() : options.baseFolder);
        return twJobRunner::RunCommandLine(argc, argv, commandWords, jobs, files);
    }
    options.variables.emplace_back("fs_savepath", options.savePath);

    twHost host(options);
    if (!host.LoadModule()) return 1;
    if (commandWords.empty())
        host.RunInteractive();
    else
        host.RunCommandText(JoinWords(commandWords));
    return host.ExitStatus();
}
