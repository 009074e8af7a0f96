#include "module/compiler/compile_support.h"

const std::vector<uint8_t> blockHeader = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0x00, 0x10, 24, 0x20};

std::array<uint8_t, 3> BlockTexel(const std::vector<uint8_t>& file, int s, int t) {
    size_t offset = 18 + (size_t(t) * 4096 + size_t(s)) * 3;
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

twCommandResult twCompileTest::Compile(const std::vector<std::string>& gameFolders, const std::string& words,
                                       const std::string& hostOptions) const {
    std::string command = BinaryPath("twhost") + " --save " + SavePath();
    for (const std::string& folder : gameFolders) command += " --game " + folder;
    return RunCommand(command + " " + hostOptions + " tilewright -quitOnSuccess " + words);
}
