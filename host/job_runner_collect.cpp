/*
 * Checks what each farm job left on disk against its manifest and gathers the matching files into
 * one save folder. ReadPlan turns the plan's JSON into a FarmPlan, then CheckJob fills a JobCheck
 * per job, using CheckBlocks for outputs and ChangedInput for inputs. CheckFarmJobs prints each
 * job's reason, while CollectFarm works from the problems and intact lists, so a failed job's
 * finished blocks still count. Collecting places files first, then merges the manifests, draws the
 * pictures and writes the map manifest last.
 */
#include "host/job_runner_collect.h"

#include <unistd.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

#include "host/console.h"
#include "host/file_system.h"
#include "host/job_runner_command.h"
#include "host/preview_writer.h"
#include "host/program_files.h"

namespace {

namespace fs = std::filesystem;
using ptree = boost::property_tree::ptree;

// One job as the plan lists it. Rectangles are half-open: rows 0 to 2 with columns 1 to 3 mean
// blocks 0,1 0,2 1,1 and 1,2.
struct FarmJob {
    int index = 0;
    std::string save, manifest;
    std::vector<std::string> commandLine;
    std::vector<std::pair<twBlockRange, twBlockRange>> rectangles;  // rows, columns
};

struct FarmPlan {
    std::string map, save, base;
    int resolution = 0;
    twBlockRange rows, columns;
    std::vector<std::string> games;
    std::vector<FarmJob> jobs;
};

// JSON array elements have empty keys, so only their order tells start from end. The throw ends in
// ReadPlan's catch.
twBlockRange ReadRange(const ptree& range) {
    std::vector<long long> ends;
    for (const auto& [key, value] : range) ends.push_back(value.get_value<long long>());
    if (ends.size() != 2) throw std::runtime_error("a block range is not two numbers");
    return {ends[0], ends[1]};
}

std::vector<std::string> ReadWords(const ptree& words) {
    std::vector<std::string> read;
    for (const auto& [key, word] : words) read.push_back(word.data());
    return read;
}

// A field read without a default throws when it is missing or of the wrong type, and the one catch
// turns that into error and false. The plan may then be half filled, so callers must not use it.
bool ReadPlan(const std::string& path, FarmPlan& plan, std::string& error) {
    try {
        ptree tree;
        boost::property_tree::read_json(path, tree);
        plan.map = tree.get<std::string>("map");
        plan.resolution = tree.get<int>("resolution");
        plan.rows = ReadRange(tree.get_child("blockRange.x"));
        plan.columns = ReadRange(tree.get_child("blockRange.y"));
        plan.save = tree.get<std::string>("save");
        plan.base = tree.get<std::string>("base", "");
        plan.games = ReadWords(tree.get_child("games"));
        for (const auto& [key, job] : tree.get_child("jobs")) {
            FarmJob read;
            read.index = job.get<int>("index");
            read.save = job.get<std::string>("save");
            read.manifest = job.get<std::string>("manifest");
            read.commandLine = ReadWords(job.get_child("commandLine"));
            for (const auto& [partKey, part] : job.get_child("parts"))
                if (part.get_child_optional("x"))
                    read.rectangles.emplace_back(ReadRange(part.get_child("x")), ReadRange(part.get_child("y")));
            plan.jobs.push_back(std::move(read));
        }
        return true;
    } catch (const std::exception& exception) {
        error = "cannot read the farm plan '" + path + "': " + exception.what();
        return false;
    }
}

// What a job's manifest vouches for as things are now.
struct JobCheck {
    bool read = false;                      // its manifest could be read
    twManifest manifest;                    // when read
    std::string reason;                     // why it is not complete; empty when it is
    std::vector<twManifest::Block> intact;  // blocks with every file as listed
    std::vector<twManifest::File> files;    // whole-terrain files as listed
    std::vector<std::string> problems;      // each missing or damaged block or file
};

std::string BlockText(long long x, long long y) { return std::to_string(x) + "," + std::to_string(y); }

// Walks the blocks the plan expects, not those the manifest lists, so an omitted block is reported
// and one outside the job's rectangles is ignored. Each expected block ends up in intact or as one
// entry in problems.
void CheckBlocks(const FarmJob& job, JobCheck& check) {
    // The pointers lead into check.manifest.blocks, which must not change while this map is in
    // use. Blocks not marked written are left out and so count as missing.
    std::map<std::pair<long long, long long>, const twManifest::Block*> listed;
    for (const twManifest::Block& block : check.manifest.blocks)
        if (block.written) listed[{block.x, block.y}] = &block;
    for (const auto& [rows, columns] : job.rectangles)
        for (long long x = rows.start; x < rows.end; ++x)
            for (long long y = columns.start; y < columns.end; ++y) {
                auto found = listed.find({x, y});
                if (found == listed.end()) {
                    check.problems.push_back("missing block " + BlockText(x, y));
                    continue;
                }
                const twManifest::Block& block = *found->second;
                // The first fault found is the one reported: with a single file listed, the text
                // stays "the manifest lists 1 of its 2 files" even if that file is missing too.
                std::string damage =
                    block.files.size() == 2
                        ? ""
                        : "the manifest lists " + std::to_string(block.files.size()) + " of its 2 files";
                for (const twManifest::File& file : block.files) {
                    std::string problem = FileProblem(job.save, file);
                    if (damage.empty() && !problem.empty()) damage = file.name + " " + problem;
                }
                if (damage.empty())
                    check.intact.push_back(block);
                else
                    check.problems.push_back("damaged block " + BlockText(x, y) + ": " + damage);
            }
    for (const twManifest::File& file : check.manifest.files) {
        std::string problem = FileProblem(job.save, file);
        if (problem.empty())
            check.files.push_back(file);
        else
            check.problems.push_back("damaged file " + file.name + ": " + problem);
    }
}

// The reason is the first test failed, in this order: manifest, command line, success, inputs,
// files. CheckBlocks runs before the middle three because CollectFarm takes intact blocks from any
// job whose manifest was read, whatever its reason.
JobCheck CheckJob(const FarmPlan& plan, const FarmJob& job) {
    JobCheck check;
    std::string error;
    std::error_code ignored;
    if (!fs::exists(job.manifest, ignored)) {
        check.reason = "it has not run (no manifest)";
    } else if (!ReadManifest(job.manifest, check.manifest, error)) {
        check.reason = "its manifest cannot be used: " + error;
    } else {
        check.read = true;
        CheckBlocks(job, check);
        // ChangedInput hashes the copy in the first folder that has the name, so this order
        // matters: the job's own save folder, the games in plan order, then the base.
        std::vector<std::string> folders{job.save};
        folders.insert(folders.end(), plan.games.begin(), plan.games.end());
        folders.push_back(plan.base.empty() ? DefaultBaseFolder() : plan.base);
        // The first word, the program itself, is not compared: "/a/twhost --quiet" matches
        // "/b/twhost --quiet". The min keeps the iterators in range for empty lists, and the size
        // test must come first because std::equal gets no end for the second list.
        const std::vector<std::string>& written = check.manifest.commandLine;
        if (written.size() != job.commandLine.size() ||
            !std::equal(written.begin() + std::min<size_t>(1, written.size()), written.end(),
                        job.commandLine.begin() + std::min<size_t>(1, job.commandLine.size())))
            check.reason = "its command line changed";
        else if (!check.manifest.succeeded)
            check.reason =
                "it failed: " + (check.manifest.failure.empty() ? "no reason given" : check.manifest.failure);
        else
            check.reason = ChangedInput(check.manifest, folders);
    }
    // Every block of a job without a usable manifest is missing.
    if (!check.read) CheckBlocks(job, check);
    // An earlier reason wins over file problems; from here on, an empty reason means complete.
    if (check.reason.empty() && !check.problems.empty()) check.reason = check.problems.front();
    return check;
}

// Puts a checked output under its name in the save folder: a hard link where
// the file system allows one, else a copy; renamed into place whole.
bool PlaceFile(const std::string& source, const std::string& target, std::string& error) {
    std::error_code failure;
    // Already one file, for instance a hard link from an earlier collect. Going on would leave the
    // temporary behind, since POSIX rename does nothing when both names are links to the same
    // file.
    if (fs::exists(target, failure) && fs::equivalent(source, target, failure)) return true;
    fs::create_directories(fs::path(target).parent_path(), failure);
    std::string temporary = target + ".collect-" + std::to_string(getpid()) + ".tmp";
    // Linking and copying both fail on an existing name, so a leftover has to go first.
    fs::remove(temporary, failure);
    fs::create_hard_link(source, temporary, failure);
    // Each call overwrites failure, so after a refused link it holds the copy's result, and the
    // rename runs only if one of the two worked.
    if (failure) fs::copy_file(source, temporary, failure);
    if (!failure) fs::rename(temporary, target, failure);
    if (!failure) return true;
    fs::remove(temporary, failure);
    error = "cannot place '" + target + "': " + failure.message();
    return false;
}

std::string JoinProblems(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& problem : problems) text += (text.empty() ? "" : "; ") + problem;
    return text;
}

}  // namespace

// Size is compared before checksum, so a truncated file is reported by its lengths. Any failure of
// FileSha256 counts as missing.
std::string FileProblem(const std::string& folder, const twManifest::File& file) {
    std::string sha256;
    uint64_t size = 0;
    if (!FileSha256(folder + "/" + file.name, sha256, size)) return "missing";
    if (size != file.size) return "size " + std::to_string(size) + ", the manifest says " + std::to_string(file.size);
    if (sha256 != file.sha256) return "checksum differs from the manifest";
    return "";
}

std::string ChangedInput(const twManifest& manifest, const std::vector<std::string>& folders) {
    for (const twManifest::Input& input : manifest.inputs) {
        std::string sha256;
        uint64_t size = 0;
        bool found = false;
        for (const std::string& folder : folders) {
            std::error_code ignored;
            if (!fs::is_regular_file(folder + "/" + input.name, ignored)) continue;
            found = FileSha256(folder + "/" + input.name, sha256, size);
            // Stops at the first folder holding the name even if hashing failed, so a copy further
            // down the search path cannot stand in for it.
            break;
        }
        if (!found || sha256 != input.sha256) return "input " + input.name + " changed";
    }
    return "";
}

// Returns 0 once the plan has been read, even when jobs are incomplete; callers must look at the
// "complete" fields.
int CheckFarmJobs(const std::string& planPath, twConsole& console) {
    FarmPlan plan;
    std::string error;
    if (!ReadPlan(planPath, plan, error)) {
        console.PrintError(error);
        return 2;
    }
    std::string text = "{\"jobs\": [";
    for (size_t index = 0; index < plan.jobs.size(); ++index) {
        JobCheck check = CheckJob(plan, plan.jobs[index]);
        text += std::string(index ? ",\n  " : "\n  ") + "{\"index\": " + std::to_string(plan.jobs[index].index) +
                ", \"complete\": " + (check.reason.empty() ? "true" : "false") +
                ", \"reason\": " + JsonString(check.reason) + "}";
    }
    std::cout << text << "\n]}\n";
    return 0;
}

// A problem does not stop the run: the remaining files are still gathered and the map manifest is
// written with the failures in it, but the exit status is 1.
int CollectFarm(const std::string& planPath, const std::string& manifestPath,
                const std::vector<std::string>& commandLine, twConsole& console) {
    FarmPlan plan;
    std::string error;
    if (!ReadPlan(planPath, plan, error)) {
        console.PrintError(error);
        return 2;
    }
    std::vector<std::string> problems;
    std::vector<twManifest> read;
    std::map<std::pair<int, int>, twManifest::Block> intact;
    std::vector<twManifest::File> files;
    std::map<std::string, std::string> inputs;  // name, SHA-256 as the first job read it
    std::vector<std::string> placed;
    for (const FarmJob& job : plan.jobs) {
        JobCheck check = CheckJob(plan, job);
        problems.insert(problems.end(), check.problems.begin(), check.problems.end());
        if (!check.read) continue;
        // emplace leaves an existing entry alone, so the first checksum stays the reference: if
        // jobs 0, 1 and 2 read versions A, B and A of an input, only job 1 is reported.
        for (const twManifest::Input& input : check.manifest.inputs)
            if (!inputs.emplace(input.name, input.sha256).second && inputs[input.name] != input.sha256)
                problems.push_back("input " + input.name + " differs between jobs (job " + std::to_string(job.index) +
                                   " used another version)");
        std::vector<twManifest::File> vouched = check.files;
        for (const twManifest::Block& block : check.intact) {
            intact[{block.x, block.y}] = block;
            vouched.insert(vouched.end(), block.files.begin(), block.files.end());
        }
        files.insert(files.end(), check.files.begin(), check.files.end());
        for (const twManifest::File& file : vouched) {
            if (PlaceFile(job.save + "/" + file.name, plan.save + "/" + file.name, error))
                placed.push_back(file.name);
            else
                problems.push_back(error);
        }
        read.push_back(std::move(check.manifest));
    }
    twManifest merged = MergeJobManifests(read, commandLine);
    merged.map = plan.map;
    merged.resolution = plan.resolution;
    merged.rx[0] = int(plan.rows.start);
    merged.rx[1] = int(plan.rows.end);
    merged.ry[0] = int(plan.columns.start);
    merged.ry[1] = int(plan.columns.end);
    // The list is rebuilt from the plan's range, row by row, so each block appears once; one that
    // no job vouches for gets a placeholder without files.
    merged.blocks.clear();
    for (long long x = plan.rows.start; x < plan.rows.end; ++x)
        for (long long y = plan.columns.start; y < plan.columns.end; ++y) {
            auto found = intact.find({int(x), int(y)});
            merged.blocks.push_back(found != intact.end() ? found->second
                                                          : twManifest::Block{int(x), int(y), false, 0, {}});
        }
    merged.files = files;
    // Checking and placing must be over by now, as later problems would not reach the manifest.
    merged.succeeded = problems.empty();
    merged.failure = JoinProblems(problems);
    for (const std::string& problem : problems) std::cerr << problem << "\n";

    twFileSystem save(console, plan.save, plan.games, plan.base.empty() ? DefaultBaseFolder() : plan.base);
    twPreviewWriter(console, save).WriteMapPictures(placed);
    // The plan farm/plan.json gives farm/map-manifest.json; a bare plan.json has an empty parent
    // path, which gives map-manifest.json in the working directory.
    std::string mapManifest =
        manifestPath.empty() ? (fs::path(planPath).parent_path() / "map-manifest.json").string() : manifestPath;
    if (!WriteFileAtomically(mapManifest, ManifestJson(merged), error)) {
        console.PrintError("manifest: " + error);
        return 1;
    }
    console.Printf("collect: %zu of %lld blocks present and intact; map manifest %s\n", intact.size(),
                   plan.rows.Size() * plan.columns.Size(), mapManifest.c_str());
    return problems.empty() ? 0 : 1;
}
