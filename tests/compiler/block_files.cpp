/*
 * Loads whole block files into memory and looks at them as raw bytes, addressing each texel by its
 * offset past the header. The file is read once by the caller, and its bytes are then passed to
 * the texel functions, which do no reading of their own.
 */
#include "compiler/block_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

const std::vector<uint8_t> blockHeader = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0x00, 0x10, 24, 0x20};

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::array<uint8_t, 3> BlockTexel(const std::vector<uint8_t>& file, int s, int t) {
    // Rows follow each other without padding, so texel (1, 2) starts at 18 + (2 * 4096 + 1) * 3 =
    // 24597.
    size_t offset = 18 + (size_t(t) * 4096 + size_t(s)) * 3;
    // A file cut short gives black, which a caller cannot tell from a black texel.
    if (offset + 3 > file.size()) return {0, 0, 0};
    return {file[offset], file[offset + 1], file[offset + 2]};
}

size_t TexelsOtherThan(const std::vector<uint8_t>& file, std::array<uint8_t, 3> bgr) {
    if (file.size() != blockFileSize) return 0;
    size_t differing = 0;
    for (size_t offset = 18; offset < file.size(); offset += 3)
        differing += file[offset] != bgr[0] || file[offset + 1] != bgr[1] || file[offset + 2] != bgr[2];
    return differing;
}

std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened sets error and leaves the list empty instead of throwing.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (!it->is_directory(error)) names.push_back(fs::relative(it->path(), folder, error).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}
