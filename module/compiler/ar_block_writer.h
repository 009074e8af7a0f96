#pragma once
// arBlockWriter: the output of the texture pass. A block of the Broadmap is
// 4096 x 4096 texels, written as two Targa files under the save path — the
// diffuse colour "<map>_d_<bx>_<by>.tga" and the tangent-space normals
// "<map>_local_<bx>_<by>.tga" — each an 18-byte header and 4096 rows of
// blue-green-red texels, top row first. The rows arrive as eight bands of 512.
//
// The bands are written out by a thread of the writer's own, one band at a
// time, so that the compile renders the next area row meanwhile. Everything
// else — opening, closing, naming, messages — happens on the caller's thread.
//
// A block is written under temporary names and renamed to its final names only
// once every byte of both files is known to be written (arOutputFile): a
// reader never sees half a block under a block's name, and a block that fails
// leaves no file behind.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "compiler/ar_output_file.h"
#include "lib/targa.h"
#include "lib/ve_str.h"

namespace arSurfaceTree {

// The files' form, for the reference of the file formats (Markdown).
extern const char* const blockFilesFormat;

class arBlockWriter {
public:
    enum arBlockImage { IMAGE_DIFFUSE = 0, IMAGE_LOCAL = 1, NUM_IMAGES = 2 };
    // One band of each image: areaSize rows of blockSize texels, bandBytes each.
    using arBands = std::array<const uint8_t*, NUM_IMAGES>;

    static constexpr int blockSize = 4096;
    static constexpr int areaSize = 512;
    static constexpr int areasPerSide = blockSize / areaSize;
    static constexpr int bytesPerTexel = 3;
    static constexpr int bandBytes = areaSize * blockSize * bytesPerTexel;  // one band of a file
    static constexpr int headerSize = veTargaHeader::size;

    // Starts the writing thread. dumpChunks: also write every band as
    // "<map>_<image>_blockchunk_<band>.tga" (option "ob").
    arBlockWriter(const char* mapName, bool dumpChunks);
    // Abandons a block still open and ends the thread.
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
    // Dumps band `band` when asked and hands it to the writing thread. Returns
    // once the band before it is written out: the bytes of a band stay in use
    // until the next WriteBand, FinishBlock or AbandonBlock returns. False
    // after the warning "Failed to write '%s', skipping block." when a band
    // handed over before could not be written — the block is then abandoned.
    bool WriteBand(int band, const arBands& bands);
    // Completes the block: waits for the last band, then the files are
    // flushed, closed and renamed to their final names. False after a warning
    // when any of that fails; the block is then abandoned. Expects all eight
    // bands handed over.
    bool FinishBlock();
    // Waits for the band being written, closes the block's files and deletes
    // them; nothing appears under the final names. Nothing happens when no
    // block is open.
    void AbandonBlock();
    bool IsBlockOpen() const { return files[IMAGE_DIFFUSE].IsOpen(); }

private:
    [[nodiscard]] bool OpenImage(arBlockImage image);
    // Where a band goes besides the block files, on the caller's thread.
    void HandOnBand(int band, const arBands& bands);
    void DumpChunk(arBlockImage image, int band, const uint8_t* pixels);
    bool WriteOut(arBlockImage image, const void* data, int length);
    // Waits for the band being written; false after FailBlock when it failed.
    bool CollectWrittenBand();
    // Warns that the file could not be written and abandons the block.
    void FailBlock(arBlockImage image);

    // The writing thread: writes each band handed over to both files.
    void WriteBands();
    // Waits until no band is being written; the image whose file could not
    // take the last band, or -1.
    int WaitForBand();

    veStr mapName;
    bool dumpChunks;
    int blockX = 0, blockY = 0;
    arOutputFile files[NUM_IMAGES];

    std::mutex mutex;                    // guards the four fields below
    std::condition_variable bandChanged;  // a band was handed over or written out, or the thread is to end
    arBands pendingBand = {};
    bool bandPending = false;
    int failedImage = -1;
    bool ending = false;
    std::thread writingThread;  // last: starts once everything above exists
};

}  // namespace arSurfaceTree
