/*
 * Gives tests a temporary folder that lasts as long as its object, with helpers to fill it, read
 * files whole and list a folder's contents.
 */
#include "support/files.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

twTempFolder::twTempFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X characters in the string's own buffer, so the pattern is the real
    // path only after success.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder " + pattern);
    path = pattern;
}

twTempFolder::~twTempFolder() {
    // With an error code, remove_all reports a failure here instead of throwing out of the
    // destructor.
    std::error_code error;
    fs::remove_all(path, error);
}

void twTempFolder::WriteFile(const std::string& relativeName, const std::string& bytes) const {
    fs::path file = fs::path(path) / relativeName;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A missing folder sets the error and yields an empty list.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (!it->is_directory(error)) names.push_back(fs::relative(it->path(), folder, error).generic_string());
    // Directory order is unspecified; sorting makes results comparable.
    std::sort(names.begin(), names.end());
    return names;
}
