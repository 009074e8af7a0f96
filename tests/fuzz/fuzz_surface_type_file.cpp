// Fuzzes the host's reader of surface-type files (the previews read them):
// any bytes are refused or read within their bounds, and what is read is
// drawn as the preview draws it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/surface_type_file.h"
#include "host/surface_type_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    twSurfaceTypeFile file;
    std::string error;
    // Large pictures take long to draw without finding more.
    if (ParseSurfaceTypeFile(data, size, file, error) && size_t(file.width) * size_t(file.height) <= 65536)
        DrawSurfaceTypePicture(file);
    return 0;
}
