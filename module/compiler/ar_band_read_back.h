#pragma once
// arBandReadBack: the texture pass's read-back of its area renderings, straight
// into the bands of the block files. Each area's texture is read back as
// blue-green-red bytes into its place in the band (GL's pack row length is the
// band's width), so a band needs no assembly after the eight areas of its row.
// The bands live in pixel buffer objects where the GL has them, else in memory.
//
// Two sets of bands take turns: while one set is mapped and the block writer's
// thread writes it out, the next area row is rendered and read into the other.
#include <cstdint>
#include <memory>

#include "compiler/ar_block_writer.h"

class veTexture;

namespace arSurfaceTree {

class arBandReadBack {
public:
    static constexpr int numSets = 2;

    // Makes the bands of both sets (the GL context current).
    arBandReadBack();
    // Deletes the buffers, mapped or not.
    ~arBandReadBack();
    arBandReadBack(const arBandReadBack&) = delete;
    arBandReadBack& operator=(const arBandReadBack&) = delete;

    // Reads level 0 of `texture` (areaSize a side) into area column `column`
    // (0 to 7) of the image's band in set `set`. The set must not be mapped.
    void ReadArea(int set, arBlockWriter::arBlockImage image, int column, veTexture* texture);
    // The set's bands, ready for reading by any thread until Release(set).
    // Throws arGL::OutOfMemory when the GL cannot map them.
    arBlockWriter::arBands Map(int set);
    // Ends the set's mapping; nothing happens when it is not mapped.
    void Release(int set);
    void ReleaseAll();

private:
    bool HasBufferObjects() const { return buffers[0][0] != 0; }

    // Buffer object names; all 0 when the GL has none and memory holds the bands.
    unsigned buffers[numSets][arBlockWriter::NUM_IMAGES] = {};
    std::unique_ptr<uint8_t[]> memory[numSets][arBlockWriter::NUM_IMAGES];
    bool mapped[numSets][arBlockWriter::NUM_IMAGES] = {};
};

}  // namespace arSurfaceTree
