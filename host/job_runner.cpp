/*
 * Cuts one compile command into jobs, runs them at once as child processes of this executable, and
 * merges what they leave behind. RunCommandLine parses the words, has them split, may narrow the
 * split to one job and drop blocks already finished, takes the map's lock and hands the jobs to
 * Run. Run polls its children, keeps one RunningJob per job and starts a job's next part when the
 * last one ended. Children report back through their exit status, a shared output file and
 * manifest files. Splitting and resuming both number blocks by row-major index into the command's
 * range, counted from 0.
 */
#include "host/job_runner.h"

#include <fcntl.h>
#include <signal.h>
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

#include "api/output_names.h"
#include "host/console.h"
#include "host/file_system.h"
#include "host/job_runner_collect.h"
#include "host/manifest.h"
#include "host/preview_writer.h"

// POSIX leaves this declaration to the program; JobEnvironment reads it to pass this process's
// variables on.
extern char** environ;

namespace {

// The ends are printed as stored, one past the last block, so the single block 0, 0 reads "( 0, 0
// ) to ( 1, 1 )".
std::string RangeText(const twBlockRange& rows, const twBlockRange& columns) {
    return "( " + std::to_string(rows.start) + ", " + std::to_string(columns.start) + " ) to ( " +
           std::to_string(rows.end) + ", " + std::to_string(columns.end) + " )";
}

// The part'th of `total` shared into `parts` counts, the larger first.
long long ShareOf(long long total, long long parts, long long part) {
    // The first total % parts shares get one extra: 10 in 4 parts gives 3, 3, 2, 2. The shares add
    // up to the total exactly, so SplitCommand covers every block once. `parts` must not be zero.
    return total / parts + (part < total % parts ? 1 : 0);
}

// The blocks from the first'th to before the end'th of the grid in row-major
// order, as the rectangles the compile accepts: a partial row, whole rows, a
// partial row.
std::vector<twJobRunner::Part> RunParts(const twCompileCommand& command, long long first, long long end) {
    std::vector<twJobRunner::Part> parts;
    long long columns = command.columns.Size();
    // Takes a position and a size relative to the command's range and turns them into absolute
    // half-open ranges by adding the range's starts.
    auto add = [&](long long row, long long rowCount, long long column, long long columnCount) {
        twBlockRange rowRange{command.rows.start + row, command.rows.start + row + rowCount};
        twBlockRange columnRange{command.columns.start + column, command.columns.start + column + columnCount};
        parts.push_back({command.BlockWords(rowRange, columnRange), rowRange, columnRange});
    };
    // With 4 columns, the blocks from 2 to before 13 become row 0 columns 2 to 4, then rows 1 to 3
    // whole, then row 3 column 0 to 1. Each pass moves `first` forward, so the loop ends.
    while (first < end) {
        long long row = first / columns, column = first % columns;
        // Whole rows are taken only from the start of a row and with at least one full row left;
        // otherwise the rest of the current row is cut off first.
        if (column == 0 && end - first >= columns) {
            long long wholeRows = (end - first) / columns;
            add(row, wholeRows, 0, columns);
            first += wholeRows * columns;
        } else {
            // Stops at the end of the row or of the run, whichever comes first, so a run inside
            // one row becomes a single rectangle.
            long long last = std::min(end, (row + 1) * columns);
            add(row, 1, column, last - first);
            first = last;
        }
    }
    return parts;
}

// Sums the rectangles into the job's description and block count. `first` and `end` stay 0 here;
// SplitCommand sets them, since the rectangles do not carry the row-major indices.
twJobRunner::Job BlockJob(std::vector<twJobRunner::Part> parts) {
    twJobRunner::Job job;
    for (const twJobRunner::Part& part : parts) {
        job.what += (job.what.empty() ? "blocks " : ", ") + RangeText(part.rows, part.columns);
        job.blocks += size_t(part.rows.Size() * part.columns.Size());
    }
    job.parts = std::move(parts);
    return job;
}

// Whole-terrain passes, given by their words, without the blocks.
twJobRunner::Job WholeTerrainJob(const twCompileCommand& command, const std::vector<std::string>& passWords) {
    twJobRunner::Job job;
    // The empty ranges stand for "no blocks"; PlanJson leaves them out because rendersBlocks is
    // false.
    job.parts.push_back({command.WholeTerrainWords(passWords), {0, 0}, {0, 0}});
    job.what = "the whole-terrain passes";
    for (const std::string& word : passWords) job.what += " " + word;
    // Also keeps the job out of the count that shares the cores in ThreadsPerBlockJob, and gives
    // it the one-thread environment in Run.
    job.rendersBlocks = false;
    return job;
}

// The order of the result is a contract: an index from the plan must name the same job when it is
// passed as --job-index. Block jobs come first, in row-major order, then the surface-type job,
// then the detail job, so the list can be up to two longer than `jobs`.
std::vector<twJobRunner::Job> SplitCommand(const twCompileCommand& command, int jobs) {
    long long blocks = command.rows.Size() * command.columns.Size();
    // Never more shares than blocks, so no job is empty. A `jobs` of 1 or less, or an empty range,
    // ends in the single-job branch below, which also keeps ShareOf from dividing by zero.
    long long shares = std::min<long long>(jobs, blocks);
    // Nothing to share out: the command runs as given, in one job.
    if (!command.Splits() || shares <= 1) {
        twJobRunner::Job whole;
        whole.parts.push_back({command.words, command.rows, command.columns});
        whole.what = "blocks " + RangeText(command.rows, command.columns);
        // Without textures the command renders no blocks, so the count and the index range are
        // both empty and the job is treated as a whole-terrain one.
        whole.blocks = command.noTextures ? 0 : size_t(blocks);
        whole.end = command.noTextures ? 0 : blocks;
        whole.rendersBlocks = !command.noTextures;
        return {whole};
    }
    std::vector<twJobRunner::Job> split;
    // 7 blocks in 3 shares give the index ranges 0 to 3, 3 to 5 and 5 to 7: each share starts
    // where the one before it ended.
    for (long long share = 0, first = 0; share < shares; ++share) {
        long long length = ShareOf(blocks, shares, share);
        split.push_back(BlockJob(RunParts(command, first, first + length)));
        split.back().first = first;
        split.back().end = first + length;
        first += length;
    }
    // An empty word list means there is no such pass to run, and it gets no job.
    for (const std::vector<std::string>* passWords : {&command.surfaceTypeWords, &command.detailWords})
        if (!passWords->empty()) split.push_back(WholeTerrainJob(command, *passWords));
    return split;
}

std::string JsonWords(const std::vector<std::string>& words) {
    std::string text = "[";
    for (size_t i = 0; i < words.size(); ++i) text += (i ? ", " : "") + JsonString(words[i]);
    return text + "]";
}

// Half-open like the stored range: the second number is one past the last block.
std::string JsonRange(const twBlockRange& range) {
    return "[" + std::to_string(range.start) + ", " + std::to_string(range.end) + "]";
}

}  // namespace

std::vector<twJobRunner::Job> twJobRunner::Split(const std::vector<std::string>& commandWords, int jobs,
                                                 std::string& error) {
    twCompileCommand command;
    if (!twCompileCommand::Parse(commandWords, command, error)) return {};
    return SplitCommand(command, jobs);
}

std::string twJobRunner::PlanJson(const std::vector<std::string>& commandWords, int jobs, std::string& error) {
    twCompileCommand command;
    if (!twCompileCommand::Parse(commandWords, command, error)) return "";
    std::string text = "{\n  \"format\": \"tilewright-job-plan\",\n  \"formatVersion\": 1,\n";
    text += "  \"map\": " + JsonString(command.MapName()) + ",\n";
    text += "  \"resolution\": " + std::to_string(command.resolution) + ",\n";
    text += "  \"blockRange\": {\"x\": " + JsonRange(command.rows) + ", \"y\": " + JsonRange(command.columns) + "},\n";
    text += "  \"jobs\": [";
    std::vector<Job> split = SplitCommand(command, jobs);
    for (size_t index = 0; index < split.size(); ++index) {
        const Job& job = split[index];
        // The index counts from 0, as --job-index does, while the job lines in the run's output
        // count from 1.
        text += std::string(index ? "," : "") + "\n    {\"index\": " + std::to_string(index) +
                ", \"what\": " + JsonString(job.what) + ", \"blocks\": " + std::to_string(job.blocks) +
                ", \"rendersBlocks\": " + (job.rendersBlocks ? "true" : "false") + ", \"parts\": [";
        for (size_t part = 0; part < job.parts.size(); ++part) {
            text += part ? ", {" : "{";
            if (job.rendersBlocks)
                text += "\"x\": " + JsonRange(job.parts[part].rows) + ", \"y\": " + JsonRange(job.parts[part].columns) +
                        ", ";
            text += "\"commandWords\": " + JsonWords(job.parts[part].commandWords) + "}";
        }
        text += "]}";
    }
    return text + "\n  ]\n}\n";
}

int twJobRunner::PrintPlan(const std::vector<std::string>& commandWords, int jobs, const twFileSystem& files) {
    std::string error;
    std::string plan = PlanJson(commandWords, jobs, error);
    // An empty plan can only mean a failed parse, since a successful one holds at least the JSON
    // header.
    if (plan.empty()) {
        std::cerr << "twhost: --plan-jobs: " << error << "\n";
        return 2;
    }
    // The last command word names the map, here and in the rest of the run: its lock and the
    // folder of its temporaries come from the same word.
    std::string tree = twCompileCommand::MapName(commandWords.back()) + ".sft";
    if (files.FindFile(tree).empty()) {
        std::cerr << "twhost: --plan-jobs: no map '" << commandWords.back() << "': " << tree
                  << " is in none of the folders searched (";
        for (size_t index = 0; index < files.SearchPath().size(); ++index)
            std::cerr << (index ? ", " : "") << files.SearchPath()[index];
        std::cerr << ")\n";
        return 2;
    }
    // Printed only after both checks, and the messages go to stderr, so a program reading stdout
    // gets a whole plan or nothing.
    std::cout << plan;
    return 0;
}

namespace {

// The environment of a job: this one, with `threads` llvmpipe threads unless it says otherwise.
std::vector<char*> JobEnvironment(std::string& threads) {
    // Holds borrowed pointers into `environ` and into the buffer of `threads`, so `threads` must
    // outlive the vector and stay unchanged while it is in use.
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) environment.push_back(*variable);
    if (getenv("LP_NUM_THREADS") == nullptr) environment.push_back(threads.data());
    // posix_spawn finds the end of the list by this null pointer.
    environment.push_back(nullptr);
    return environment;
}

// Starts one compile of a job with its output going to `output`; the process id, or -1.
pid_t StartPart(const std::string& hostPath, const std::vector<std::string>& hostArguments,
                const std::string& manifestPath, const twJobRunner::Part& part, int output,
                std::vector<char*>& environment) {
    // The order matters: the host's options must stand before the command words, which form the
    // tail of the line, as JobHostArguments assumes when it counts them from the end.
    std::vector<std::string> words{hostPath};
    words.insert(words.end(), hostArguments.begin(), hostArguments.end());
    // JobHostArguments took the run's own --manifest out; each compile gets its own path here
    // instead.
    if (!manifestPath.empty()) words.insert(words.end(), {"--manifest", manifestPath});
    words.insert(words.end(), part.commandWords.begin(), part.commandWords.end());
    // Points into the strings of `words`, which must not grow or change from here until the spawn.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Gives the child an empty input, so that jobs running side by side do not compete for the
    // terminal's.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Both streams share one open file and one position, so their text stays in the order written
    // and a later part of the job appends after an earlier one.
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
    pid_t process = -1;
    // posix_spawn returns an error number rather than setting errno, and `process` is not to be
    // relied on after a failure, hence the explicit -1 below.
    int failure = posix_spawn(&process, hostPath.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    return failure == 0 ? process : -1;
}

// Everything the job printed from `offset` on. Read at offsets: the job writes
// through the same open file, so its position must not move.
std::string Output(int output, size_t offset = 0) {
    std::string text;
    char buffer[65536];
    // Reads on from offset plus what has been read so far until pread returns 0 at the end or -1
    // on an error; an error simply ends the text early.
    for (ssize_t length; (length = pread(output, buffer, sizeof(buffer), off_t(offset + text.size()))) > 0;)
        text.append(buffer, size_t(length));
    return text;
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
    // hardware_concurrency may return 0 when it cannot tell, so one core is the least assumed. 16
    // cores for 3 block jobs give 5 threads each; more jobs than cores still get 1 each, and no
    // block jobs at all divide by 1.
    long long cores = std::max(1u, std::thread::hardware_concurrency());
    return "LP_NUM_THREADS=" + std::to_string(std::max(1LL, cores / std::max(1LL, blockJobs)));
}

// The host arguments less those the run answers for itself: --jobs, --job-index,
// and the manifest and log, which the run writes once.
std::vector<std::string> JobHostArguments(int argc, char** argv, int commandWords) {
    std::vector<std::string> kept;
    // Looks only at the words between the program name and the command words, so an identical word
    // inside the command is never dropped.
    for (int index = 1; index < argc - commandWords; ++index) {
        std::string word = argv[index];
        bool dropped = false;
        for (const char* option : {"--jobs", "--job-index", "--manifest", "--log"}) {
            // Covers "--jobs 4", where the value is a word of its own and is skipped too, while
            // the prefix test below covers "--jobs=4". `word` is a copy, so moving `index` does
            // not affect the remaining comparisons.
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

// Every file a manifest lists.
std::vector<std::string> WrittenNames(const twManifest& manifest) {
    // Files of blocks are listed under their block and the others in manifest.files, so both have
    // to be walked.
    std::vector<std::string> names;
    for (const twManifest::Block& block : manifest.blocks)
        for (const twManifest::File& file : block.files) names.push_back(file.name);
    for (const twManifest::File& file : manifest.files) names.push_back(file.name);
    return names;
}

// What a job prints for every block written (the console's log form):
// "Block 3 / 4 ( 1, 0 ) written in 2.0 seconds".
const char* const writtenBlockText = ") written in ";
// How long Run sleeps when no child has ended. It sets how quickly an ended job, a stop signal or
// a newly written block is noticed.
constexpr useconds_t progressMicroseconds = 250000;

// A running job and its manifest, kept current as its compiles write blocks.
class RunningJob {
public:
    // Keeps references, not copies: the job, the save path and the command line must all outlive
    // this object, as Run's parameters do.
    RunningJob(const twJobRunner::Job& job, const std::string& savePath, const std::vector<std::string>& commandLine)
        : job(job), savePath(savePath), commandLine(commandLine) {}

    const twJobRunner::Job& job;
    pid_t process = -1;  // -1 once it ended or when it could not start
    // One descriptor for all the compiles of the job, which Run opens before the first part and
    // closes when the job is over.
    int output = -1;
    // An index into job.parts; it equals parts.size() once the last compile has ended, and then
    // neither PartManifestPath nor WriteManifest(false) may be used.
    size_t part = 0;  // the compile running
    size_t blocksWritten = 0;
    int worstStatus = 0;

    // For "job1.json" the first compile writes "job1.json.part1". The separate name keeps a
    // compile from overwriting the job's merged manifest, and it follows `part`, so it changes as
    // soon as Run moves on.
    std::string PartManifestPath() const {
        return job.manifestPath.empty() ? "" : job.manifestPath + ".part" + std::to_string(part + 1);
    }

    // Notes the blocks the output says were written since last time; with a
    // manifest, each with its files' checksums, and the manifest rewritten.
    void NoteWrittenBlocks() {
        std::string text = Output(output, scanned);
        // Takes whole lines only. A line the child is still writing stays beyond `scanned` and is
        // read again, complete, by the next call; cutting it would lose or misread a block.
        size_t lineEnd = text.rfind('\n');
        if (lineEnd == std::string::npos) return;
        text.resize(lineEnd + 1);
        scanned += text.size();
        bool changed = false;
        for (size_t at = text.find(writtenBlockText); at != std::string::npos;
             at = text.find(writtenBlockText, at + 1)) {
            // Counted before the manifest check, because the progress line needs the number even
            // when the job has no manifest.
            ++blocksWritten;
            // Searches back from the marker to the nearest "( ": in "Block 3 / 4 ( 1, 0 ) written
            // in 2.0 seconds" that yields bx 1 and by 0. A line that does not parse adds no block
            // to the manifest.
            size_t open = text.rfind("( ", at);
            int bx = 0, by = 0;
            if (job.manifestPath.empty() || open == std::string::npos ||
                sscanf(text.c_str() + open, "( %d, %d )", &bx, &by) != 2)
                continue;
            current.blocks.push_back({bx, by, true, 0, {}});
            for (veOutputName::Kind kind : {veOutputName::BLOCK_DIFFUSE, veOutputName::BLOCK_LOCAL}) {
                std::string name = veOutputName{kind, mapName, bx, by}.Format();
                twManifest::File file{name, 0, ""};
                // A file that cannot be read and hashed is left out. The block then lists fewer
                // than two files, and KeepFinishedBlocks will not keep it on the strength of this
                // entry.
                if (FileSha256(savePath + "/" + name, file.sha256, file.size)) current.blocks.back().files.push_back(file);
            }
            changed = true;
        }
        // Most polls find nothing new, and the manifest is left alone then.
        if (changed) WriteManifest(false);
    }

    // Ends the compile running: its manifest, or what was seen of it, joins the job's.
    void PartEnded(twConsole& console) {
        // Must run while `part` still names the compile that ended, so before Run advances it. The
        // compile's own manifest replaces the blocks gathered from its output; those are used only
        // when that manifest cannot be read.
        if (job.manifestPath.empty()) return;
        twManifest manifest;
        std::string error;
        if (ReadManifest(PartManifestPath(), manifest, error)) {
            done.push_back(std::move(manifest));
        } else {
            console.Warning("%s", error.c_str());
            current.failure = "a compile of the job (" + RangeText(job.parts[part].rows, job.parts[part].columns) +
                              ") wrote no manifest";
            done.push_back(current);
        }
        // Its content is in `done` by now and reaches the job's manifest with the next
        // WriteManifest.
        remove(PartManifestPath().c_str());
        // Only the blocks belong to the ended compile; the map and resolution set by Begin serve
        // the next one as well.
        current.blocks.clear();
    }

    // Call once before the first NoteWrittenBlocks, which builds file names from mapName. With a
    // manifest path the job must have at least one part, since the map and resolution come from
    // the first part's words.
    void Begin(const twManifest* kept) {
        if (job.manifestPath.empty()) return;
        twCompileCommand command;
        std::string ignored;
        if (twCompileCommand::Parse(job.parts.front().commandWords, command, ignored)) {
            mapName = command.MapName();
            current.map = mapName;
            current.resolution = int(command.resolution);
        }
        // Set in advance, so that a manifest left on disk when the run itself dies already says
        // why it is incomplete.
        current.failure = "the job was stopped before it finished";
        // Placed in `done` before anything is written, so even the first manifest of a resumed job
        // lists the blocks kept and does not lose them if it is stopped again.
        if (kept) done.push_back(*kept);
    }

    // The job's manifest: its compiles' merged, and while one runs, failed with the blocks seen so far.
    void WriteManifest(bool finished) {
        if (job.manifestPath.empty()) return;
        // Works on a copy, because the entry for the running compile is provisional and must not
        // stay in `done`.
        std::vector<twManifest> manifests = done;
        if (!finished) {
            const twJobRunner::Part& running = job.parts[part];
            current.rx[0] = int(running.rows.start);
            current.rx[1] = int(running.rows.end);
            current.ry[0] = int(running.columns.start);
            current.ry[1] = int(running.columns.end);
            manifests.push_back(current);
        }
        std::string error;
        // A failed write is reported and nothing more: the compiles go on and the job's status
        // does not change.
        if (!WriteFileAtomically(job.manifestPath, ManifestJson(MergeJobManifests(manifests, commandLine)), error))
            fprintf(stderr, "twhost: manifest: %s\n", error.c_str());
    }

private:
    const std::string& savePath;
    const std::vector<std::string>& commandLine;
    std::string mapName;
    // Bytes of the output file already searched. It is not reset between parts, since they all
    // append to the same file.
    size_t scanned = 0;
    std::vector<twManifest> done;  // kept from before and the compiles ended
    twManifest current;            // the blocks the running compile has written
};

// A signal that asks the run to stop (SIGTERM, SIGINT, SIGHUP), passed on to
// the running compiles so that the run can still tidy up after them.
volatile sig_atomic_t stopSignal = 0;

// Only stores the number, as little else is allowed inside a signal handler; Run's loop does the
// work.
void NoteStopSignal(int number) { stopSignal = number; }

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

// Removes the temporary files a compile ended by a signal left in the folder
// of the map's outputs: "<file>.tw-<host>-<its process id>-<n>.tmp".
void RemoveTemporariesOf(pid_t process, const std::string& savePath, const std::vector<std::string>& commandWords) {
    std::filesystem::path folder =
        std::filesystem::path(savePath) / std::filesystem::path(twCompileCommand::MapName(commandWords.back())).parent_path();
    // The dashes on both sides keep process 12 from matching the files of process 123 or 312.
    std::string mark = "-" + std::to_string(process) + "-";
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        // The id is looked for only after the last ".tw-", so a map whose own name contains "-12-"
        // does not match by accident.
        size_t tw = name.rfind(".tw-");
        if (tw != std::string::npos && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
            name.find(mark, tw) != std::string::npos)
            std::filesystem::remove(entry.path(), error);
    }
}

// On a terminal, the run's progress as the status line: the blocks the jobs
// say they wrote and the jobs still running.
void ShowProgress(const std::vector<twJobRunner::Job>& jobs, std::vector<RunningJob>& running, twConsole& console) {
    size_t written = 0, blocks = 0, stillRunning = 0;
    for (size_t index = 0; index < jobs.size(); ++index) {
        if (running[index].process >= 0) {
            // This call also keeps the manifests current, so it has to happen before the return
            // for output without a status line below; returning earlier would leave them stale
            // when no terminal is attached.
            running[index].NoteWrittenBlocks();
            ++stillRunning;
        }
        // Jobs that have ended are added too, so the count does not drop when one finishes.
        written += running[index].blocksWritten;
        blocks += jobs[index].blocks;
    }
    if (!console.HasStatusLine()) return;
    console.ShowStatus("--jobs: " + std::to_string(written) + " / " + std::to_string(blocks) + " blocks written, " +
                       std::to_string(stillRunning) + " of " + std::to_string(jobs.size()) + " jobs running");
}

// A folder of its own for the jobs' manifests, removed with it.
class ManifestFolder {
public:
    ManifestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "twhost-jobs-XXXXXX").string();
        // mkdtemp fills in the X's in place. On failure `path` stays empty, which RunCommandLine
        // checks and the destructor respects.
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
                     const std::vector<Job>& jobs, const std::string& savePath,
                     const std::vector<std::string>& commandLine, twConsole& console, const twManifest* kept) {
    // These strings back the LP_NUM_THREADS entries of the two environments, so they have to live
    // as long as parts are being started.
    std::string blockThreads = ThreadsPerBlockJob(jobs), oneThread = "LP_NUM_THREADS=1";
    std::vector<char*> blockEnvironment = JobEnvironment(blockThreads),
                       wholeTerrainEnvironment = JobEnvironment(oneThread);
    std::vector<RunningJob> running;
    running.reserve(jobs.size());
    for (const Job& job : jobs) running.emplace_back(job, savePath, commandLine);
    // Starts the part that job.part names and records its process id; on failure the id becomes
    // -1, which marks the job as not running.
    auto startPart = [&](RunningJob& job) {
        std::vector<char*>& environment = job.job.rendersBlocks ? blockEnvironment : wholeTerrainEnvironment;
        job.process = StartPart(hostPath, hostArguments, job.PartManifestPath(), job.job.parts[job.part], job.output,
                                environment);
        return job.process >= 0;
    };
    int worst = 0;
    size_t left = 0;
    for (size_t index = 0; index < jobs.size(); ++index) {
        RunningJob& job = running[index];
        // Kept blocks belong to one particular job, so they are handed on only when that job is
        // the only one.
        job.Begin(jobs.size() == 1 ? kept : nullptr);
        char outputName[] = "/tmp/twhost-job-XXXXXX";
        job.output = mkstemp(outputName);
        // The file lives on through its descriptors alone and vanishes when the last is closed, so
        // nothing is left in /tmp even if the run is killed.
        if (job.output >= 0) unlink(outputName);
        if (job.output >= 0 && startPart(job)) {
            console.Printf("%s", JobLine(jobs, index, "").c_str());
            // Written before any block is done, so a job stopped very early still leaves a
            // manifest that says so.
            job.WriteManifest(false);
            ++left;
        } else {
            console.Warning("%s", JobLine(jobs, index, ": could not be started").c_str());
            // The other jobs still run. This one keeps a process id of -1 and is not counted in
            // `left`, so the loop below passes over it.
            worst = std::max(worst, 1);
            if (job.output >= 0) close(job.output);
        }
    }
    CatchStopSignals();
    bool stopping = false;
    while (left > 0) {
        // The signal is passed on once; `stopping` then also keeps further parts from starting
        // while the loop waits for the running ones to end.
        if (stopSignal != 0 && !stopping) {
            stopping = true;
            for (const RunningJob& job : running)
                if (job.process >= 0) kill(job.process, stopSignal);
        }
        int waitStatus = 0;
        // WNOHANG returns 0 while all children are still running, which is when the progress is
        // updated. A negative result, such as no children left, ends the loop instead of spinning.
        pid_t process = waitpid(-1, &waitStatus, WNOHANG);
        if (process < 0) break;
        if (process == 0) {
            ShowProgress(jobs, running, console);
            usleep(progressMicroseconds);
            continue;
        }
        auto found = std::find_if(running.begin(), running.end(),
                                  [process](const RunningJob& job) { return job.process == process; });
        // A child that is not one of the jobs' compiles is ignored.
        if (found == running.end()) continue;
        RunningJob& job = *found;
        // Collects the last lines the compile printed. It has to precede PartEnded, which may need
        // those blocks for the manifest and then clears them.
        job.NoteWrittenBlocks();
        if (WIFSIGNALED(waitStatus)) RemoveTemporariesOf(process, savePath, job.job.parts[job.part].commandWords);
        job.PartEnded(console);
        job.worstStatus = std::max(job.worstStatus, JobStatus(waitStatus));
        // `part` advances whatever happens, and the next compile starts even when this one failed;
        // worstStatus remembers the failure.
        if (++job.part < job.job.parts.size() && !stopping && startPart(job)) {
            job.WriteManifest(false);
            continue;
        }
        // Parts left over mean that the run is stopping or the next compile could not start. A job
        // of 3 parts stopped after the first has part 1 here and counts as failed even if that
        // compile exited with 0.
        if (job.part < job.job.parts.size()) job.worstStatus = std::max(job.worstStatus, 1);
        size_t index = size_t(found - running.begin());
        // An ended process id may be reused by the system, so it must no longer be matched or
        // signalled.
        job.process = -1;
        job.WriteManifest(true);
        console.Printf("%s",
                       JobLine(jobs, index, " ended with status " + std::to_string(job.worstStatus)).c_str());
        // Reads the file from its beginning, so the output of all the job's parts appears together
        // and is not mixed with that of other jobs.
        console.PrintRaw(Output(job.output));
        close(job.output);
        worst = std::max(worst, job.worstStatus);
        --left;
    }
    console.ShowStatus("");
    return worst;
}

namespace {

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
            // Only the first job without a manifest is named in the merged failure; the others
            // show up as warnings.
            if (missing.empty())
                missing = "job " + std::to_string(index + 1) + " (" + jobs[index].what + ") wrote no manifest";
        }
    }
    twManifest merged = MergeJobManifests(read, commandLine);
    // A failure that came out of the merge is kept, as it says more than a missing manifest would.
    if (!missing.empty() && merged.succeeded) {
        merged.succeeded = false;
        merged.failure = missing;
    }
    return merged;
}

// For --job-index: what an earlier run of the job left at its manifest that
// still holds — its blocks with every file as listed, when its inputs are as
// they were and it ran the same command line — and the job cut down to the
// blocks it lacks. Says in one line why an earlier manifest is not used.
twManifest KeepFinishedBlocks(twJobRunner::Job& job, const twCompileCommand& command,
                              const std::vector<std::string>& commandLine, const twFileSystem& files,
                              twConsole& console) {
    twManifest earlier, kept;
    std::string error;
    std::error_code missing;
    // No manifest is the normal first run, so it is not reported; the empty result leaves the job
    // whole.
    if (!std::filesystem::exists(job.manifestPath, missing)) return kept;
    std::string why;
    // The first reason found is the one reported. The command lines are compared without their
    // first word, so the same command started through another path to the program still matches;
    // the min guards against an earlier list that is empty.
    if (!ReadManifest(job.manifestPath, earlier, error))
        why = error;
    else if (std::vector<std::string>(earlier.commandLine.begin() + std::min<size_t>(1, earlier.commandLine.size()),
                                      earlier.commandLine.end()) !=
             std::vector<std::string>(commandLine.begin() + 1, commandLine.end()))
        why = "it was written by another command line";
    else
        why = ChangedInput(earlier, files.SearchPath());
    if (!why.empty()) {
        console.Printf("job: not keeping the blocks of '%s': %s\n", job.manifestPath.c_str(), why.c_str());
        return kept;
    }
    // Starts from the earlier manifest to carry over its other fields, then clears the old
    // failure, which would otherwise mark the resumed job as failed, and takes blocks back one by
    // one.
    kept = earlier;
    kept.succeeded = true;
    kept.failure.clear();
    kept.blocks.clear();
    // Indexed from the job's first block: in a job of blocks 5 to 9, block 7 is done[2].
    std::vector<bool> done(size_t(job.end - job.first), false);
    long long columns = command.columns.Size();
    for (const twManifest::Block& block : earlier.blocks) {
        // The inverse of the row and column in RunParts: with rows from 2 and 3 columns from 1,
        // block ( 3, 2 ) gives 1 * 3 + 1 = 4.
        long long index = (block.x - command.rows.start) * columns + (block.y - command.columns.start);
        // Two files are expected, the diffuse and the local output that NoteWrittenBlocks lists.
        // Blocks outside this job's index range are skipped, which also keeps the access to `done`
        // in bounds.
        if (!block.written || block.files.size() != 2 || index < job.first || index >= job.end) continue;
        if (std::any_of(block.files.begin(), block.files.end(), [&](const twManifest::File& file) {
                return !FileProblem(files.SavePath(), file).empty();
            }))
            continue;
        done[size_t(index - job.first)] = true;
        kept.blocks.push_back(block);
    }
    // Whole-terrain passes are kept all or nothing: the earlier run must have succeeded and every
    // file it lists must still match.
    bool wholeTerrainDone = !job.rendersBlocks && earlier.succeeded &&
                            std::none_of(earlier.files.begin(), earlier.files.end(), [&](const twManifest::File& file) {
                                return !FileProblem(files.SavePath(), file).empty();
                            });
    if (!wholeTerrainDone) kept.files.clear();
    if (!job.rendersBlocks) {
        // An empty part list tells RunCommandLine that there is nothing left to compile.
        if (wholeTerrainDone) job.parts.clear();
        return kept;
    }
    job.parts.clear();
    // Gathers the gaps between finished blocks: with 2 and 3 done in a job of 0 to 6, the runs 0
    // to 2 and 4 to 6 go through RunParts. If everything is done, the part list stays empty.
    // job.blocks keeps the full count.
    for (long long at = job.first; at < job.end;) {
        if (done[size_t(at - job.first)]) {
            ++at;
            continue;
        }
        long long runEnd = at;
        while (runEnd < job.end && !done[size_t(runEnd - job.first)]) ++runEnd;
        std::vector<twJobRunner::Part> parts = RunParts(command, at, runEnd);
        job.parts.insert(job.parts.end(), parts.begin(), parts.end());
        at = runEnd;
    }
    console.Printf("job: %zu of %zu blocks kept from '%s', each checked by its SHA-256\n", kept.blocks.size(),
                   job.blocks, job.manifestPath.c_str());
    return kept;
}

}  // namespace

int twJobRunner::RunCommandLine(int argc, char** argv, const std::vector<std::string>& commandWords, int jobs,
                                int jobIndex, const RunOutputs& outputs, twConsole& console, twFileSystem& files) {
    std::string error;
    twCompileCommand command;
    if (!twCompileCommand::Parse(commandWords, command, error)) {
        std::cerr << "twhost: --jobs: " << error << "\n";
        return 2;
    }
    std::vector<Job> split = SplitCommand(command, jobs);
    // A negative jobIndex means that all jobs run; the check only has to catch an index past the
    // end.
    if (jobIndex >= int(split.size())) {
        std::cerr << "twhost: --job-index " << jobIndex << ": the split has " << split.size() << " jobs\n";
        return 2;
    }
    // Opened before anything is printed through the console, so the log holds the run from its
    // start.
    if (!outputs.logPath.empty() && !console.OpenLog(outputs.logPath, error)) {
        console.PrintError(error);
        return 1;
    }
    std::vector<std::string> commandLine(argv, argv + argc);
    // Lives until this function returns, so the jobs' manifests are still there when they are
    // merged below.
    ManifestFolder manifests;
    // The previews need the manifests as well, because the names of the written files come from
    // the merged one.
    bool wantsManifests = !outputs.manifestPath.empty() || outputs.preview;
    if (jobIndex < 0 && wantsManifests && manifests.path.empty()) {
        console.PrintError("cannot make a folder for the jobs' manifests: " + std::string(strerror(errno)));
        return 1;
    }
    for (size_t index = 0; jobIndex < 0 && wantsManifests && index < split.size(); ++index)
        split[index].manifestPath = manifests.path + "/job" + std::to_string(index + 1) + ".json";
    twManifest kept;
    if (jobIndex >= 0) {
        // From here on the split has one entry, so Run accepts `kept` and the job lines read "job
        // 1 of 1".
        split = {split[size_t(jobIndex)]};
        split[0].manifestPath = outputs.manifestPath;
        if (!outputs.manifestPath.empty()) kept = KeepFinishedBlocks(split[0], command, commandLine, files, console);
        // Nothing to compile, so neither the lock nor a child is needed. The manifest is still
        // rewritten, as the earlier one may record a failure that no longer applies.
        if (split[0].parts.empty()) {
            console.Printf("job: every output is present and current\n");
            if (!WriteFileAtomically(outputs.manifestPath, ManifestJson(MergeJobManifests({kept}, commandLine)), error)) {
                console.PrintError("manifest: " + error);
                return 1;
            }
            return 0;
        }
    }
    std::error_code ignored;
    // The link names the running executable, which argv[0] may give only as a bare name that
    // posix_spawn does not look up in PATH; argv[0] is the fallback.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ignored);
    // Held from before the first job starts until the map's pictures and the merged manifest are
    // written, so the whole run counts as one compile of the map.
    veFileLock* mapLock = files.LockFile((commandWords.back() + ".lock").c_str());
    if (mapLock == nullptr) {
        std::cerr << "twhost: not compiling '" << commandWords.back() << "'\n";
        return 1;
    }
    files.LendLock(mapLock);
    int status = Run(self.empty() ? argv[0] : self.string(), JobHostArguments(argc, argv, int(commandWords.size())),
                     split, files.SavePath(), commandLine, console,
                     kept.blocks.empty() && kept.files.empty() ? nullptr : &kept);
    // With --job-index this is skipped: the single job's manifest was already written to its final
    // path while it ran.
    if (jobIndex < 0 && wantsManifests) {
        twManifest merged = MergedManifest(split, commandLine, console);
        if (outputs.preview) twPreviewWriter(console, files).WriteMapPictures(WrittenNames(merged));
        // The compiles may all have succeeded, but a manifest that was asked for and could not be
        // written still makes the exit status at least 1.
        if (!outputs.manifestPath.empty() && !WriteFileAtomically(outputs.manifestPath, ManifestJson(merged), error)) {
            console.PrintError("manifest: " + error);
            status = std::max(status, 1);
        }
    }
    files.UnlockFile(mapLock);
    return status;
}
