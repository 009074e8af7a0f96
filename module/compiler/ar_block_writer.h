#pragma once
// arBlockWriter: the output of the texture pass. A block of the Broadmap is
// 4096 x 4096 texels, written as two Targa files under the save path — the
// diffuse colour "<map>_d_<bx>_<by>.tga" and the tangent-space normals
// "<map>_local_<bx>_<by>.tga" — each an 18-byte header and 4096 rows of
// blue-green-red texels, top row first. The rows arrive as eight bands of 512,
// each gathered from the read-backs of the eight areas of one area row.
//
// A block is written under temporary names and renamed to its final names only
// once every byte of both files is known to be written (arOutputFile): a
// reader never sees half a block under a block's name, and a block that fails
// leaves no file behind.
#include <cstdint>
#include <memory>

#include "compiler/ar_output_file.h"
#include "lib/ve_str.h"

namespace arSurfaceTree {

class arBlockWriter {
public:
    enum arBlockImage { IMAGE_DIFFUSE = 0, IMAGE_LOCAL = 1, NUM_IMAGES = 2 };

    static constexpr int blockSize = 4096;
    static constexpr int areaSize = 512;
    static constexpr int areasPerSide = blockSize / areaSize;
    static constexpr int bytesPerTexel = 3;
    static constexpr int areaBytes = areaSize * areaSize * bytesPerTexel;  // one area's read-back
    static constexpr int bandBytes = areaBytes * areasPerSide;             // one band of a file
    static constexpr int headerSize = 18;

    // Allocates the two strips of area read-backs and the band buffer; throws
    // std::bad_alloc when memory is short. dumpChunks: also write every band as
    // "<map>_<image>_blockchunk_<band>.tga" (option "ob").
    arBlockWriter(const char* mapName, bool dumpChunks);
    // Abandons a block still open.
    ~arBlockWriter();
    arBlockWriter(const arBlockWriter&) = delete;
    arBlockWriter& operator=(const arBlockWriter&) = delete;

    // "<map>_d_<bx>_<by>.tga" or "<map>_local_<bx>_<by>.tga".
    static veStr FileName(const char* mapName, arBlockImage image, int bx, int by);
    // The Targa header of a block file: uncompressed true colour, 4096 x 4096,
    // 24 bits, first row at the top.
    static void MakeHeader(uint8_t (&header)[headerSize]);

    // Opens both files of block (bx, by) and writes their headers. False after
    // the warning "Failed to open '%s' for writing, skipping block." (nothing is
    // left open): the caller skips the block.
    bool BeginBlock(int bx, int by);
    // Where the read-back of area column `column` (0 to 7) of the current area
    // row goes: areaSize rows of areaSize texels, 3 bytes each.
    uint8_t* AreaPixels(arBlockImage image, int column);
    // Assembles band `band` of both images from the eight areas, dumps it when
    // asked, and appends it to the files. False after the warning "Failed to
    // write '%s', skipping block." — the block is then abandoned.
    bool WriteBand(int band);
    // Completes the block: the files are flushed, closed and renamed to their
    // final names. False after a warning when any of that fails; the block is
    // then abandoned. Expects all eight bands written.
    bool FinishBlock();
    // Closes the block's files and deletes them; nothing appears under the
    // final names. Nothing happens when no block is open.
    void AbandonBlock();
    bool IsBlockOpen() const { return files[IMAGE_DIFFUSE].IsOpen(); }

private:
    [[nodiscard]] bool OpenImage(arBlockImage image);
    void AssembleBand(arBlockImage image);
    void DumpChunk(arBlockImage image, int band);
    bool WriteOut(arBlockImage image, const void* data, int length);
    // Warns that the file could not be written and abandons the block.
    void FailBlock(arBlockImage image);

    veStr mapName;
    bool dumpChunks;
    int blockX = 0, blockY = 0;
    arOutputFile files[NUM_IMAGES];
    std::unique_ptr<uint8_t[]> strips[NUM_IMAGES];
    std::unique_ptr<uint8_t[]> band;
};

}  // namespace arSurfaceTree
