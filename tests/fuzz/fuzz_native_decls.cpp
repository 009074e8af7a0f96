// Fuzzes the host's own declaration parsers: renderProgram, renderBinding,
// table and material. The first byte chooses the parser (0 to 3, in that
// order), the rest is one declaration's text from its name on, as the
// declaration manager hands it over. Programs are parsed without a GL context,
// so that the fuzzer stays in our code rather than the driver's compiler.
// A table that parses looks up only values between its least and greatest.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/silent_console.h"
#include "host/decls/material_decl.h"
#include "host/decls/render_program_decl.h"
#include "host/decls/table_decl.h"
#include "host/host.h"
#include "support/decl_record_stub.h"

namespace {

struct twFuzzHost {
    twFuzzHost() {
        twHostOptions options;
        options.savePath = std::string(TW_BINARY_DIR) + "/fuzz_native_decls_out";
        options.baseFolder = std::string(TW_SOURCE_DIR) + "/base";
        host = std::make_unique<twHost>(options);
    }
    std::unique_ptr<twHost> host;
    twSilentConsole console;
};

// Every lookup of a table lies between its least and greatest value.
void CheckLookups(const twTable& table, const float* least, const float* greatest) {
    const float positions[] = {0.0f, 0.5f, -3.75f, 1e30f, -1e30f, float(table.GetNumValues()) - 0.001f, NAN};
    for (float position : positions) {
        float value = table.Lookup(position);
        if (table.GetNumValues() == 0 ? value != 0.0f : !(value >= *least && value <= *greatest)) abort();
    }
}

template <typename Decl>
bool Parse(Decl& decl, const std::string& text) {
    twDeclRecordStub record;
    decl.base = &record;
    bool parsed = decl.Parse(text.c_str(), int(text.size()));
    decl.base = nullptr;
    return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static twFuzzHost fuzzHost;
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    twConsole& console = fuzzHost.console;
    switch (data[0] % 4) {
    case 0: {
        twRenderProgram program(console, *fuzzHost.host->decls, [] { return false; });
        if (Parse(program, text) && program.HasProgramObject()) abort();  // nothing compiles without GL
        break;
    }
    case 1: {
        twRenderBinding binding(console);
        Parse(binding, text);
        break;
    }
    case 2: {
        twTable table(console);
        if (!Parse(table, text)) break;
        std::vector<float> values;
        for (int i = 0; i < table.GetNumValues(); ++i) values.push_back(table.Lookup(float(i)));
        auto [least, greatest] = std::minmax_element(values.begin(), values.end());
        CheckLookups(table, values.empty() ? nullptr : &*least, values.empty() ? nullptr : &*greatest);
        break;
    }
    default: {
        twMaterial material(console);
        if (Parse(material, text))
            for (int stage = -1; stage <= material.GetNumStages(); ++stage)
                if (material.GetStageBroadmap(stage) == nullptr) abort();
        break;
    }
    }
    return 0;
}
