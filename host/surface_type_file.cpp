/*
 * Turns the bytes of a surface-type file into a twSurfaceTypeFile that holds its own copies, so
 * the input buffer may go afterwards. ParseSurfaceTypeFile wraps Parse, which checks header, sizes
 * and offsets before it reads what they point at. The first check that fails puts its reason in
 * error and ends the parse.
 */
#include "host/surface_type_file.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t headerSize = 32;
constexpr uint32_t version = 2;
// Larger than any picture a pass writes; keeps width x height x 3 far from overflow.
constexpr uint32_t sideLimit = 16384;

// Built from single bytes, so alignment and the machine's byte order do not matter: 1, 2, 0, 0
// gives 513. The casts come before the shifts because a plain byte would be promoted to a signed
// int.
uint32_t LittleEndian(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool Fail(std::string& error, const char* reason) {
    error = reason;
    return false;
}

// The names from offset on, each ending in a zero byte inside the file.
bool ReadNames(const unsigned char* bytes, size_t size, size_t offset, uint32_t count, std::vector<std::string>& names,
               std::string& error) {
    for (uint32_t i = 0; i < count; ++i) {
        // Also keeps size - offset below from wrapping round when the offset lies beyond the end.
        if (offset >= size) return Fail(error, "the names run past the end");
        const void* end = memchr(bytes + offset, 0, size - offset);
        if (end == nullptr) return Fail(error, "a name has no terminating zero");
        size_t length = size_t(static_cast<const unsigned char*>(end) - (bytes + offset));
        names.emplace_back(reinterpret_cast<const char*>(bytes + offset), length);
        // Steps over the zero byte too: a name of 5 letters at offset 32 puts the next one at 38.
        offset += length + 1;
    }
    return true;
}

bool Parse(const unsigned char* bytes, size_t size, twSurfaceTypeFile& file, std::string& error) {
    if (bytes == nullptr || size < headerSize) return Fail(error, "shorter than its header");
    if (memcmp(bytes, "VSTM", 4) != 0) return Fail(error, "not a surface-type file");
    if (LittleEndian(bytes + 4) != version) return Fail(error, "not version 2");
    uint32_t width = LittleEndian(bytes + 8), height = LittleEndian(bytes + 12);
    if (width == 0 || height == 0 || width > sideLimit || height > sideLimit) return Fail(error, "an impossible size");
    size_t texels = size_t(width) * height;
    size_t maskOffset = LittleEndian(bytes + 24), diffuseOffset = LittleEndian(bytes + 28);
    if (maskOffset > size || size - maskOffset < texels) return Fail(error, "the mask runs past the end");
    // Dividing the room by 3 avoids multiplying the texels: 4 texels need 12 bytes, and with 11
    // left 11 / 3 = 3 is refused.
    if (diffuseOffset > size || (size - diffuseOffset) / 3 < texels)
        return Fail(error, "the picture runs past the end");
    if (!ReadNames(bytes, size, LittleEndian(bytes + 20), LittleEndian(bytes + 16), file.names, error)) return false;
    file.width = int(width);
    file.height = int(height);
    file.mask.assign(bytes + maskOffset, bytes + maskOffset + texels);
    file.diffuse.assign(bytes + diffuseOffset, bytes + diffuseOffset + texels * 3);
    return true;
}

}  // namespace

bool ParseSurfaceTypeFile(const unsigned char* bytes, size_t size, twSurfaceTypeFile& file, std::string& error) {
    file = twSurfaceTypeFile();
    if (Parse(bytes, size, file, error)) return true;
    // When ReadNames fails part of the way, the names before that point are already in file, so it
    // is emptied again.
    file = twSurfaceTypeFile();
    return false;
}
