#pragma once
// twJobRunner: one compile run as several twhost processes at once
// (twhost --jobs N), so that every core is busy: llvmpipe's threads scale
// poorly on the compile's small passes, processes well.
//
// The split rule, the farm driver's (scripts/tilewright-farm): the compile's
// block range — -r, -rx and -ry read and clamped as the tilewright command
// does — of R block rows (bx) and C block columns (by) is shared among
// n = min(N, R × C) jobs. With n at most R, each job takes a contiguous run of
// whole rows; with more, every row is its own run, the rows share the n jobs
// and each row's columns are cut into that many contiguous runs. Runs and
// counts differ by one at most, the larger first. Each share is given to its
// job as -rx and -ry. The whole-terrain passes run beside them in jobs of
// their own (-notex): the surface-type map (-stm, -debugstm) in one, the
// detail texture (-dtm) in another, so that they do not lengthen the block
// jobs (the farm driver gives them to its first job). Every block and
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

class twConsole;
class twFileSystem;

class twJobRunner {
public:
    // One job: the words of its tilewright command.
    struct Job {
        std::vector<std::string> commandWords;
        std::string what;           // "blocks ( x0, y0 ) to ( x1, y1 )" or "the whole-terrain passes -dtm"
        bool rendersBlocks = true;  // false for the whole-terrain passes
        size_t blocks = 0;          // how many it renders
        std::string manifestPath;   // where the job writes its manifest; empty for none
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

    // Runs the jobs at once as `hostPath` with the host arguments and each
    // job's command words; prints each job's output when it ends. The worst
    // exit status of the jobs.
    static int Run(const std::string& hostPath, const std::vector<std::string>& hostArguments,
                   const std::vector<Job>& jobs, twConsole& console);

    // twhost's own command line with --jobs N taken out of its host options,
    // split and run while this process holds the map's lock in the save
    // folder, lent to the jobs: the exit status, 2 (reported) when the
    // command words cannot be split, 1 when the map is locked by another
    // compile or the run's own outputs cannot be written.
    static int RunCommandLine(int argc, char** argv, const std::vector<std::string>& commandWords, int jobs,
                              const RunOutputs& outputs, twConsole& console, twFileSystem& files);
};
