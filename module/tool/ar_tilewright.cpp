/*
 * Runs the command from its words to a reported result. Tilewright either hands over to the tree
 * check or brackets a compile with the surface tree's Startup and Shutdown. Inside that bracket,
 * ParseAndRun walks the options into the settings, checks and clamps the block ranges, normalises
 * the map name and starts the worker under an output lock. The steps share the members settings,
 * givenRanges, helpShown and failure. The text in failure decides what the host is told: empty
 * means success.
 */
#include "tool/ar_tilewright.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <memory>

#include "compiler/ar_block_writer.h"
#include "compiler/ar_output_file.h"
#include "compiler/ar_tilewright_worker.h"
#include "lib/ve_exception.h"
#include "services/host_services.h"
#include "services/module_variables.h"
#include "surfacetree/images/ar_image_options.h"
#include "tool/ar_surface_tree_system.h"
#include "tool/ar_tree_check.h"

arTilewrightLocal tilewrightLocal;
arTilewright* tilewright = &tilewrightLocal;

const char* const tilewrightUsage =
    "Usage: tilewright [options] map\nOptions:\nv\t\t\t\t\t= verbose\nr\t\t\t\t\t= resolution\n"
    "db\t\t\t\t\t= debug blocks\nob\t\t\t\t\t= output blocks\ndl\t\t\t\t\t= debug lines\n"
    "rx\t\t\t\t\t= x blocks to render\nry\t\t\t\t\t= y blocks to render\n"
    "notex\t\t\t\t= don't render broadmap images\n"
    "stm\t\t\t\t= create a surfaceType file. Usually used with -notex\n"
    "debugstm\t\t\t= output the mask generated for the\n"
    " surfacetypes in imagedump/mapname_surfaceTypeMask.tga\n"
    "dtm\t\t\t\t= create the detail texture mask\n"
    "debugTexDensity\t= turn all loaded images into a checked\n"
    " pattern to see the results of texture density mapping\n"
    "renderHidden\t\t= render nodes that have been hidden\n"
    "quitOnSuccess\t\t= close the engine after a successful compile\n";

using arSurfaceTree::arCompileSettings;

namespace {

// A value word read with C's %i rules (decimal, 0x hexadecimal, leading-zero
// octal); a word that does not parse gives 0.
int32_t ParseValue(const char* word) {
    // Base 0 selects the %i rules, so "0x10" gives 16 and "010" gives 8. Text after the number is
    // ignored here, unlike in ParseBlockNumber: "12abc" gives 12. The clamp matters where long is
    // wider than 32 bits, since a plain cast would drop the upper bits.
    long value = strtol(word, nullptr, 0);
    return int32_t(std::clamp(value, long(INT32_MIN), long(INT32_MAX)));
}

// A block number: the whole word in the %i form, within 32 bits; false otherwise.
bool ParseBlockNumber(const char* word, int32_t& value) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number look bad.
    errno = 0;
    long parsed = strtol(word, &end, 0);
    // The end pointer must have reached the terminator, so "5x" is refused. The empty word needs
    // its own test because strtol stops at once there, with the end already on the terminator. On
    // failure the caller's value is left as it was.
    if (word[0] == '\0' || *end != '\0' || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = int32_t(parsed);
    return true;
}

// One option that takes no value: the word without its dash, the bits it sets, the bits it clears
// and the line it prints. An option that takes a value, or changes something other than the flags,
// has its own branch in ParseOptions.
struct FlagOption {
    const char* word;
    int32_t setBits;
    int32_t clearBits;
    const char* printed;
};

const FlagOption flagOptions[] = {
    {"v", arCompileSettings::FLAG_VERBOSE, 0, "verbose = true\n"},
    {"db", arCompileSettings::FLAG_DEBUG_BLOCKS, 0, "debug blocks = true\n"},
    {"ob", arCompileSettings::FLAG_OUTPUT_BLOCKS, 0, "output blocks = true\n"},
    {"dl", arCompileSettings::FLAG_DEBUG_LINES, 0, "debug lines = true\n"},
    {"notex", 0, arCompileSettings::FLAG_RENDER_IMAGES, "skipping texture generation\n"},
    {"stm", arCompileSettings::FLAG_SURFACE_TYPE_MAP, 0, "generating surface type map\n"},
    {"debugstm", arCompileSettings::FLAG_DEBUG_SURFACE_TYPES, 0, "outputting surface type mask\n"},
    {"dtm", arCompileSettings::FLAG_DETAIL_MASK, 0, "generating detail texture mask\n"},
    {"quitOnSuccess", arCompileSettings::FLAG_QUIT_ON_SUCCESS, 0, "engine will close after success\n"},
};

// Brings start into 0 to blocks - 1 and end into 1 to blocks, each by itself. With 4 blocks, ( -1,
// 99 ) becomes ( 0, 4 ) and ( 9, 9 ) becomes ( 3, 4 ). It does not put a reversed pair in order: (
// 3, 1 ) stays as it is. blocks must be at least 1.
void ClampRange(int32_t& start, int32_t& end, int32_t blocks) {
    start = start < 0 ? 0 : std::min(start, blocks - 1);
    end = end < 1 ? 1 : std::min(end, blocks);
}

}  // namespace

void arTilewrightLocal::Tilewright(const veCmdArgs& args) {
    // The check returns before Startup, so it neither loads the compile's declarations through
    // this path nor touches the settings and failure of the last compile.
    if (arTreeCheck::HasOption(args, "-check")) {
        bool clean = arTreeCheck::Run(args);
        if (clean && arTreeCheck::HasOption(args, "-quitOnSuccess")) hostCommandSystem->BufferCommandText(2, "quit\n");
        hostCompileReport->CommandFinished(clean, clean ? "" : "the check found problems");
        return;
    }
    hostConsole->BeginWarningSummary("running tilewright");
    arSurfaceTreeSystem::Startup(true);
    ResetSettings();
    // The command object lives on between commands, so an old failure text would turn the next
    // success into a reported failure.
    failure.clear();
    hostConsole->SetRefreshOnPrint(true);
    // Missing declarations stop the command here, before any option is parsed.
    bool succeeded = arSurfaceTreeSystem::HasBuiltInDeclarations() && ParseAndRun(args);
    hostConsole->SetRefreshOnPrint(false);
    hostConsole->PrintWarningSummary();
    arSurfaceTreeSystem::Shutdown();
    if (settings.HasFlag(arCompileSettings::FLAG_QUIT_ON_SUCCESS) && succeeded) hostCommandSystem->BufferCommandText(2, "quit\n");
    // Help is an answer, not a failure; every other false is.
    if (!succeeded && failure.empty() && !helpShown) failure = "the compile did not succeed";
    // A path that returned false without a text of its own has the general one by now, so an empty
    // failure stands for success or for help.
    hostCompileReport->CommandFinished(failure.empty(), failure.c_str());
}

void arTilewrightLocal::ResetSettings() { settings = arCompileSettings(); }

bool arTilewrightLocal::ParseAndRun(const veCmdArgs& args) {
    double startTime = HostMilliseconds();
    // One block is the size when no -r is given. It is set before the options are walked so that
    // -r can replace it.
    settings.resolution = blockSize;
    givenRanges = 0;
    helpShown = false;
    // A command without further words can pass this test when Argc equals the first index.
    // ParseOptions then returns Usage, as its index already lies beyond Argc - 1, and the usage
    // text is printed below.
    if (args.Argc() < hostToolArgs->FirstArgumentIndex()) {
        hostConsole->Printf("%s", tilewrightUsage);
        return false;
    }
    hostConsole->Printf("---- arTilewrightLocal::Tilewright ----\n");
    hostConsole->Printf("Image cache size: %iMB\nTexture cache size: %iMB\n", st_imageCacheSize.GetInteger(),
                        st_imageCacheVidMemSize.GetInteger());

    WalkEnd walkEnd = ParseOptions(args);
    helpShown = walkEnd == WalkEnd::Help;
    if (walkEnd == WalkEnd::Refused) failure = "the resolution is above the largest supported";
    // Usage is not among these: it goes on to print the block range and then the usage text.
    // BadRange needs no failure text here because RangeError has already stored one.
    if (walkEnd == WalkEnd::Help || walkEnd == WalkEnd::BadRange || walkEnd == WalkEnd::Refused) return false;
    if (walkEnd == WalkEnd::AtMap && !CheckBlockRanges()) return false;
    ClampBlockRange();
    hostConsole->Printf("Rendering from block ( %i, %i ) to ( %i, %i )\n", settings.rxStart, settings.ryStart, settings.rxEnd, settings.ryEnd);
    if (walkEnd != WalkEnd::AtMap) {
        hostConsole->Printf("%s", tilewrightUsage);
        failure = "bad options (see the usage text)";
        return false;
    }
    // AtMap guarantees that the last word is no option and was not taken as an option's value.
    mapName = NormaliseMapName(args.Argv(args.Argc() - 1));
    // The host hears of the compile only after the options and ranges have passed, so a usage
    // error does not announce one.
    hostCompileReport->CompileStarted(mapName.c_str(), settings.resolution, settings.rxStart, settings.rxEnd, settings.ryStart, settings.ryEnd,
                                      arSurfaceTree::arBlockWriter::areasPerSide * arSurfaceTree::arBlockWriter::areasPerSide);

    if (!RunCompile()) return false;

    hostConsole->Printf("-----------------------\n");
    hostConsole->Printf("%5.0f seconds for tilewright\n", (HostMilliseconds() - startTime) * 0.001);
    return true;
}

// Index moves past each option and its values, and where it stops tells the caller how the walk
// ended. The dash is optional before the last word, so "v map" and "-v map" do the same. A dash
// alone is skipped.
arTilewrightLocal::WalkEnd arTilewrightLocal::ParseOptions(const veCmdArgs& args) {
    int index = hostToolArgs->FirstArgumentIndex();
    // The last word is the map, unless it is an option: then there is no map word.
    for (; index < args.Argc() - 1 || (index < args.Argc() && args.Argv(index)[0] == '-'); ++index) {
        const char* word = args.Argv(index);
        if (word[0] == '-') ++word;
        if (word[0] == '\0') continue;

        const FlagOption* flagOption =
            std::find_if(std::begin(flagOptions), std::end(flagOptions),
                         [word](const FlagOption& option) { return veStr::Icmp(word, option.word) == 0; });
        if (veStr::Icmp(word, "h") == 0 || veStr::Icmp(word, "help") == 0) {
            hostConsole->Printf("%s", tilewrightUsage);
            return WalkEnd::Help;
        } else if (flagOption != std::end(flagOptions)) {
            // The bits are set first and cleared after, so options act in the order given and
            // repeating one changes nothing.
            settings.flags = (settings.flags | flagOption->setBits) & ~flagOption->clearBits;
            hostConsole->Printf("%s", flagOption->printed);
        } else if (veStr::Icmp(word, "rx") == 0 || veStr::Icmp(word, "ry") == 0) {
            // index is passed by reference: the call leaves it on the second number and the loop's
            // own step then moves to the next word.
            if (!ReadBlockRange(args, index, veStr::Icmp(word, "rx") == 0)) return WalkEnd::BadRange;
        } else if (veStr::Icmp(word, "r") == 0) {
            const char* value = args.Argv(++index);
            // The limit itself, 16777216, passes and 16777217 is refused. The test comes before
            // the rounding below, which would otherwise bring 16777217 back down to the limit and
            // compile it.
            if (strtoll(value, nullptr, 0) > maxResolution) {
                hostConsole->Warning("resolution %s is above the largest supported, %i; nothing is compiled", value,
                                     maxResolution);
                return WalkEnd::Refused;
            }
            // Whole blocks only; a resolution below one block is one block.
            settings.resolution = std::max(ParseValue(value) / blockSize * blockSize, blockSize);
            // Prints the rounded value, not the word given: -r 10000 gives 10000 / 4096 = 2 whole
            // blocks, so 8192. A word that does not parse counts as 0 and ends as 4096.
            hostConsole->Printf("resolution = %i\n", settings.resolution);
        } else if (veStr::Icmp(word, "debugTexDensity") == 0) {
            arSurfaceTree::imageOptions.debugTextureDensity = true;
            hostConsole->Printf("debugging texture density\n");
        } else if (veStr::Icmp(word, "renderHidden") == 0) {
            settings.flags |= arCompileSettings::FLAG_RENDER_HIDDEN;
            hostConsole->Printf("rendering hidden nodes\n");
        } else {
            hostConsole->Printf("WARNING: Unknown option \"%s\"\n", word);
            return WalkEnd::Usage;
        }
    }
    // An option can swallow the map word. In "-r map" the value is "map", the index ends at Argc
    // and the result is Usage, not a compile without a map.
    return index == args.Argc() - 1 ? WalkEnd::AtMap : WalkEnd::Usage;
}

// Both numbers are parsed before either is stored, so a bad pair leaves the settings alone. A
// repeated option replaces the earlier range.
bool arTilewrightLocal::ReadBlockRange(const veCmdArgs& args, int& index, bool isX) {
    const char* option = isX ? "-rx" : "-ry";
    const char* first = args.Argv(++index);
    const char* second = args.Argv(++index);
    int32_t start = 0, end = 0;
    // The map word is never a value: "-rx 1 map" has lost its second number.
    if (index >= args.Argc() - 1 || !ParseBlockNumber(first, start) || !ParseBlockNumber(second, end))
        return RangeError(veStr::Formatted("%s needs two block numbers, got '%s' '%s'", option, first, second));
    (isX ? settings.rxStart : settings.ryStart) = start;
    (isX ? settings.rxEnd : settings.ryEnd) = end;
    givenRanges |= isX ? 1 : 2;
    return true;
}

// Runs after the whole walk because -r may follow -rx and changes the number of blocks. With -r
// 8192 there are 2 blocks: -rx 0 2 passes and -rx 1 3 is refused, as 3 is above 2. An axis without
// an option is skipped and left to ClampBlockRange.
bool arTilewrightLocal::CheckBlockRanges() {
    int32_t blocks = settings.resolution / blockSize;
    for (int axis = 0; axis < 2; ++axis) {
        if ((givenRanges & (1 << axis)) == 0) continue;
        const char* option = axis == 0 ? "-rx" : "-ry";
        int32_t start = axis == 0 ? settings.rxStart : settings.ryStart, end = axis == 0 ? settings.rxEnd : settings.ryEnd;
        if (start >= end)
            return RangeError(veStr::Formatted(
                "%s %i %i is empty: it names the blocks from the first number up to, not including, the second",
                option, start, end));
        if (start < 0 || end > blocks)
            return RangeError(veStr::Formatted("%s %i %i lies outside the map: resolution %i has blocks 0 to %i",
                                               option, start, end, settings.resolution, blocks - 1));
    }
    return true;
}

// Returns false so that callers can store, show and pass on the error in one return statement.
bool arTilewrightLocal::RangeError(const veStr& message) {
    failure = message.c_str();
    hostPlatform->ReportError(hostPlatform->MainWindowHandle(), "tilewright", failure.c_str());
    return false;
}

// Ranges that passed CheckBlockRanges come through unchanged, so on the way to a compile this
// affects only an axis without its option. The resolution is at least one block, which keeps
// blocks at 1 or more.
void arTilewrightLocal::ClampBlockRange() {
    int32_t blocks = settings.resolution / blockSize;
    ClampRange(settings.rxStart, settings.rxEnd, blocks);
    ClampRange(settings.ryStart, settings.ryEnd, blocks);
}

// The lock and the worker both get this form, so "foo", "maps/foo" and "maps\foo.world" lock and
// compile the same map. Slashes are unified first, so the later steps see one kind of separator.
veStr arTilewrightLocal::NormaliseMapName(const char* word) {
    veStr name(word);
    name.BackSlashesToSlashes();
    if (name.Icmpn("maps", 4) != 0) name = veStr("maps/") + name;
    name.StripFileExtension();
    return name;
}

bool arTilewrightLocal::RunCompile() {
    // Held until the function returns. The worker is created inside the try block and so is
    // destroyed before the lock is released, also when it throws.
    arSurfaceTree::arOutputLock lock(mapName);
    if (!lock.IsHeld()) {
        hostConsole->Warning("Not compiling '%s': its outputs in the save folder cannot be locked", mapName.c_str());
        return false;
    }
    try {
        auto worker = std::make_unique<arSurfaceTree::arTilewrightWorker>(settings);
        hostRenderState->GetGLError(true);
        if (!worker->Run(mapName)) {
            failure = veStr::Formatted("the compile of '%s' failed", mapName.c_str()).c_str();
            return false;
        }
        hostRenderState->GetGLError(true);
    } catch (const veException& error) {
        failure = error.GetError();
        hostPlatform->ReportError(hostPlatform->MainWindowHandle(), "Error detected", error.GetError());
        hostConsole->DWarning("%s", error.GetError());
    } catch (const std::exception& error) {
        hostConsole->Warning("The compile failed: %s", error.what());
        failure = veStr::Formatted("the compile failed: %s", error.what()).c_str();
        return false;
    }
    return true;
}
