/*
 * Writes a block's two image files band by band, with the disk work for the bands on a second
 * thread. WriteBand passes pointers, not copies, through pendingBand, and bandPending stays true
 * until that thread has finished with them. While it is true the caller keeps off the files, so
 * they need no lock of their own; the mutex covers only the hand-over fields. A write error is
 * noted in failedImage and surfaces at the caller's next WriteBand or FinishBlock, which warns and
 * abandons the block.
 */
#include "compiler/ar_block_writer.h"

#include "api/output_names.h"
#include "lib/targa.h"
#include "services/host_services.h"

namespace arSurfaceTree {

namespace {

const arBlockWriter::arBlockImage bothImages[] = {arBlockWriter::IMAGE_DIFFUSE, arBlockWriter::IMAGE_LOCAL};

}  // namespace

// The sizes are typed into this text, not taken from blockSize and headerSize, so a change to
// those constants has to be repeated here.
const char* const blockFilesFormat = R"(A block of the Broadmap is 4096 × 4096 texels, blocks numbered from the
top-left corner: `-r R` makes (R / 4096)² blocks, `<bx>` the block row (`-rx`)
and `<by>` the block column (`-ry`). Each block is two files under the save
folder, beside the tree's name (`maps/demo` gives `maps/demo_d_0_0.tga`):

- `<map>_d_<bx>_<by>.tga`: the diffuse colour;
- `<map>_local_<bx>_<by>.tga`: the tangent-space normals, x along s and y
  against t, encoded (n + 1) / 2 (flat is 128, 128, 255).

Both are uncompressed true-colour Targa files (type 2): an 18-byte header,
then 4096 rows of blue-green-red texels, 24 bits each, top row first.)";

arBlockWriter::arBlockWriter(const char* mapName, bool dumpChunks)
    : mapName(mapName), dumpChunks(dumpChunks), writingThread(&arBlockWriter::WriteBands, this) {}

arBlockWriter::~arBlockWriter() {
    // Comes first because it waits for the pending band; the thread is then idle and can be told
    // to end.
    AbandonBlock();
    {
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
    }
    bandChanged.notify_all();
    writingThread.join();
}

veStr arBlockWriter::FileName(const char* mapName, arBlockImage image, int bx, int by) {
    veOutputName::Kind kind = image == IMAGE_DIFFUSE ? veOutputName::BLOCK_DIFFUSE : veOutputName::BLOCK_LOCAL;
    return veOutputName{kind, mapName, bx, by}.Format().c_str();
}

void arBlockWriter::MakeHeader(uint8_t (&header)[headerSize]) {
    veTargaHeader::Uncompressed(blockSize, blockSize, bytesPerTexel).Encode(header);
}

bool arBlockWriter::BeginBlock(int bx, int by) {
    AbandonBlock();
    blockX = bx;
    blockY = by;
    // The second file is not tried when the first fails, so a block gives one warning at most.
    return OpenImage(IMAGE_DIFFUSE) && OpenImage(IMAGE_LOCAL);
}

bool arBlockWriter::OpenImage(arBlockImage image) {
    if (!files[image].Open(FileName(mapName, image, blockX, blockY))) {
        hostConsole->Warning("Failed to open '%s' for writing, skipping block.", files[image].GetName().c_str());
        // Also drops the diffuse file when it is the local one that cannot be opened.
        AbandonBlock();
        return false;
    }
    uint8_t header[headerSize];
    MakeHeader(header);
    return WriteOut(image, header, headerSize);
}

bool arBlockWriter::WriteBand(int bandIndex, const arBands& bands) {
    // Once a block has failed its files are closed, so its remaining bands are refused here
    // without another warning. Collecting the previous band first also frees pendingBand for this
    // one.
    if (!IsBlockOpen() || !CollectWrittenBand()) return false;
    HandOnBand(bandIndex, bands);
    {
        std::lock_guard<std::mutex> lock(mutex);
        pendingBand = bands;
        bandPending = true;
    }
    bandChanged.notify_all();
    return true;
}

void arBlockWriter::HandOnBand(int bandIndex, const arBands& bands) {
    for (arBlockImage image : bothImages) {
        // The preview gets the band's first row within the block: band 3 starts at row 3 * 512 =
        // 1536.
        if (hostPreviewService)
            hostPreviewService->TakeBand(files[image].GetName().c_str(), bandIndex * areaSize, bands[image], blockSize,
                                         areaSize);
        if (dumpChunks) DumpChunk(image, bandIndex, bands[image]);
    }
}

void arBlockWriter::DumpChunk(arBlockImage image, int bandIndex, const uint8_t* pixels) {
    veOutputName::Kind kind =
        image == IMAGE_DIFFUSE ? veOutputName::BLOCK_DIFFUSE_CHUNK : veOutputName::BLOCK_LOCAL_CHUNK;
    // The block position is passed as 0, 0, so band 3 has the same dump name in whichever block it
    // belongs to.
    std::string name = veOutputName{kind, mapName.c_str(), 0, 0, bandIndex}.Format();
    hostImageService->WriteTGA(name.c_str(), pixels, blockSize, areaSize, bytesPerTexel, false, false);
}

bool arBlockWriter::WriteOut(arBlockImage image, const void* data, int length) {
    if (files[image].Write(data, length)) return true;
    FailBlock(image);
    return false;
}

bool arBlockWriter::CollectWrittenBand() {
    int failed = WaitForBand();
    if (failed < 0) return true;
    FailBlock(arBlockImage(failed));
    return false;
}

void arBlockWriter::FailBlock(arBlockImage image) {
    // The line may follow the area progress, which ends without a newline.
    hostConsole->Printf("\n");
    hostConsole->Warning("Failed to write '%s', skipping block.", files[image].GetName().c_str());
    AbandonBlock();
}

bool arBlockWriter::FinishBlock() {
    if (!IsBlockOpen() || !CollectWrittenBand()) return false;
    // Both files are complete before either takes its name.
    for (arBlockImage image : bothImages) {
        // Closing has a loop of its own so that a file that cannot be completed abandons both
        // while neither has its final name yet.
        if (files[image].Close()) continue;
        FailBlock(image);
        return false;
    }
    bool published = true;
    for (arBlockImage image : bothImages) {
        if (files[image].Publish()) continue;
        hostConsole->Warning("Failed to write '%s', skipping block.", files[image].GetName().c_str());
        published = false;
    }
    return published;
}

void arBlockWriter::AbandonBlock() {
    // The writing thread uses the files without holding the lock, so they may be closed only after
    // it is done. The result is dropped on purpose: it also clears a failure that would otherwise
    // be blamed on the next block.
    WaitForBand();
    for (arOutputFile& file : files) file.Abandon();
}

void arBlockWriter::WriteBands() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        bandChanged.wait(lock, [this] { return bandPending || ending; });
        // The pending band is tested before ending, so a band already handed over is still written
        // before the thread returns.
        if (!bandPending) return;
        arBands bands = pendingBand;
        // Writing happens unlocked, so the mutex is never held during disk work. bandPending is
        // still true, which keeps WaitForBand waiting.
        lock.unlock();
        int failed = -1;
        for (arBlockImage image : bothImages)
            if (!files[image].WriteUnattended(bands[image], bandBytes)) {
                failed = image;
                // One lost image spoils the block, so the other is not written.
                break;
            }
        lock.lock();
        // Set under the same lock and before bandPending is cleared, so a caller that wakes up
        // sees the result of this band.
        failedImage = failed;
        bandPending = false;
        bandChanged.notify_all();
    }
}

int arBlockWriter::WaitForBand() {
    std::unique_lock<std::mutex> lock(mutex);
    bandChanged.wait(lock, [this] { return !bandPending; });
    int failed = failedImage;
    // Reading the result resets it, so a failure is reported once: after image 1 fails, the first
    // call returns 1 and the next one -1.
    failedImage = -1;
    return failed;
}

}  // namespace arSurfaceTree
