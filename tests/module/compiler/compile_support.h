#pragma once
// Helpers of the compiler tests: twhost compiling into a fresh save folder and
// the block files it writes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/test_host.h"

// The 18-byte header of every block file.
extern const std::vector<uint8_t> blockHeader;
// Size of a block file: the header and 4096 x 4096 texels of 3 bytes.
constexpr size_t blockFileSize = 18 + size_t(4096) * 4096 * 3;

// Blue, green, red of texel (s, t) of a block file's bytes.
std::array<uint8_t, 3> BlockTexel(const std::vector<uint8_t>& file, int s, int t);

// The texels of a block file that differ from bgr; 0 when the file is not a
// whole block.
size_t TexelsOtherThan(const std::vector<uint8_t>& file, std::array<uint8_t, 3> bgr);

// A fresh save folder, removed afterwards, and twhost compiling into it.
class twCompileTest : public ::testing::Test {
protected:
    // twhost with the game folders (searched in order) compiling with
    // "tilewright -quitOnSuccess <words>"; its exit status and output.
    twCommandResult Compile(const std::vector<std::string>& gameFolders, const std::string& words,
                            const std::string& hostOptions = "") const;
    // Writes a file under the save folder.
    void WriteFile(const std::string& relativeName, const std::string& bytes) const {
        saveFolder.WriteFile(relativeName, bytes);
    }
    const std::string& SavePath() const { return saveFolder.Path(); }
    // A file of the save folder's maps/ folder.
    std::vector<uint8_t> MapFile(const std::string& name) const { return ReadBytes(SavePath() + "/maps/" + name); }

private:
    twTempFolder saveFolder{"twcompile"};
};
