// formats_reference BASE FILE: writes the reference of the file formats to
// FILE. With --check, compares FILE with it instead and exits 1 when they
// differ, naming the command that refreshes it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tools/formats/formats_reference.h"

namespace {

const char* const refreshCommand = "build/formats_reference base docs/formats.md";

int Check(const std::string& reference, const char* fileName) {
    // Binary here and in Write, so the comparison is byte for byte and no platform translates line
    // endings on one side only.
    std::ifstream file(fileName, std::ios::binary);
    std::string committed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that can't be opened reads as empty, and the stream test makes it count as differing
    // even if the reference were empty too.
    if (file && committed == reference) return 0;
    std::fprintf(stderr, "%s is not what the code says today; refresh it with:\n    %s\n", fileName, refreshCommand);
    return 1;
}

int Write(const std::string& reference, const char* fileName) {
    std::ofstream file(fileName, std::ios::binary);
    file << reference;
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the test below.
    file.close();
    if (file) return 0;
    std::fprintf(stderr, "could not write %s\n", fileName);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Four arguments without --check first fall through to the usage message and exit code 2,
    // apart from the 1 of a difference or failure.
    bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 3 && !check) {
        std::fprintf(stderr, "usage: formats_reference [--check] BASE_FOLDER FILE\n");
        return 2;
    }
    const char* baseFolder = argv[check ? 2 : 1];
    const char* fileName = argv[check ? 3 : 2];
    try {
        // Built in full before Write opens and truncates the file, so an exception leaves the old
        // reference intact.
        std::string reference = FormatsReference(baseFolder);
        return check ? Check(reference, fileName) : Write(reference, fileName);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "formats_reference: %s\n", error.what());
        return 1;
    }
}
