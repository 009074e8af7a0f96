#pragma once
// The surface-type file (".stm") that the compile's surface-type pass writes,
// read back for the previews. Little-endian: a 32-byte header ("VSTM", version
// 2, width, height, number of names, and the offsets of the names, the mask
// and the diffuse picture), the names each ending in a zero byte, the mask of
// one type index per texel, and the picture of blue, green, red texels; rows
// top first.
#include <cstddef>
#include <string>
#include <vector>

struct twSurfaceTypeFile {
    int width = 0;
    int height = 0;
    std::vector<std::string> names;
    std::vector<unsigned char> mask;     // width x height type indexes; one beyond the names is no type
    std::vector<unsigned char> diffuse;  // width x height texels of blue, green, red
};

// Reads a whole file's bytes. False, with the reason in error and file left
// empty, when they are not a version 2 file whose names, mask and picture
// all lie inside them. Sizes are checked before anything is copied.
[[nodiscard]] bool ParseSurfaceTypeFile(const unsigned char* bytes, size_t size, twSurfaceTypeFile& file,
                                        std::string& error);
