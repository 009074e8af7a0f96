// Fuzzes the Targa reader: the first 16 bytes choose a region (four signed
// 32-bit numbers), the rest is the file. A file that opens is read for that
// region as the Targa source limits it to the image, and read whole.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/recording_console.h"
#include "surfacetree/images/ar_targa_file.h"

using namespace arSurfaceTree;

namespace {

void Read(const arTargaFile& file, const arImageRegion& region) {
    if (region.IsEmpty()) return;
    const arTargaHeader& header = file.Header();
    int bytesPerTexel = std::max(3, header.BytesPerPixel());
    std::vector<uint8_t> texels(size_t(region.width * region.height) * size_t(bytesPerTexel));
    std::vector<uint8_t> row(file.NeedsRowBuffer(region) ? size_t(header.RowBytes()) : 0);
    file.ReadRegion(region, texels.data(), bytesPerTexel, row.empty() ? nullptr : row.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16) return 0;
    int32_t numbers[4];
    memcpy(numbers, data, sizeof(numbers));
    int descriptor = memfd_create("targa", 0);
    if (descriptor == -1) return 0;
    if (write(descriptor, data + 16, size - 16) != ssize_t(size - 16)) {
        close(descriptor);
        return 0;
    }
    std::string path = "/proc/self/fd/" + std::to_string(descriptor);

    twRecordingConsole console;
    arTargaFile file;
    if (file.OpenOSPath(path.c_str(), "fuzz.tga") == arTargaFile::OPENED && !file.Header().IsRunLength()) {
        const arTargaHeader& header = file.Header();
        arImageRegion asked{numbers[0], numbers[1], numbers[2], numbers[3]};
        Read(file, asked.Inside(header.width, header.height));
        Read(file, arImageRegion{0, 0, header.width, header.height});
    }
    file.Close();
    close(descriptor);
    return 0;
}
