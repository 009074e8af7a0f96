/*
 * Builds a JSON record of a compile, reads such records back and merges several into one.
 * ResolveManifest turns the compile's raw content into a twManifest, hashing each output and input
 * as it is on disk at that moment, so it belongs after the last output is written. ManifestJson
 * only formats that struct, and ReadManifest rebuilds it from the same keys, so a key renamed in
 * one must be renamed in the other. MergeJobManifests joins structs without touching the disk.
 * WriteFileAtomically and FileSha256 do the file work, and no state is kept between calls.
 */
#include "host/manifest.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "api/output_names.h"
#include "tw_version.h"

const char* const manifestFormat = R"(`twhost --manifest FILE` writes, after every compile command and also after
a failed one, a JSON record in the shape of `docs/manifest.schema.json`: the
tool's version, the GL renderer and driver version, the command line and
options, the map and its block range, per block its files with size and
SHA-256 and its seconds, the whole-terrain files, the warnings folded with
their counts, and every input the compile read (tree, model, declarations,
images) with its SHA-256. Output names are relative to the save folder, input
names to the search path. The file is written under a temporary name and
renamed when complete.)";

namespace {

std::string JsonStrings(const std::vector<std::string>& words) {
    std::string text = "[";
    for (size_t i = 0; i < words.size(); ++i) text += (i ? ", " : "") + JsonString(words[i]);
    return text + "]";
}

// The size and checksum of a file under the save folder; false when it is gone
// (written, then removed).
bool OutputFile(const std::string& savePath, const std::string& name, twManifest::File& file) {
    // The name is set even when hashing fails, so callers add the entry to a list only on true.
    file.name = name;
    return FileSha256(savePath + "/" + name, file.sha256, file.size);
}

std::string FileJson(const twManifest::File& file) {
    return "{\"name\": " + JsonString(file.name) + ", \"size\": " + std::to_string(file.size) +
           ", \"sha256\": " + JsonString(file.sha256) + "}";
}

std::string FilesJson(const std::vector<twManifest::File>& files) {
    std::string text = "[";
    for (size_t i = 0; i < files.size(); ++i) text += (i ? ", " : "") + FileJson(files[i]);
    return text + "]";
}

std::string BlocksJson(const std::vector<twManifest::Block>& blocks) {
    std::string text = "[";
    for (size_t b = 0; b < blocks.size(); ++b) {
        const twManifest::Block& block = blocks[b];
        char seconds[32];
        // Seconds are rounded to milliseconds: 12.34567 becomes 12.346. What a merge reads back is
        // therefore the rounded value.
        snprintf(seconds, sizeof seconds, "%.3f", block.seconds);
        text += std::string(b ? ",\n    " : "\n    ") + "{\"x\": " + std::to_string(block.x) +
                ", \"y\": " + std::to_string(block.y) + ", \"status\": \"" + (block.written ? "written" : "failed") +
                "\", \"seconds\": " + seconds + ", \"files\": " + FilesJson(block.files) + "}";
    }
    // An empty list closes on the same line as "[]"; otherwise the bracket stands on its own line
    // after the last block.
    return text + (blocks.empty() ? "]" : "\n  ]");
}

// Adds a warning's count to the one of the same text, or appends it.
void AddWarning(std::vector<std::pair<std::string, int>>& warnings, const std::pair<std::string, int>& warning) {
    // The binding is by reference, so the count grows in place: 2 met before and 3 now give 5.
    // Texts must match exactly, and the order in which they were first met is kept.
    for (auto& [text, count] : warnings)
        if (text == warning.first) {
            count += warning.second;
            return;
        }
    warnings.push_back(warning);
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string result = "\"";
    for (char c : text) {
        // Where char is signed, a UTF-8 byte from 0x80 up is negative and would pass the test for
        // control characters below. As unsigned it is copied through unchanged, so the result is
        // valid UTF-8 only if the text was.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (u < 0x20) {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\u%04x", u);
            result += escaped;
        } else {
            result += c;
        }
    }
    return result + "\"";
}

twManifest ResolveManifest(const twManifestContent& content) {
    const twCompileRecord& record = content.record;
    twManifest manifest;
    manifest.glRenderer = content.glRenderer;
    manifest.glVersion = content.glVersion;
    manifest.commandLine = content.commandLine;
    manifest.map = record.map;
    manifest.resolution = record.resolution;
    std::copy(record.rx, record.rx + 2, manifest.rx);
    std::copy(record.ry, record.ry + 2, manifest.ry);
    // A record that never got as far as a result counts as failed, whatever its succeeded flag
    // holds.
    manifest.succeeded = record.finished && record.succeeded;
    if (!manifest.succeeded) manifest.failure = record.finished ? record.failure : "no result reported";
    // Each written name is listed once: under its block, else as a whole-terrain file.
    std::vector<bool> claimed(content.written.size(), false);
    // Inside this loop, record is the block's record and hides the compile's record above, so the
    // map's name is taken from manifest.
    for (const twBlockRecord& record : content.record.blocks) {
        twManifest::Block block{record.x, record.y, record.written, record.seconds, {}};
        for (veOutputName::Kind kind : {veOutputName::BLOCK_DIFFUSE, veOutputName::BLOCK_LOCAL}) {
            // The expected name is built from kind, map and coordinates and compared whole with
            // the written names, so a block finds its files only while the compile names them
            // through the same Format.
            std::string name = veOutputName{kind, manifest.map, block.x, block.y}.Format();
            for (size_t i = 0; i < content.written.size(); ++i) {
                if (claimed[i] || content.written[i] != name) continue;
                // Claimed before hashing, so a file that has since gone is not tried again as a
                // whole-terrain file below.
                claimed[i] = true;
                twManifest::File file;
                if (OutputFile(content.savePath, name, file)) block.files.push_back(file);
            }
        }
        // A block is kept even with no files, so a failed one still shows up with its status and
        // seconds.
        manifest.blocks.push_back(block);
    }
    for (size_t i = 0; i < content.written.size(); ++i) {
        twManifest::File file;
        if (!claimed[i] && OutputFile(content.savePath, content.written[i], file)) manifest.files.push_back(file);
    }
    manifest.warnings = content.warnings;
    for (const twFileSystem::ReadRecord& input : content.inputs) {
        std::string sha256;
        uint64_t size = 0;
        // The file is hashed through its resolved path but recorded under its search name, which
        // keeps machine-dependent folders out of the list. The size is taken only because
        // FileSha256 returns it.
        if (FileSha256(input.path, sha256, size)) manifest.inputs.push_back({input.name, sha256});
    }
    return manifest;
}

std::string ManifestJson(const twManifest& manifest) {
    // The text starts as "[", so a length above 1 means that an entry is already there and a comma
    // is due. The inputs below use the same test, also to choose their closing bracket.
    std::string warnings = "[";
    for (const auto& [text, count] : manifest.warnings)
        warnings += std::string(warnings.size() > 1 ? ", " : "") + "{\"text\": " + JsonString(text) +
                    ", \"count\": " + std::to_string(count) + "}";
    warnings += "]";
    std::string inputs = "[";
    for (const twManifest::Input& input : manifest.inputs)
        inputs += std::string(inputs.size() > 1 ? ",\n    " : "\n    ") + "{\"name\": " + JsonString(input.name) +
                  ", \"sha256\": " + JsonString(input.sha256) + "}";
    inputs += inputs.size() > 1 ? "\n  ]" : "]";

    std::string text = "{\n";
    // ReadManifest compares this format string and refuses a file with another one.
    text += "  \"format\": \"tilewright-manifest\",\n  \"formatVersion\": 1,\n";
    text +=
        "  \"tool\": {\"version\": " + JsonString(TW_VERSION) + ", \"revision\": " + JsonString(TW_REVISION) + "},\n";
    text += "  \"gl\": {\"renderer\": " + JsonString(manifest.glRenderer) +
            ", \"version\": " + JsonString(manifest.glVersion) + "},\n";
    text += "  \"commandLine\": " + JsonStrings(manifest.commandLine) + ",\n";
    text += "  \"map\": " + JsonString(manifest.map) + ",\n";
    text += "  \"resolution\": " + std::to_string(manifest.resolution) + ",\n";
    text += "  \"blockRange\": {\"x\": [" + std::to_string(manifest.rx[0]) + ", " + std::to_string(manifest.rx[1]) +
            "], \"y\": [" + std::to_string(manifest.ry[0]) + ", " + std::to_string(manifest.ry[1]) + "]},\n";
    text += std::string("  \"status\": \"") + (manifest.succeeded ? "succeeded" : "failed") + "\",\n";
    // The key is left out on success, so ReadManifest reads it with an empty default while the
    // other keys are required.
    if (!manifest.succeeded) text += "  \"failure\": " + JsonString(manifest.failure) + ",\n";
    text += "  \"blocks\": " + BlocksJson(manifest.blocks) + ",\n";
    text += "  \"files\": " + FilesJson(manifest.files) + ",\n";
    text += "  \"warnings\": " + warnings + ",\n";
    text += "  \"inputs\": " + inputs + "\n}\n";
    return text;
}

namespace {

using ptree = boost::property_tree::ptree;

// A property tree holds array elements as children with empty keys, so key is ignored. A missing
// or unconvertible field throws, and ReadManifest catches it.
std::vector<twManifest::File> ReadFiles(const ptree& files) {
    std::vector<twManifest::File> read;
    for (const auto& [key, file] : files)
        read.push_back({file.get<std::string>("name"), file.get<uint64_t>("size"), file.get<std::string>("sha256")});
    return read;
}

void ReadRange(const ptree& range, int (&into)[2]) {
    // Elements after the second are ignored; with fewer than two, the rest keep the zeros of the
    // fresh manifest.
    int i = 0;
    for (const auto& [key, value] : range)
        if (i < 2) into[i++] = value.get_value<int>();
}

}  // namespace

// Parse errors, missing keys and bad numbers all arrive as exceptions at the one catch below. The
// manifest is filled as reading goes on, so after false it may be half filled and must not be
// used.
bool ReadManifest(const std::string& path, twManifest& manifest, std::string& error) {
    try {
        ptree tree;
        boost::property_tree::read_json(path, tree);
        if (tree.get<std::string>("format") != "tilewright-manifest") throw std::runtime_error("not a manifest");
        manifest = twManifest();
        // A dot in the key steps into a nested object: this is "renderer" inside "gl".
        manifest.glRenderer = tree.get<std::string>("gl.renderer");
        manifest.glVersion = tree.get<std::string>("gl.version");
        for (const auto& [key, word] : tree.get_child("commandLine")) manifest.commandLine.push_back(word.data());
        manifest.map = tree.get<std::string>("map");
        manifest.resolution = tree.get<int>("resolution");
        ReadRange(tree.get_child("blockRange.x"), manifest.rx);
        ReadRange(tree.get_child("blockRange.y"), manifest.ry);
        manifest.succeeded = tree.get<std::string>("status") == "succeeded";
        manifest.failure = tree.get<std::string>("failure", "");
        for (const auto& [key, block] : tree.get_child("blocks"))
            manifest.blocks.push_back({block.get<int>("x"), block.get<int>("y"),
                                       block.get<std::string>("status") == "written", block.get<double>("seconds"),
                                       ReadFiles(block.get_child("files"))});
        manifest.files = ReadFiles(tree.get_child("files"));
        for (const auto& [key, warning] : tree.get_child("warnings"))
            manifest.warnings.emplace_back(warning.get<std::string>("text"), warning.get<int>("count"));
        for (const auto& [key, input] : tree.get_child("inputs"))
            manifest.inputs.push_back({input.get<std::string>("name"), input.get<std::string>("sha256")});
        return true;
    } catch (const std::exception& exception) {
        error = "cannot read the manifest '" + path + "': " + exception.what();
        return false;
    }
}

twManifest MergeJobManifests(const std::vector<twManifest>& jobs, const std::vector<std::string>& commandLine) {
    twManifest merged;
    merged.commandLine = commandLine;
    merged.succeeded = !jobs.empty();
    if (jobs.empty()) merged.failure = "no job wrote a manifest";
    bool anyRange = false;
    for (const twManifest& job : jobs) {
        // These values come from the first job that names a map; until one does, each job
        // overwrites the last.
        if (merged.map.empty()) {
            merged.glRenderer = job.glRenderer;
            merged.glVersion = job.glVersion;
            merged.map = job.map;
            merged.resolution = job.resolution;
        }
        // Only the first failure in job order gives the reason, since succeeded is already false
        // for later ones.
        if (!job.succeeded && merged.succeeded) {
            merged.succeeded = false;
            merged.failure = job.failure;
        }
        // A job without blocks (the whole-terrain passes) does not widen the range.
        if (!job.blocks.empty()) {
            for (int axis = 0; axis < 2; ++axis) {
                const int* range = axis == 0 ? job.rx : job.ry;
                int* into = axis == 0 ? merged.rx : merged.ry;
                // The first range is copied, not compared with the initial zeros: a lone [4, 8)
                // would otherwise become [0, 8). After that the range spans all jobs, gaps
                // included: [0, 2) and [6, 8) give [0, 8).
                into[0] = anyRange ? std::min(into[0], range[0]) : range[0];
                into[1] = anyRange ? std::max(into[1], range[1]) : range[1];
            }
            // Set after both axes, so that y also copies its first range.
            anyRange = true;
        }
        merged.blocks.insert(merged.blocks.end(), job.blocks.begin(), job.blocks.end());
        merged.files.insert(merged.files.end(), job.files.begin(), job.files.end());
        for (const auto& warning : job.warnings) AddWarning(merged.warnings, warning);
        // An input that several jobs read is matched by name alone, and the checksum from the
        // first job stays.
        for (const twManifest::Input& input : job.inputs)
            if (std::none_of(merged.inputs.begin(), merged.inputs.end(),
                             [&](const twManifest::Input& known) { return known.name == input.name; }))
                merged.inputs.push_back(input);
    }
    // Order is by x, then y, so (0, 1) comes before (1, 0). Blocks with equal coordinates all
    // stay, in job order.
    std::stable_sort(merged.blocks.begin(), merged.blocks.end(),
                     [](const twManifest::Block& a, const twManifest::Block& b) {
                         return std::make_pair(a.x, a.y) < std::make_pair(b.x, b.y);
                     });
    return merged;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    // The process id keeps two processes writing the same path off each other's temporary file.
    // Being in the same folder keeps the rename within one file system, which rename requires.
    std::string temporary = path + ".tmp." + std::to_string(getpid());
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot create '" + temporary + "': " + strerror(errno);
        return false;
    }
    bool good = fwrite(text.data(), 1, text.size(), file) == text.size();
    // Saved at once, because fclose may change errno.
    int writeErrno = errno;
    // Closing flushes the buffered data, so a full disk may show up only here. An earlier write
    // error keeps its own reason.
    if (fclose(file) != 0 && good) {
        good = false;
        writeErrno = errno;
    }
    if (!good || rename(temporary.c_str(), path.c_str()) != 0) {
        // If good is still true, it was the rename that failed and errno is its own. The message
        // is built before remove, which could overwrite errno.
        error = "cannot write '" + path + "': " + strerror(good ? errno : writeErrno);
        remove(temporary.c_str());
        return false;
    }
    return true;
}

bool FileSha256(const std::string& path, std::string& sha256, uint64_t& size) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "rb"), fclose);
    if (!file) return false;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return false;
    // The file is read in pieces of 1 MiB, so memory use does not grow with its size: 2.5 MiB
    // takes two full reads, a half one, and a last one that returns 0.
    std::vector<unsigned char> buffer(1 << 20);
    size = 0;
    // The size is counted from the bytes hashed, so size and checksum describe the same data. An
    // empty file gives size 0 and still succeeds.
    for (size_t got; (got = fread(buffer.data(), 1, buffer.size(), file.get())) > 0; size += got)
        EVP_DigestUpdate(context.get(), buffer.data(), got);
    // A read of 0 bytes means either the end or an error, and only ferror tells them apart. On
    // this false, size holds a partial count and sha256 is untouched.
    if (ferror(file.get())) return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    sha256.clear();
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits per byte, padded with zero: 10 becomes "0a". The 32 bytes of SHA-256 give 64
        // characters.
        snprintf(hex, sizeof hex, "%02x", digest[i]);
        sha256 += hex;
    }
    return true;
}
