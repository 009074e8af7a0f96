#pragma once
// twJobRunner: one compile run as several twhost processes at once
// (twhost --jobs N), so that every core is busy: llvmpipe's threads scale
// poorly on the compile's small passes, processes well. The farm driver
// (python/tilewright/farm.py) asks for the same split with --plan-jobs and
// runs each job with --job-index, so a map is shared out the same way
// wherever it is compiled.
//
// The split rule: the compile's block range — -r, -rx and -ry read and
// clamped as the tilewright command does (twCompileCommand) — of R block rows
// (bx) and C block columns (by) is taken in row-major order, rows first, and
// cut into n = min(N, R × C) contiguous runs whose lengths differ by one at
// most, the longer first. A run is given to its job as the rectangles the
// compile accepts (-rx, -ry): a partial row, whole rows, a partial row; a job
// of several rectangles compiles them one after another. The whole-terrain
// passes run beside the block jobs in jobs of their own (-notex): the
// surface-type map (-stm, -debugstm) in one, the detail texture (-dtm) in
// another, so that they do not lengthen the block jobs. Every block and
// whole-terrain file is written by exactly one job, so the outputs are those
// of a single process.
//
// Each job is this twhost with the same host options and the rewritten
// command. On a terminal a status line counts the blocks written while the
// jobs run. The block jobs share the machine's cores as llvmpipe threads
// (LP_NUM_THREADS, at least one each), each whole-terrain job takes one;
// LP_NUM_THREADS set in the environment is kept. A job's output is printed
// whole when it ends. The exit status is the worst of the jobs' (a job ended
// by a signal counts as 1).
//
// What the run writes once rather than per job: the log (--log) holds all it
// printed; the manifest (--manifest) is merged from the jobs' own; with
// --preview each job writes its files' previews and the run, once every job
// has ended, the map's Broadmap preview and review page.
#include <string>
#include <vector>

#include "host/job_runner_command.h"

class twConsole;
class twFileSystem;
struct twManifest;

class twJobRunner {
public:
    // One compile of a job: the words of its tilewright command and its rectangle.
    struct Part {
        std::vector<std::string> commandWords;
        twBlockRange rows, columns;  // empty for the whole-terrain passes
    };
    // One job: its compiles, run one after another.
    struct Job {
        std::vector<Part> parts;
        std::string what;              // "blocks ( x0, y0 ) to ( x1, y1 )" or "the whole-terrain passes -dtm"
        bool rendersBlocks = true;     // false for the whole-terrain passes
        size_t blocks = 0;             // how many it renders
        std::string manifestPath;      // where the job's manifest goes; empty for none
        long long first = 0, end = 0;  // its blocks, as indices into the range in row-major order
    };

    // What the run writes once, from the host options.
    struct RunOutputs {
        std::string manifestPath;  // --manifest
        std::string logPath;       // --log
        bool preview = false;      // --preview
    };

    // The jobs for command words that are one tilewright command, at most
    // `jobs` of them that render blocks; empty, with `error` set, when the
    // words are not one tilewright command.
    static std::vector<Job> Split(const std::vector<std::string>& commandWords, int jobs, std::string& error);

    // The split as JSON (twhost --plan-jobs N): the map, its resolution and
    // block range, and each job with its blocks and its compiles' ranges and
    // command words. Empty, with `error` set, when the words are not one
    // tilewright command.
    static std::string PlanJson(const std::vector<std::string>& commandWords, int jobs, std::string& error);

    // twhost --plan-jobs N: prints the plan; 2, said, when the words are not
    // one tilewright command or its map has no tree file in the search path.
    static int PrintPlan(const std::vector<std::string>& commandWords, int jobs, const twFileSystem& files);

    // Runs the jobs at once as `hostPath` with the host arguments and each
    // job's command words; prints each job's output when it ends. A job with
    // a manifest path has it kept current, block by block (from the block
    // lines its compiles print, so not under --quiet), with the files
    // written under `savePath` and their checksums, so that a job stopped half
    // way still vouches for the blocks it finished; commandLine is what the
    // manifests name. `kept`, for a single job: the blocks an earlier run of
    // it finished, which its manifest lists too. The worst exit status of the jobs.
    static int Run(const std::string& hostPath, const std::vector<std::string>& hostArguments,
                   const std::vector<Job>& jobs, const std::string& savePath,
                   const std::vector<std::string>& commandLine, twConsole& console, const twManifest* kept = nullptr);

    // twhost's own command line with --jobs N taken out of its host options,
    // split and run while this process holds the map's lock in the save
    // folder, lent to the jobs: the exit status, 2 (reported) when the
    // command words cannot be split, 1 when the map is locked by another
    // compile or the run's own outputs cannot be written. With jobIndex
    // (--job-index K, 0 based) only that job runs, its manifest --manifest:
    // the blocks an earlier run of it vouches for there, each file checked by
    // its SHA-256 and every input still as read, are kept, and only the others
    // compiled; a manifest that cannot be used is said so in one line and the
    // whole job runs.
    static int RunCommandLine(int argc, char** argv, const std::vector<std::string>& commandWords, int jobs,
                              int jobIndex, const RunOutputs& outputs, twConsole& console, twFileSystem& files);
};
