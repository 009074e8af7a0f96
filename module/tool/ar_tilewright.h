#pragma once
// The "tilewright" command: parses the options into the compile settings,
// normalises the map name, and starts and times one compile run.
#include <cstdint>
#include <string>

#include "api/cmd_args.h"
#include "lib/ve_str.h"

class arTilewright {
public:
    virtual ~arTilewright() = default;
    // Runs the command with the host's words (the command name first).
    virtual void Tilewright(const veCmdArgs& args) = 0;
};

class arTilewrightLocal : public arTilewright {
public:
    // Option bits of flags.
    enum : int32_t {
        FLAG_VERBOSE = 0x1,
        FLAG_DEBUG_BLOCKS = 0x2,
        FLAG_OUTPUT_BLOCKS = 0x4,
        FLAG_DEBUG_LINES = 0x8,
        FLAG_RENDER_IMAGES = 0x10,
        FLAG_SURFACE_TYPE_MAP = 0x20,
        FLAG_DEBUG_SURFACE_TYPES = 0x40,
        FLAG_RENDER_HIDDEN = 0x80,
        FLAG_DETAIL_MASK = 0x100,
        FLAG_QUIT_ON_SUCCESS = 0x200,
    };
    static constexpr int blockSize = 4096;
    // The largest resolution a compile accepts: 4096 blocks a side. Texel
    // coordinates travel as single-precision floats, which hold every whole
    // number only up to 2^24; block and area texel offsets then also stay far
    // inside 32 bits.
    static constexpr int32_t maxResolution = 1 << 24;

    // The GL ran out of memory.
    class MemoryException {};
    // A node asked to stop the compile.
    class CompileTerminated {};

    void Tilewright(const veCmdArgs& args) override;

    // Whether an option bit of flags is set.
    bool HasFlag(int32_t flag) const { return (flags & flag) != 0; }
    // Puts the five settings back to their defaults.
    void ResetSettings();
    // Parses the options and runs the compile; false on a usage error or a failed run.
    [[nodiscard]] bool ParseAndRun(const veCmdArgs& args);
    // "foo" -> "maps/foo", "Maps\x.world" -> "Maps/x".
    static veStr NormaliseMapName(const char* word);

    // The compile settings, read directly by the compile passes.
    int32_t rxStart = -1;
    int32_t rxEnd = 8192;
    int32_t ryStart = -1;
    int32_t ryEnd = 8192;
    int32_t flags = FLAG_RENDER_IMAGES;

    // Set by a parse: the resolution and the map name of the last compile asked for.
    int32_t resolution = blockSize;
    veStr mapName;
    // Why the last command did not succeed; empty when it did.
    std::string failure;

private:
    // Bit 1: -rx was given, bit 2: -ry; the ranges a parse checks against the map.
    int32_t givenRanges = 0;
    bool helpShown = false;

    enum class WalkEnd { AtMap, Usage, Help, BadRange, Refused };
    // Walks the option words into the settings.
    WalkEnd ParseOptions(const veCmdArgs& args);
    // Reads the two numbers after the -rx (isX) or -ry word at index, leaving index
    // on the second; false (reported) when they are not two numbers before the map word.
    bool ReadBlockRange(const veCmdArgs& args, int& index, bool isX);
    // The ranges the options gave must be non-empty and inside the map's blocks;
    // false (reported) otherwise, before anything renders.
    bool CheckBlockRanges();
    // Reports a block range error to the host as the command's failure; false.
    bool RangeError(const veStr& message);
    void ClampBlockRange();
    // Creates and runs the compile worker; false when the run failed, also
    // when it threw a standard exception (out of memory and the like).
    bool RunCompile();
};

extern arTilewrightLocal tilewrightLocal;
extern arTilewright* tilewright;

// The usage text of the command, printed on bad input.
extern const char* const tilewrightUsage;
