// Fuzzes model import and the terrain's triangle lookup: the input is an OBJ
// file, written under the save folder and imported by the host's model manager
// (a new one per input, so nothing is cached), then gathered as the terrain of
// a tree: merged, laid out flat and indexed. Points and vertical traces over
// the terrain's box must find triangles whose weights sum to one.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/silent_console.h"
#include "host/host.h"
#include "services/host_services.h"
#include "support/recording_console.h"
#include "surfacetree/document/ar_terrain.h"

using arSurfaceTree::arTerrain;

namespace {

// The host, its services bound for the module; for the whole run.
struct twFuzzHost {
    twFuzzHost() {
        twHostOptions options;
        options.savePath = std::string(TW_BINARY_DIR) + "/fuzz_model_out/" + std::to_string(getpid());
        options.baseFolder = std::string(TW_SOURCE_DIR) + "/base";
        host = std::make_unique<twHost>(options);
        BindHostServices(host->imports);
        console.Bind();
    }
    std::unique_ptr<twHost> host;
    twSilentConsole hostConsole;
    twRecordingConsole console;
    const std::string name = "models/fuzz.obj";
};

bool WeightsSumToOne(const veTriangleHit& hit) {
    float sum = hit.weights.x + hit.weights.y + hit.weights.z;
    return hit.weights.x >= 0 && hit.weights.y >= 0 && hit.weights.z >= 0 && std::fabs(sum - 1.0f) < 1e-3f;
}

// Looks up a grid of points over the terrain's box, and traces down through them.
void LookUp(const arTerrain& terrain) {
    const veTriangleHash& lookup = terrain.GetTriangleLookup();
    veVec3 low = terrain.GetMins(), high = terrain.GetMaxs();
    veList<veTriangleHit> hits;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            float x = low.x + (high.x - low.x) * float(i) / 4, y = low.y + (high.y - low.y) * float(j) / 4;
            lookup.TrianglesUnder(x, y, hits);
            for (const veTriangleHit& hit : hits)
                if (!WeightsSumToOne(hit)) abort();
            // A vertical trace through the whole box hits exactly where the point finds a triangle.
            veTerrainVertex vertex;
            veVec3 top(x, y, high.z + 1), bottom(x, y, low.z - 1);
            bool traced = terrain.Trace(top, bottom, vertex);
            bool throughTheBox = top.z > high.z && bottom.z < low.z && std::isfinite(top.z - bottom.z);
            if (traced != (hits.Num() > 0) && (traced || throughTheBox)) abort();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static twFuzzHost fuzz;
    twHost& host = *fuzz.host;
    fuzz.console.Clear();
    veFile* file = host.files->OpenFileWrite(fuzz.name.c_str());
    if (!file) abort();
    file->Write(data, int(size));
    host.files->CloseFile(file);
    twModelManager models(fuzz.hostConsole, *host.files, *host.decls);
    arTerrain terrain;
    if (terrain.Gather(models.FindModel(fuzz.name.c_str()))) LookUp(terrain);
    return 0;
}
