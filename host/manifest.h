#pragma once
// The manifest that `twhost --manifest FILE` writes after every compile command:
// JSON in the shape of docs/manifest.schema.json — the tool and GL, the command
// line, the map and its block range, each block's files with size and SHA-256 and
// its seconds, the whole-terrain files, the folded warnings and every input the
// compile read with its SHA-256. File names are relative: outputs to the save
// folder, inputs to the search path.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/compile_report.h"
#include "host/file_system.h"

// The manifest's form, for the reference of the file formats (Markdown).
extern const char* const manifestFormat;

struct twManifestContent {
    std::string glRenderer;
    std::string glVersion;
    std::vector<std::string> commandLine;
    twCompileRecord record;
    std::string savePath;
    std::vector<std::string> written;                   // names under the save path, in the order written
    std::vector<std::pair<std::string, int>> warnings;  // text, times met
    std::vector<twFileSystem::ReadRecord> inputs;
};

// A manifest with every file's size and checksum taken: what the JSON says.
struct twManifest {
    struct File {
        std::string name;
        uint64_t size = 0;
        std::string sha256;
    };
    struct Block {
        int x = 0, y = 0;
        bool written = false;
        double seconds = 0;
        std::vector<File> files;
    };
    struct Input {
        std::string name;
        std::string sha256;
    };
    std::string glRenderer;
    std::string glVersion;
    std::vector<std::string> commandLine;
    std::string map;
    int resolution = 0;
    int rx[2] = {0, 0};  // half-open
    int ry[2] = {0, 0};
    bool succeeded = false;
    std::string failure;  // when not succeeded
    std::vector<Block> blocks;
    std::vector<File> files;                            // the whole-terrain outputs
    std::vector<std::pair<std::string, int>> warnings;  // text, times met
    std::vector<Input> inputs;
};

// The manifest of a compile: every output under the save path and every input
// read, each with its size and SHA-256 (files gone since are left out).
twManifest ResolveManifest(const twManifestContent& content);

// The manifest's JSON text.
std::string ManifestJson(const twManifest& manifest);

// Reads a manifest this host wrote; false with the reason in error.
[[nodiscard]] bool ReadManifest(const std::string& path, twManifest& manifest, std::string& error);

// One manifest for a compile run as several jobs (twhost --jobs), as one
// process would have written it: the jobs' blocks in block order, their files,
// warnings (counts added) and inputs (each once), the union of their block
// ranges, and failed when any job failed. commandLine is the whole run's.
twManifest MergeJobManifests(const std::vector<twManifest>& jobs, const std::vector<std::string>& commandLine);

// Writes text to path through a temporary name beside it and a rename, so that a
// reader sees the old manifest or the new one, never a part; false with the
// system's reason in error.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

// The lower-case hex SHA-256 of a file and its size; false when it cannot be read.
[[nodiscard]] bool FileSha256(const std::string& path, std::string& sha256, uint64_t& size);

// text as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);
