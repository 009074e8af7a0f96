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
    std::vector<std::string> written;  // names under the save path, in the order written
    std::vector<std::pair<std::string, int>> warnings;  // text, times met
    std::vector<twFileSystem::ReadRecord> inputs;
};

// The manifest's JSON text.
std::string ManifestJson(const twManifestContent& content);

// Writes text to path through a temporary name beside it and a rename, so that a
// reader sees the old manifest or the new one, never a part; false with the
// system's reason in error.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

// The lower-case hex SHA-256 of a file and its size; false when it cannot be read.
[[nodiscard]] bool FileSha256(const std::string& path, std::string& sha256, uint64_t& size);

// text as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);
