// Fuzzes the host's image loader (the file system's LoadImage, which decodes
// previews' and other images with stb_image): the input is the file's bytes,
// written under the save folder and loaded by name. A decoded image has a size
// and every one of its texels can be read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/silent_console.h"
#include "host/console.h"
#include "host/file_system.h"

namespace {

struct twFuzzFiles {
    twFuzzFiles()
        : savePath(std::string(TW_BINARY_DIR) + "/fuzz_image_loader_out/" + std::to_string(getpid())),
          files(console, savePath, {}, std::string(TW_SOURCE_DIR) + "/base") {}
    ~twFuzzFiles() {
        std::remove((savePath + "/" + name).c_str());
        rmdir((savePath + "/images").c_str());
        rmdir(savePath.c_str());
    }
    twSilentConsole console;
    std::string savePath;
    twFileSystem files;
    const std::string name = "images/fuzz.img";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static twFuzzFiles fuzz;
    veFile* file = fuzz.files.OpenFileWrite(fuzz.name.c_str());
    if (!file) abort();
    file->Write(data, int(size));
    fuzz.files.CloseFile(file);
    unsigned char* pixels = nullptr;
    int width = -1, height = -1;
    fuzz.files.LoadImage(fuzz.name.c_str(), &pixels, &width, &height);
    if (!pixels) return 0;
    if (width <= 0 || height <= 0) abort();
    unsigned sum = 0;
    for (size_t i = 0; i < size_t(width) * size_t(height) * 4; ++i) sum += pixels[i];
    fuzz.files.FreeImage(pixels);
    static volatile unsigned sink;
    sink = sum;  // kept, so that the reads stay
    return 0;
}
