// twhost: loads the tool module and runs console commands against game folders.
//   twhost [--game DIR]... [--save DIR] [--set NAME=VALUE]... [--module PATH]
//          [--developer] [--verbose] [--quiet] [--strict] [--log FILE]
//          [--manifest FILE] [--preview] [--jobs N [--job-index K]] [--version] [command words ...]
//   twhost [--game DIR]... [--base DIR] --plan-jobs N tilewright ... MAP
//   twhost --check-jobs PLAN | --collect PLAN [--manifest FILE]
// The command words are passed on as words: a word is one argument even when it
// holds spaces, quotes or ';', so no argument can become a second command. A word
// that is only ";" (quoted for the shell) separates commands. Typed lines on
// standard input are split into words as a console does.
// Exit status: 0 when every command succeeded, 1 when a command failed, 2 for a
// bad command line, 3 when --strict is given and a warning was printed.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "host/host.h"
#include "host/job_runner.h"
#include "host/job_runner_collect.h"
#include "host/program_files.h"

namespace {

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
    int jobIndex = -1;
    app.add_option("--job-index", jobIndex,
                   "with --jobs N: run only job K (from 0) of the split, keeping the blocks "
                   "its earlier run vouches for in --manifest")
        ->check(CLI::NonNegativeNumber)
        ->needs("--jobs");
    int planJobs = 0;
    app.add_option("--plan-jobs", planJobs,
                   "print how --jobs N shares the tilewright command out, as JSON; compiles "
                   "nothing")
        ->check(CLI::PositiveNumber);
    std::string checkPlan, collectPlan;
    app.add_option("--check-jobs", checkPlan, "print, as JSON, which jobs of a farm plan are complete and why not");
    app.add_option("--collect", collectPlan,
                   "check a farm plan's blocks, gather them into its save folder and write the map manifest and "
                   "preview");
    // How --jobs starts each of its processes; not for people.
    app.add_flag("--job", options.job)->group("");
    app.set_version_flag(
        "--version", "twhost " + VersionText() + "\nmodule: " + DefaultModulePath() + "\nbase: " + DefaultBaseFolder(),
        "print the version, the git revision built, and where the module and base/ are found");
    app.add_flag("--quiet", options.quiet, "print only warnings, errors and the warning summaries");
    app.add_flag("--strict", options.strict, "fail the run with exit status 3 when any warning is printed");
    std::string logPath;
    app.add_option("--log", logPath, "copy everything printed to this file");
    app.add_option("--manifest", options.manifestPath,
                   "write a JSON record of each compile (files, checksums, times, warnings, inputs) to this file");
    bool help = false;
    app.set_help_flag();
    app.add_flag("-h,--help", help, "print this help, the console commands and the console variables");
    // The first word that is not a host option starts the console command line.
    app.prefix_command();
    app.footer(
        "The words after the options are one console command, each word one argument; a word ';'\n"
        "separates commands. Without them twhost reads command lines from standard input.\n"
        "Exit status: 0 every command succeeded, 1 a command failed, 2 bad command line,\n"
        "3 --strict and a warning was printed.\n"
        "A map can be compiled on a farm as jobs (scripts/tilewright-farm): --plan-jobs N shows the split,\n"
        "--jobs N --job-index K runs one job, --check-jobs PLAN and --collect PLAN check and gather them.");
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
        return status == 0 ? EXIT_SUCCEEDED : EXIT_BAD_OPTIONS;
    }
    std::vector<std::string> commandWords = app.remaining();
    if (jobs > 1 || jobIndex >= 0 || planJobs > 0 || !checkPlan.empty() || !collectPlan.empty()) {
        twConsole console;
        console.SetQuiet(options.quiet);
        if (!checkPlan.empty()) return CheckFarmJobs(checkPlan, console);
        if (!collectPlan.empty()) return CollectFarm(collectPlan, options.manifestPath, {argv, argv + argc}, console);
        twFileSystem files(console, options.savePath, options.gameFolders,
                           options.baseFolder.empty() ? DefaultBaseFolder() : options.baseFolder);
        if (planJobs > 0) return twJobRunner::PrintPlan(commandWords, planJobs, files);
        return twJobRunner::RunCommandLine(argc, argv, commandWords, jobs, jobIndex,
                                           {options.manifestPath, logPath, options.preview}, console, files);
    }
    options.variables.emplace_back("fs_savepath", options.savePath);
    options.commandLine.assign(argv, argv + argc);

    twHost host(options);
    std::string logError;
    if (!logPath.empty() && !host.console.OpenLog(logPath, logError)) {
        host.console.PrintError(logError);
        return EXIT_FAILED;
    }
    if (help) std::cout << app.help() << std::flush;
    if (!host.LoadModule()) return EXIT_FAILED;
    if (help) {
        host.PrintCommandsAndVariables();
        return EXIT_SUCCEEDED;
    }
    if (commandWords.empty())
        host.RunInteractive();
    else
        host.RunCommandWords(commandWords);
    return host.ExitStatus();
}
