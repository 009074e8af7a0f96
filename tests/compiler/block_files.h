#pragma once
// Reading the block files a compile writes, for the compiler tests.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The whole file, or nothing when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);

// The 18-byte header of every block file.
extern const std::vector<uint8_t> blockHeader;
// Size of a block file: the header and 4096 x 4096 texels of 3 bytes.
constexpr size_t blockFileSize = 18 + size_t(4096) * 4096 * 3;

// Blue, green, red of texel (s, t) of a block file's bytes.
std::array<uint8_t, 3> BlockTexel(const std::vector<uint8_t>& file, int s, int t);

// The texels of a block file that differ from bgr; 0 when the file is not a
// whole block.
size_t TexelsOtherThan(const std::vector<uint8_t>& file, std::array<uint8_t, 3> bgr);

// The files under folder, relative to it, sorted.
std::vector<std::string> FilesUnder(const std::string& folder);
