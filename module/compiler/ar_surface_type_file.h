#pragma once
// The surface-type file "<map>.stm": which gameplay surface type (footsteps,
// particles, physics materials) lies where on the terrain, with the list of
// type names and a small diffuse picture. Little-endian throughout:
//
//     offset  size  field
//     0       4     "VSTM"
//     4       4     version, 2
//     8       4     width, 1024
//     12      4     height, 1024
//     16      4     number of surface type names
//     20      4     offset of the names, 32
//     24      4     offset of the mask
//     28      4     offset of the diffuse picture
//     32            each name in list order with its terminating zero byte
//                   the mask: width x height bytes, a texel's surface type index
//                   the diffuse picture: width x height texels, blue, green, red
//
// Rows of both images run from the Broadmap's top row (t = 0) down, as the
// whole-terrain pass reads them back. A mask byte that is no index of the list
// (255) is terrain that no typed node covers.
#include <cstdint>

#include "lib/ve_list.h"
#include "lib/ve_str.h"

// The file's form, for the reference of the file formats (Markdown).
extern const char* const surfaceTypeFileFormat;

namespace arSurfaceTree {

namespace arSurfaceTypeFile {

constexpr int version = 2;
constexpr int side = 1024;
constexpr int headerSize = 32;
constexpr int maskBytes = side * side;
constexpr int diffuseBytes = side * side * 3;

// Writes the file under the save path (as an arOutputFile: nothing appears
// under its name unless every byte was written). False after the warning
// "...GenerateSurfaceTypeMap : Failed open output file" or "... Failed to
// write '<name>'".
[[nodiscard]] bool Write(const char* fileName, const veList<veStr>& names, const uint8_t* mask, const uint8_t* diffuse);

}  // namespace arSurfaceTypeFile

}  // namespace arSurfaceTree
