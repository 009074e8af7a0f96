#pragma once
// twCompileCommand: the words of one tilewright command read as the compile
// reads them — options with one leading '-' or none, case ignored; -r, -rx
// and -ry with their values, clamped into the map; the last word the map —
// for the job split and the farm's collect, so that the host reads the
// compile's grammar in one place. Only what sharing the blocks out needs is
// read; the compile itself reports anything else wrong with the words.
#include <string>
#include <vector>

// A half-open range of block indices.
struct twBlockRange {
    long long start = -1, end = 8192;
    // Clamped into a grid of `blocks` as the compile clamps -rx and -ry.
    void Clamp(long long blocks);
    long long Size() const;
};

class twCompileCommand {
public:
    // Side of a block, in texels.
    static constexpr long long blockSize = 4096;
    // Above this the compile refuses the resolution.
    static constexpr long long largestResolution = 1 << 24;

    // Reads words that should be one tilewright command naming a map; false,
    // with the reason in error, when they are not.
    [[nodiscard]] static bool Parse(const std::vector<std::string>& words, twCompileCommand& command,
                                    std::string& error);
    // The map name the compile makes of a map word: '/' separators, under
    // maps/, without the file extension.
    static std::string MapName(const std::string& mapWord);

    std::string MapName() const { return MapName(words.back()); }
    // Whether the blocks can be shared among jobs: textures rendered at a
    // resolution the compile accepts.
    bool Splits() const { return !noTextures && resolution <= largestResolution; }
    // The command for one rectangle of blocks, the whole-terrain passes left out.
    std::vector<std::string> BlockWords(const twBlockRange& rowRange, const twBlockRange& columnRange) const;
    // The command for the named whole-terrain passes alone (-notex).
    std::vector<std::string> WholeTerrainWords(const std::vector<std::string>& passWords) const;

    std::vector<std::string> words;             // as given
    std::vector<std::string> surfaceTypeWords;  // -stm, -debugstm
    std::vector<std::string> detailWords;       // -dtm
    long long resolution = blockSize;
    twBlockRange rows, columns;  // clamped
    bool noTextures = false;

private:
    std::vector<std::string> keptWords;  // the options but the range and the whole-terrain passes
};
