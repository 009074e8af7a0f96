/*
 * Writes the type names, the mask and the picture behind a fixed-size header. Write opens the
 * output and WriteContents fills it, body first and header last, then commits it. A step that
 * fails returns early, and the destructor of the local arOutputFile discards whatever was written.
 */
#include "compiler/ar_surface_type_file.h"

#include "compiler/ar_output_file.h"
#include "services/host_services.h"

// This text repeats sizes, offsets and field order as literals, so a change to the constants or to
// WriteContents has to be made here too.
const char* const surfaceTypeFileFormat = R"(`-stm` writes `<map>.stm`: which surface type (footsteps, particles,
physics materials) lies where on the terrain, with the list of type names and a
small picture of the terrain. Little-endian throughout:

| offset | size | field |
|---|---|---|
| 0 | 4 | `VSTM` |
| 4 | 4 | version, 2 |
| 8 | 4 | width, 1024 |
| 12 | 4 | height, 1024 |
| 16 | 4 | number of surface type names |
| 20 | 4 | offset of the names, 32 |
| 24 | 4 | offset of the mask |
| 28 | 4 | offset of the picture |
| 32 | | each type name in list order, ending in a zero byte |
| | width × height | the mask: a texel's type index; 255 where no typed layer lies |
| | width × height × 3 | the picture: blue, green, red |

Rows of both images run from the Broadmap's top row down. The type names are
those the tree's layers, road templates and stamp materials name, matched
without regard to case. `-debugstm` also writes the mask and the picture to
`imagedump/<map>_surfaceTypeMask.tga` and
`imagedump/<map>_surfaceTypeMask_diffuse.tga`.)";

namespace arSurfaceTree::arSurfaceTypeFile {

namespace {

// Shifting makes the byte order independent of the machine: 1024 becomes the bytes 0, 4, 0, 0.
void PutLittleEndian(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

// Names from offset 32, then the mask, then the diffuse picture, then the
// header with the offsets that the writing found.
bool WriteContents(arOutputFile& file, const veList<veStr>& names, const uint8_t* mask, const uint8_t* diffuse) {
    // Leaves room for the header, whose offsets depend on the length of the names.
    if (!file.Seek(headerSize)) return false;
    for (int i = 0; i < names.Num(); ++i)
        if (!file.Write(names[i].c_str(), names[i].Length() + 1)) return false;
    // With the names "grass" and "mud" the mask starts at 32 + 6 + 4 = 42, and the picture at 42 +
    // 1048576 = 1048618.
    int64_t maskOffset = file.Tell();
    if (!file.Write(mask, maskBytes)) return false;
    int64_t diffuseOffset = file.Tell();
    if (!file.Write(diffuse, diffuseBytes)) return false;

    uint8_t header[headerSize] = {'V', 'S', 'T', 'M'};
    const uint32_t fields[] = {
        version, side, side, uint32_t(names.Num()), headerSize, uint32_t(maskOffset), uint32_t(diffuseOffset)};
    // Field i lands at byte 4 * (i + 1), after the four magic bytes; the seventh ends at byte 32
    // and fills the header exactly.
    for (int i = 0; i < 7; ++i) PutLittleEndian(header + 4 * (i + 1), fields[i]);
    return file.Seek(0) && file.Write(header, headerSize) && file.Commit();
}

}  // namespace

bool Write(const char* fileName, const veList<veStr>& names, const uint8_t* mask, const uint8_t* diffuse) {
    arOutputFile file;
    if (!file.Open(fileName)) {
        hostConsole->Warning("arTilewrightWorker::GenerateSurfaceTypeMap : Failed open output file");
        return false;
    }
    if (WriteContents(file, names, mask, diffuse)) return true;
    hostConsole->Warning("arTilewrightWorker::GenerateSurfaceTypeMap : Failed to write '%s'", fileName);
    return false;
}

}  // namespace arSurfaceTree::arSurfaceTypeFile
