// Fuzzes the Imprint file reader against the real host services: the input is
// a whole Imprint file, its materials looked up (and made from the default)
// among the host's stamp material declarations. A file that reads and holds
// only finite numbers is saved, read again and saved again: both saves must
// be the same text. (A number beyond float range reads as infinite, which the
// writer cannot write back as a number.) A material's name may be text the
// declaration lexer refuses when the host makes its default declaration: the
// parser's error call throws, and the host catches it, as it does in twhost.
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/host.h"
#include "lib/ve_exception.h"
#include "lib/ve_lexer.h"
#include "lib/ve_lib.h"
#include "services/host_services.h"
#include "support/memory_file.h"
#include "support/recording_console.h"
#include "surfacetree/decls/ar_imprint.h"
#include "surfacetree/decls/ar_imprint_file.h"
#include "tool/ar_surface_tree_system.h"

using namespace arSurfaceTree;

namespace {

// A recording console whose error call throws what the host's declaration
// manager catches around a parse (its own console's throw is another type).
class twFuzzConsole : public twRecordingConsole {
public:
    [[noreturn]] void Error(const char* fmt, ...) override {
        va_list args;
        va_start(args, fmt);
        veStr message;
        message.VFormat(fmt, args);
        va_end(args);
        errors.push_back(message.c_str());
        throw veException(message.c_str());
    }
};

// The host, its services bound for the module, the system started; for the whole run.
struct twFuzzHost {
    twFuzzHost() {
        twHostOptions options;
        options.savePath = std::string(TW_BINARY_DIR) + "/fuzz_imprint_out";
        options.baseFolder = std::string(TW_SOURCE_DIR) + "/base";
        options.gameFolders = {std::string(TW_SOURCE_DIR) + "/tests/module/surfacetree/decls/data"};
        host = std::make_unique<twHost>(options);
        BindHostServices(host->imports);
        hostConsole = &console;
        veLib::Init(veLib::sys, &console, veLib::cvarSystem, veLib::fileSystem);
        arSurfaceTreeSystem::Startup(false);
    }

    std::unique_ptr<twHost> host;
    twFuzzConsole console;
};

bool Finite(const float* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

bool AllFinite(const arImprintFile& file) {
    for (const arImprint* stamp : file.GetStamps())
        if (!Finite(&stamp->origin.x, 2) || !Finite(&stamp->color.x, 4) || !Finite(&stamp->angle, 1) ||
            !Finite(&stamp->scale, 1))
            return false;
    return true;
}

std::string Saved(const arImprintFile& file) {
    twMemoryFile out;
    file.Save(out);
    return out.Text();
}

bool Read(arImprintFile& file, const std::string& text) {
    veLexer lexer(arImprintFile::lexerFlags);
    return lexer.LoadMemory(text.c_str(), int(text.size()), "fuzz.imprint") && file.Read(lexer, "fuzz.imprint");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static twFuzzHost fuzzHost;
    fuzzHost.console.Clear();
    arImprintFile file;
    if (!Read(file, std::string(reinterpret_cast<const char*>(data), size))) {
        if (file.IsLoaded() || file.GetStamps().Num() != 0) abort();  // a refused file keeps nothing
        return 0;
    }
    if (!AllFinite(file)) return 0;
    std::string first = Saved(file);
    arImprintFile again;
    if (!Read(again, first) || Saved(again) != first) abort();
    return 0;
}
