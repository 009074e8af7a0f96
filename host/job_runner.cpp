#include "host/job_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "host/console.h"
#include "host/file_system.h"
#include "host/manifest.h"
#include "host/preview_writer.h"

extern char** environ;

namespace {

constexpr long long blockSize = 4096;
// Above this the compile refuses the resolution; the job split leaves it to say so.
constexpr long long largestResolution = 1 << 24;

// The compile command's option words: one leading '-' optional, case ignored.
bool IsOption(const std::string& word, const char* name) {
    const char* text = word.c_str();
    if (*text == '-') ++text;
    return strcasecmp(text, name) == 0;
}

long long Number(const std::string& word) { return strtoll(word.c_str(), nullptr, 0); }

// A half-open block range clamped into a grid of `blocks` as the compile
// command clamps -rx and -ry.
struct BlockRange {
    long long start = -1, end = 8192;
    void Clamp(long long blocks) {
        start = start < 0 ? 0 : std::min(start, blocks - 1);
        end = end < 1 ? 1 : std::min(end, blocks);
    }
    long long Size() const { return std::max(end - start, 0LL); }
    // The range cut into `parts` contiguous runs whose lengths differ by one
    // at most, the longer first.
    std::vector<BlockRange> Runs(long long parts) const {
        std::vector<BlockRange> runs;
        long long first = start;
        for (long long part = 0; part < parts; ++part) {
            long long length = ShareOf(Size(), parts, part);
            runs.push_back({first, first + length});
            first += length;
        }
        return runs;
    }
    // The part'th of `total` shared into `parts` counts, the larger first.
    static long long ShareOf(long long total, long long parts, long long part) {
        return total / parts + (part < total % parts ? 1 : 0);
    }
};

// What the split needs of a tilewright command's words.
struct ParsedCommand {
    std::vector<std::string> keptWords;          // the options but the range and the whole-terrain passes
    std::vector<std::string> surfaceTypeWords;   // -stm, -debugstm
    std::vector<std::string> detailWords;        // -dtm
    long long resolution = blockSize;
    BlockRange rows, columns;
    bool noTextures = false;
};

bool ParseCommand(const std::vector<std::string>& words, ParsedCommand& command, std::string& error) {
    if (words.size() < 2 || !IsOption(words[0], "tilewright") || words[0][0] == '-' || words.back()[0] == '-') {
        error = "--jobs runs one tilewright command that names a map";
        return false;
    }
    for (const std::string& word : words)
        if (word.find_first_of(";\n") != std::string::npos) {
            error = "--jobs runs one tilewright command, not several";
            return false;
        }
    for (size_t index = 1; index + 1 < words.size(); ++index) {
        const std::string& word = words[index];
        // Value words are read only before the map word; an option short of
        // them is kept for the compile to report.
        if (IsOption(word, "r") && index + 2 < words.size()) {
            command.resolution = std::max(Number(words[index + 1]) / blockSize * blockSize, blockSize);
            command.keptWords.push_back(word);
            command.keptWords.push_back(words[++index]);
        } else if ((IsOption(word, "rx") || IsOption(word, "ry")) && index + 3 < words.size()) {
            BlockRange& range = IsOption(word, "rx") ? command.rows : command.columns;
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
    long long blocks = std::min(command.resolution, largestResolution) / blockSize;
    command.rows.Clamp(blocks);
    command.columns.Clamp(blocks);
    return true;
}

std::string RangeText(const BlockRange& rows, const BlockRange& columns) {
    return "( " + std::to_string(rows.start) + ", " + std::to_string(columns.start) + " ) to ( " +
           std::to_string(rows.end) + ", " + std::to_string(columns.end) + " )";
}

twJobRunner::Job MakeJob(const std::vector<std::string>& words, const ParsedCommand& command, const BlockRange& rows,
                         const BlockRange& columns) {
    twJobRunner::Job job;
    job.commandWords.push_back(words.front());
    job.commandWords.insert(job.commandWords.end(), command.keptWords.begin(), command.keptWords.end());
    for (const std::string& word : {std::string("-rx"), std::to_string(rows.start), std::to_string(rows.end),
                                    std::string("-ry"), std::to_string(columns.start), std::to_string(columns.end)})
        job.commandWords.push_back(word);
    job.commandWords.push_back(words.back());
    job.what = "blocks " + RangeText(rows, columns);
    job.blocks = size_t(rows.Size() * columns.Size());
    return job;
}

// Whole-terrain passes, given by their words, without the blocks.
twJobRunner::Job WholeTerrainJob(const std::vector<std::string>& words, const ParsedCommand& command,
                                 const std::vector<std::string>& passWords) {
    twJobRunner::Job job;
    job.commandWords.push_back(words.front());
    job.commandWords.insert(job.commandWords.end(), command.keptWords.begin(), command.keptWords.end());
    job.commandWords.push_back("-notex");
    job.commandWords.insert(job.commandWords.end(), passWords.begin(), passWords.end());
    job.commandWords.push_back(words.back());
    job.what = "the whole-terrain passes";
    for (const std::string& word : passWords) job.what += " " + word;
    job.rendersBlocks = false;
    return job;
}

}  // namespace

std::vector<twJobRunner::Job> twJobRunner::Split(const std::vector<std::string>& commandWords, int jobs,
                                                 std::string& error) {
    ParsedCommand command;
    if (!ParseCommand(commandWords, command, error)) return {};
    long long rows = command.rows.Size(), columns = command.columns.Size();
    long long shares = std::min<long long>(jobs, rows * columns);
    // Nothing to share out: the command runs as given, in one job.
    if (command.noTextures || command.resolution > largestResolution || shares <= 1) {
        Job whole;
        whole.commandWords = commandWords;
        whole.what = "blocks " + RangeText(command.rows, command.columns);
        whole.blocks = command.noTextures ? 0 : size_t(command.rows.Size() * command.columns.Size());
        return {whole};
    }
    std::vector<Job> split;
    auto add = [&](const BlockRange& rowRun, const BlockRange& columnRun) {
        split.push_back(MakeJob(commandWords, command, rowRun, columnRun));
    };
    if (shares <= rows) {
        for (const BlockRange& rowRun : command.rows.Runs(shares)) add(rowRun, command.columns);
    } else {
        for (long long row = 0; row < rows; ++row) {
            BlockRange oneRow{command.rows.start + row, command.rows.start + row + 1};
            for (const BlockRange& columnRun : command.columns.Runs(BlockRange::ShareOf(shares, rows, row)))
                add(oneRow, columnRun);
        }
    }
    for (const std::vector<std::string>* passWords : {&command.surfaceTypeWords, &command.detailWords})
        if (!passWords->empty()) split.push_back(WholeTerrainJob(commandWords, command, *passWords));
    return split;
}

namespace {

// The environment of a job: this one, with `threads` llvmpipe threads unless it says otherwise.
std::vector<char*> JobEnvironment(std::string& threads) {
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) environment.push_back(*variable);
    if (getenv("LP_NUM_THREADS") == nullptr) environment.push_back(threads.data());
    environment.push_back(nullptr);
    return environment;
}

// Starts a job with its output going to `output`; the process id, or -1.
pid_t StartJob(const std::string& hostPath, const std::vector<std::string>& hostArguments, const twJobRunner::Job& job,
               int output, std::vector<char*>& environment) {
    std::vector<std::string> words{hostPath};
    words.insert(words.end(), hostArguments.begin(), hostArguments.end());
    if (!job.manifestPath.empty()) words.insert(words.end(), {"--manifest", job.manifestPath});
    words.insert(words.end(), job.commandWords.begin(), job.commandWords.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
    pid_t process = -1;
    int failure = posix_spawn(&process, hostPath.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    return failure == 0 ? process : -1;
}

// Everything the job printed so far. Read at offsets: the job writes through
// the same open file, so its position must not move.
std::string Output(int output) {
    std::string text;
    char buffer[65536];
    for (ssize_t length; (length = pread(output, buffer, sizeof(buffer), off_t(text.size()))) > 0;)
        text.append(buffer, size_t(length));
    return text;
}

// How often part occurs in text.
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// "--- job 2 of 5: blocks ( 0, 1 ) to ( 1, 2 )<what happened> ---", a line of the run's output.
std::string JobLine(const std::vector<twJobRunner::Job>& jobs, size_t index, const std::string& happened) {
    return "--- job " + std::to_string(index + 1) + " of " + std::to_string(jobs.size()) + ": " + jobs[index].what +
           happened + " ---\n";
}

// A job's exit status: its own, or 1 when it did not exit by itself.
int JobStatus(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 1; }

// llvmpipe threads for each block job: the cores shared among them.
std::string ThreadsPerBlockJob(const std::vector<twJobRunner::Job>& jobs) {
    long long blockJobs =
        std::count_if(jobs.begin(), jobs.end(), [](const twJobRunner::Job& job) { return job.rendersBlocks; });
    long long cores = std::max(1u, std::thread::hardware_concurrency());
    return "LP_NUM_THREADS=" + std::to_string(std::max(1LL, cores / std::max(1LL, blockJobs)));
}

// The host arguments less those the run answers for itself: --jobs, and the
// manifest and log, which the run writes once.
std::vector<std::string> JobHostArguments(int argc, char** argv, int commandWords) {
    std::vector<std::string> kept;
    for (int index = 1; index < argc - commandWords; ++index) {
        std::string word = argv[index];
        bool dropped = false;
        for (const char* option : {"--jobs", "--manifest", "--log"}) {
            if (word == option) {
                ++index;
                dropped = true;
            }
            dropped = dropped || word.rfind(std::string(option) + "=", 0) == 0;
        }
        if (!dropped) kept.push_back(word);
    }
    // A job leaves the map-wide previews to the run.
    kept.push_back("--job");
    return kept;
}

// The jobs' manifests, read; a job without one makes the run's manifest a
// failed one that says so.
twManifest MergedManifest(const std::vector<twJobRunner::Job>& jobs, const std::vector<std::string>& commandLine,
                          twConsole& console) {
    std::vector<twManifest> read;
    std::string missing;
    for (size_t index = 0; index < jobs.size(); ++index) {
        twManifest manifest;
        std::string error;
        if (ReadManifest(jobs[index].manifestPath, manifest, error)) {
            read.push_back(std::move(manifest));
        } else {
            console.Warning("job %zu of %zu (%s): %s", index + 1, jobs.size(), jobs[index].what.c_str(), error.c_str());
            if (missing.empty())
                missing = "job " + std::to_string(index + 1) + " (" + jobs[index].what + ") wrote no manifest";
        }
    }
    twManifest merged = MergeJobManifests(read, commandLine);
    if (!missing.empty() && merged.succeeded) {
        merged.succeeded = false;
        merged.failure = missing;
    }
    return merged;
}

// Every file the jobs' manifests list.
std::vector<std::string> WrittenNames(const twManifest& manifest) {
    std::vector<std::string> names;
    for (const twManifest::Block& block : manifest.blocks)
        for (const twManifest::File& file : block.files) names.push_back(file.name);
    for (const twManifest::File& file : manifest.files) names.push_back(file.name);
    return names;
}

// A started job: its process (-1 once it ended or when it could not start),
// the file its output goes to, and the blocks it said it wrote.
struct Running {
    pid_t process;
    int output;
    size_t blocksWritten = 0;
};

// What a job prints for every block written (the console's log form).
const char* const writtenBlockText = ") written in ";
constexpr useconds_t progressMicroseconds = 250000;

// On a terminal, the run's progress as the status line: the blocks the jobs
// say they wrote and the jobs still running.
void ShowProgress(const std::vector<twJobRunner::Job>& jobs, std::vector<Running>& running, twConsole& console) {
    if (!console.HasStatusLine()) return;
    size_t written = 0, blocks = 0, stillRunning = 0;
    for (size_t index = 0; index < jobs.size(); ++index) {
        Running& job = running[index];
        if (job.process >= 0) {
            job.blocksWritten = Count(Output(job.output), writtenBlockText);
            ++stillRunning;
        }
        written += job.blocksWritten;
        blocks += jobs[index].blocks;
    }
    console.ShowStatus("--jobs: " + std::to_string(written) + " / " + std::to_string(blocks) + " blocks written, " +
                       std::to_string(stillRunning) + " of " + std::to_string(jobs.size()) + " jobs running");
}

// A folder of its own for the jobs' manifests, removed with it.
class ManifestFolder {
public:
    ManifestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "twhost-jobs-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ManifestFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

}  // namespace

int twJobRunner::Run(const std::string& hostPath, const std::vector<std::string>& hostArguments,
                     const std::vector<Job>& jobs, twConsole& console) {
    std::string blockThreads = ThreadsPerBlockJob(jobs), oneThread = "LP_NUM_THREADS=1";
    std::vector<char*> blockEnvironment = JobEnvironment(blockThreads),
                       wholeTerrainEnvironment = JobEnvironment(oneThread);
    std::vector<Running> running;
    int worst = 0;
    for (size_t index = 0; index < jobs.size(); ++index) {
        char outputName[] = "/tmp/twhost-job-XXXXXX";
        int output = mkstemp(outputName);
        if (output >= 0) unlink(outputName);
        std::vector<char*>& environment = jobs[index].rendersBlocks ? blockEnvironment : wholeTerrainEnvironment;
        pid_t process = output >= 0 ? StartJob(hostPath, hostArguments, jobs[index], output, environment) : -1;
        if (process >= 0) {
            console.Printf("%s", JobLine(jobs, index, "").c_str());
        } else {
            console.Warning("%s", JobLine(jobs, index, ": could not be started").c_str());
            worst = std::max(worst, 1);
            if (output >= 0) close(output);
        }
        running.push_back({process, output});
    }
    size_t left =
        size_t(std::count_if(running.begin(), running.end(), [](const Running& r) { return r.process >= 0; }));
    while (left > 0) {
        int waitStatus = 0;
        pid_t process = waitpid(-1, &waitStatus, WNOHANG);
        if (process < 0) break;
        if (process == 0) {
            ShowProgress(jobs, running, console);
            usleep(progressMicroseconds);
            continue;
        }
        auto job =
            std::find_if(running.begin(), running.end(), [process](const Running& r) { return r.process == process; });
        if (job == running.end()) continue;
        size_t index = size_t(job - running.begin());
        int status = JobStatus(waitStatus);
        std::string output = Output(job->output);
        job->blocksWritten = Count(output, writtenBlockText);
        job->process = -1;
        console.Printf("%s", JobLine(jobs, index, " ended with status " + std::to_string(status)).c_str());
        console.PrintRaw(output);
        close(job->output);
        worst = std::max(worst, status);
        --left;
    }
    console.ShowStatus("");
    return worst;
}

int twJobRunner::RunCommandLine(int argc, char** argv, const std::vector<std::string>& commandWords, int jobs,
                                const RunOutputs& outputs, twConsole& console, twFileSystem& files) {
    std::string error;
    std::vector<Job> split = Split(commandWords, jobs, error);
    if (split.empty()) {
        std::cerr << "twhost: " << error << "\n";
        return 2;
    }
    if (!outputs.logPath.empty() && !console.OpenLog(outputs.logPath, error)) {
        console.PrintError(error);
        return 1;
    }
    ManifestFolder manifests;
    bool wantsManifests = !outputs.manifestPath.empty() || outputs.preview;
    if (wantsManifests && manifests.path.empty()) {
        console.PrintError("cannot make a folder for the jobs' manifests: " + std::string(strerror(errno)));
        return 1;
    }
    for (size_t index = 0; wantsManifests && index < split.size(); ++index)
        split[index].manifestPath = manifests.path + "/job" + std::to_string(index + 1) + ".json";
    std::error_code ignored;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ignored);
    veFileLock* mapLock = files.LockFile((commandWords.back() + ".lock").c_str());
    if (mapLock == nullptr) {
        std::cerr << "twhost: not compiling '" << commandWords.back() << "'\n";
        return 1;
    }
    files.LendLock(mapLock);
    int status = Run(self.empty() ? argv[0] : self.string(), JobHostArguments(argc, argv, int(commandWords.size())),
                     split, console);
    if (wantsManifests) {
        twManifest merged = MergedManifest(split, std::vector<std::string>(argv, argv + argc), console);
        if (outputs.preview) twPreviewWriter(console, files).WriteMapPictures(WrittenNames(merged));
        if (!outputs.manifestPath.empty() && !WriteFileAtomically(outputs.manifestPath, ManifestJson(merged), error)) {
            console.PrintError("manifest: " + error);
            status = std::max(status, 1);
        }
    }
    files.UnlockFile(mapLock);
    return status;
}
