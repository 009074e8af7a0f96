#pragma once
// The "tilewright" command: parses the options into the compile settings,
// normalises the map name, and starts and times one compile run.
#include <cstdint>
#include <string>

#include "api/cmd_args.h"
#include "lib/ve_str.h"
#include "surfacetree/renderers/ar_compile_context.h"

class arTilewright {
public:
    virtual ~arTilewright() = default;
    // Runs the command with the host's words (the command name first).
    virtual void Tilewright(const veCmdArgs& args) = 0;
};

class arTilewrightLocal : public arTilewright {
public:
    static constexpr int blockSize = 4096;
    // The largest resolution a compile accepts: 4096 blocks a side. Texel
    // coordinates travel as single-precision floats, which hold every whole
    // number only up to 2^24; block and area texel offsets then also stay far
    // inside 32 bits.
    static constexpr int32_t maxResolution = 1 << 24;

    void Tilewright(const veCmdArgs& args) override;

    // Puts the settings back to their defaults.
    void ResetSettings();
    // Parses the options and runs the compile; false on a usage error or a failed run.
    [[nodiscard]] bool ParseAndRun(const veCmdArgs& args);
    // "foo" -> "maps/foo", "Maps\x.world" -> "Maps/x".
    static veStr NormaliseMapName(const char* word);

    // The settings of the last compile asked for, handed to its worker.
    arSurfaceTree::arCompileSettings settings;
    // The map name of the last compile asked for.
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
