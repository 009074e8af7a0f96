// Fuzzes the tree file reader: the input is a whole surface tree file. A tree
// that loads is also saved and copied. Every host service is bound, from a
// real host, except three: the model manager, the file system and the system
// (its seeds) are replaced as below. Renderer and image classes are whatever
// the module registers (image renderers, roads with their control points,
// winding projectors with their polygon block, geometry-based images ...); a
// model named in the header and a file named by a renderer (a stamp node's
// Imprint file) are never found, so that the reader is fuzzed rather than the
// model importer or the other readers, which have targets of their own;
// generated images get the same default seed every time, so that a run
// repeats. The same text also goes through the conversions of old tree and
// road template files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/host.h"
#include "lib/ve_lexer.h"
#include "services/host_services.h"
#include "support/memory_file.h"
#include "support/recording_console.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/document/ar_tree_conversion.h"

using arSurfaceTree::arRootNode;

namespace {

class twNoModels : public HostModelManager {
public:
    veModel* FindModel(const char* name) override { return nullptr; }
};

class twNoFiles : public HostFileSystem {
public:
    veFileList* ListFiles(const char*, const char*) override { return nullptr; }
    void FreeFileList(veFileList*) override {}
    veFile* OpenFileRead(const char*) override { return nullptr; }
    veFile* OpenFileWrite(const char*) override { return nullptr; }
    bool CloseFile(veFile*) override { return false; }
    void DiscardFile(veFile*) override {}
    veFileLock* LockFile(const char*) override { return nullptr; }
    void UnlockFile(veFileLock*) override {}
    bool RenameFile(const char*, const char*) override { return false; }
    bool RemoveFile(const char*) override { return false; }
    int ReadFile(const char*, void** buffer, int64_t*) override {
        *buffer = nullptr;
        return -1;
    }
    void FreeFile(void*) override {}
    void LoadImage(const char*, unsigned char** pixels, int* width, int* height) override {
        *pixels = nullptr;
        *width = *height = 0;
    }
    void FreeImage(unsigned char*) override {}
    bool RelativePathToOSPath(const char*, char* osPath, int osPathSize) override {
        if (osPathSize > 0) osPath[0] = '\0';
        return false;
    }
};

class twFixedSeed : public HostSystem {
public:
    double ClockTicks() override { return 0; }
    double ClockTicksPerSecond() override { return 1000; }
    void RefreshHost() override {}
    uint32_t GetSeedValue() override { return 1; }
};

// The host's services bound for the module, with the three replacements; for the whole run.
struct twFuzzHost {
    twFuzzHost() {
        twHostOptions options;
        options.savePath = std::string(TW_BINARY_DIR) + "/fuzz_load_tree_out";
        options.baseFolder = std::string(TW_SOURCE_DIR) + "/base";
        host = std::make_unique<twHost>(options);
        BindHostServices(host->imports);
        hostModelManager = &models;
        hostFileSystem = &files;
        hostSystem = &system;
    }
    std::unique_ptr<twHost> host;
    twNoModels models;
    twNoFiles files;
    twFixedSeed system;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static twFuzzHost fuzzHost;
    twRecordingConsole console;
    {
        veLexer lexer(arRootNode::treeLexerFlags);
        arRootNode root;
        if (lexer.LoadMemory(reinterpret_cast<const char*>(data), int(size), "fuzz.sft") && root.ReadTree(lexer)) {
            twMemoryFile file;
            if (!root.Save(file)) abort();  // a loaded tree always saves to memory
            std::unique_ptr<arUtility::arClass> copy(root.Clone());
        }
        veStr text(reinterpret_cast<const char*>(data), int(size));
        arSurfaceTree::ConvertSurfaceTreeText(text);
        arSurfaceTree::ConvertRoadTemplateText(text);
    }
    return 0;
}
