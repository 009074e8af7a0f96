// Fuzzes the module's declaration parsers — blends (with their parameter
// expressions), road templates and stamp materials (with their image blocks) —
// against the real host services. The first byte chooses the parser, the rest
// is the declaration's text. A parsed blend's parameter program is run too.
// A parse may make default declarations of the names it looks up; the host is
// started again after such an input, so that every input meets the same
// declarations and a long run does not grow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "services/host_services.h"
#include "support/decl_record_stub.h"
#include "support/recording_console.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/decls/ar_decl_stamp_material.h"
#include "surfacetree/decls/ar_road_template.h"
#include "tool/ar_surface_tree_system.h"

using namespace arSurfaceTree;

namespace {

// The host, its services bound for the module, the system started.
struct twFuzzHost {
    twFuzzHost() { Start(); }
    ~twFuzzHost() { Stop(); }

    // Starts again when the declarations differ from those at the start.
    void ResetWhenChanged() {
        if (DeclarationCount() == startCount) return;
        Stop();
        Start();
    }

    std::unique_ptr<twHost> host;
    twRecordingConsole console;

private:
    void Start() {
        twHostOptions options;
        options.savePath = std::string(TW_BINARY_DIR) + "/fuzz_decls_out";
        options.baseFolder = std::string(TW_SOURCE_DIR) + "/base";
        options.gameFolders = {std::string(TW_SOURCE_DIR) + "/tests/module/surfacetree/decls/data"};
        host = std::make_unique<twHost>(options);
        BindHostServices(host->imports);
        console.Bind();
        arSurfaceTreeSystem::Startup(false);
        startCount = DeclarationCount();
    }
    void Stop() {
        arSurfaceTreeSystem::Shutdown();
        host.reset();
    }
    // Declarations of every type, made defaults included (types are numbered
    // from 0, and far fewer than 64 are ever registered).
    int DeclarationCount() const {
        int count = 0;
        for (int type = 0; type < 64; ++type) count += host->decls->GetNumDecls(type);
        return count;
    }

    int startCount = 0;
};

void RunProgram(const arDeclBlend& blend) {
    if (!blend.GetBlendOp()) abort();  // a successful parse holds its operation
    std::vector<float> registers(blend.GetRegisters().size());
    arExpressionProgram program{int32_t(registers.size()), blend.GetRegisters().data(), int32_t(blend.GetOps().size()),
                                blend.GetOps().data(), arDeclBlend::ParameterBlock()};
    arExpressionParser::EvaluateRegisters(registers.data(), program);
}

template <typename T>
bool Parse(T& decl, const std::string& text) {
    try {
        return decl.Parse(text.c_str(), int(text.size()));
    } catch (const twRecordedError&) {
        return false;  // the host's error call: the declaration failed
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static twFuzzHost fuzzHost;
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    twDeclRecordStub record;
    fuzzHost.console.Clear();
    switch (data[0] % 3) {
    case 0: {
        arDeclBlend blend;
        blend.base = &record;
        if (Parse(blend, text))
            RunProgram(blend);
        else if (blend.GetBlendOp())
            abort();  // a failed parse leaves no operation
        break;
    }
    case 1: {
        arRoadTemplate road;
        road.base = &record;
        Parse(road, text);
        break;
    }
    default: {
        arDeclStampMaterial material;
        material.base = &record;
        if (Parse(material, text)) material.GetDiffuseWidth();
        break;
    }
    }
    fuzzHost.ResetWhenChanged();
    return 0;
}
