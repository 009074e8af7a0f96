#include "compiler/ar_block_writer.h"

#include <cstring>

#include "tool/host_services.h"

namespace arSurfaceTree {

namespace {

const char* const imageInfixes[arBlockWriter::NUM_IMAGES] = {"_d_", "_local_"};
const arBlockWriter::arBlockImage bothImages[] = {arBlockWriter::IMAGE_DIFFUSE, arBlockWriter::IMAGE_LOCAL};

}  // namespace

arBlockWriter::arBlockWriter(const char* mapName, bool dumpChunks)
    : mapName(mapName), dumpChunks(dumpChunks), band(new uint8_t[bandBytes]) {
    for (auto& strip : strips) strip.reset(new uint8_t[bandBytes]);
}

arBlockWriter::~arBlockWriter() { AbandonBlock(); }

veStr arBlockWriter::FileName(const char* mapName, arBlockImage image, int bx, int by) {
    return veStr::Formatted("%s%s%d_%d.tga", mapName, imageInfixes[image], bx, by);
}

void arBlockWriter::MakeHeader(uint8_t (&header)[headerSize]) {
    memset(header, 0, sizeof(header));
    header[2] = 2;  // uncompressed true colour
    header[12] = blockSize & 0xff;
    header[13] = blockSize >> 8;
    header[14] = blockSize & 0xff;
    header[15] = blockSize >> 8;
    header[16] = 24;
    header[17] = 0x20;  // the first row stored is the top row
}

bool arBlockWriter::BeginBlock(int bx, int by) {
    AbandonBlock();
    blockX = bx;
    blockY = by;
    return OpenImage(IMAGE_DIFFUSE) && OpenImage(IMAGE_LOCAL);
}

bool arBlockWriter::OpenImage(arBlockImage image) {
    if (!files[image].Open(FileName(mapName, image, blockX, blockY))) {
        hostConsole->Warning("Failed to open '%s' for writing, skipping block.", files[image].GetName().c_str());
        AbandonBlock();
        return false;
    }
    uint8_t header[headerSize];
    MakeHeader(header);
    return WriteOut(image, header, headerSize);
}

uint8_t* arBlockWriter::AreaPixels(arBlockImage image, int column) {
    return strips[image].get() + size_t(column) * areaBytes;
}

bool arBlockWriter::WriteBand(int bandIndex) {
    for (arBlockImage image : bothImages) {
        AssembleBand(image);
        if (hostPreviewService)
            hostPreviewService->TakeBand(files[image].GetName().c_str(), bandIndex * areaSize, band.get(), blockSize,
                                         areaSize);
        if (dumpChunks) DumpChunk(image, bandIndex);
        if (!WriteOut(image, band.get(), bandBytes)) return false;
    }
    return true;
}

void arBlockWriter::AssembleBand(arBlockImage image) {
    // The strip holds the areas one after another; a band row is row r of every
    // area in turn.
    constexpr int areaRowBytes = areaSize * bytesPerTexel;
    const uint8_t* strip = strips[image].get();
    for (int row = 0; row < areaSize; ++row)
        for (int column = 0; column < areasPerSide; ++column)
            memcpy(band.get() + (size_t(row) * areasPerSide + column) * areaRowBytes,
                   strip + size_t(column) * areaBytes + size_t(row) * areaRowBytes, areaRowBytes);
}

void arBlockWriter::DumpChunk(arBlockImage image, int bandIndex) {
    veStr name = veStr::Formatted("%s_%d_blockchunk_%d.tga", mapName.c_str(), int(image), bandIndex);
    hostImageService->WriteTGA(name, band.get(), blockSize, areaSize, bytesPerTexel, false, false);
}

bool arBlockWriter::WriteOut(arBlockImage image, const void* data, int length) {
    if (files[image].Write(data, length)) return true;
    FailBlock(image);
    return false;
}

void arBlockWriter::FailBlock(arBlockImage image) {
    // The line may follow the area progress, which ends without a newline.
    hostConsole->Printf("\n");
    hostConsole->Warning("Failed to write '%s', skipping block.", files[image].GetName().c_str());
    AbandonBlock();
}

bool arBlockWriter::FinishBlock() {
    if (!IsBlockOpen()) return false;
    // Both files are complete before either takes its name.
    for (arBlockImage image : bothImages) {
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
    for (arOutputFile& file : files) file.Abandon();
}

}  // namespace arSurfaceTree
