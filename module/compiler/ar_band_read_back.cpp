/*
 * Reads area textures back into image-wide bands and lends those bands out for reading. The
 * constructor chooses the storage once, pixel buffers or plain memory, and the other methods
 * follow that choice. A set goes through ReadArea for its columns, Map, use of the pointers and
 * Release before ReadArea may fill it again. The methods make GL calls, so they belong on the
 * thread that has the context; only the bytes are for other threads.
 */
#include "compiler/ar_band_read_back.h"

#include "gl/ar_gl_table.h"
#include "gl/gl_error.h"
#include "services/host_services.h"

namespace arSurfaceTree {

namespace {

constexpr int areaRowBytes = arBlockWriter::areaSize * arBlockWriter::bytesPerTexel;

}  // namespace

arBandReadBack::arBandReadBack() {
    // Both entry points are needed. Without them buffers stays all 0, which is how
    // HasBufferObjects recognises the memory case.
    if (gl.glGenBuffersARB == nullptr || gl.glMapBufferARB == nullptr) {
        for (auto& set : memory)
            for (auto& band : set) band.reset(new uint8_t[arBlockWriter::bandBytes]);
        return;
    }
    for (auto& set : buffers) {
        gl.glGenBuffersARB(arBlockWriter::NUM_IMAGES, set);
        for (unsigned buffer : set) {
            gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffer);
            gl.glBufferDataARB(GL_PIXEL_PACK_BUFFER_ARB, arBlockWriter::bandBytes, nullptr, GL_STREAM_READ_ARB);
        }
    }
    gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
}

arBandReadBack::~arBandReadBack() {
    if (HasBufferObjects())
        for (auto& set : buffers) gl.glDeleteBuffersARB(arBlockWriter::NUM_IMAGES, set);
}

void arBandReadBack::ReadArea(int set, arBlockWriter::arBlockImage image, int column, veTexture* texture) {
    // The column's byte offset within a band row: column 3 starts at 3 * 512 * 3 = 4608.
    size_t offset = size_t(column) * areaRowBytes;
    // With a buffer bound, GL takes the pointer as an offset into it.
    void* pixels = HasBufferObjects() ? reinterpret_cast<void*>(offset) : memory[set][image].get() + offset;
    if (HasBufferObjects()) gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffers[set][image]);
    // Makes GL step 4096 texels from row to row while it writes only 512, so the neighbouring
    // columns keep their texels.
    gl.glPixelStorei(GL_PACK_ROW_LENGTH, arBlockWriter::blockSize);
    texture->Bind();
    gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels);
    // Other read-backs find the pack state as GL starts it.
    gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (HasBufferObjects()) gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
    // The renderers find every unit released.
    hostImageService->UnbindTexture();
}

arBlockWriter::arBands arBandReadBack::Map(int set) {
    arBlockWriter::arBands bands;
    for (int image = 0; image < arBlockWriter::NUM_IMAGES; ++image) {
        if (!HasBufferObjects()) {
            bands[image] = memory[set][image].get();
            continue;
        }
        gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffers[set][image]);
        bands[image] = static_cast<const uint8_t*>(gl.glMapBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB));
        gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
        mapped[set][image] = bands[image] != nullptr;
        // This image's flag is already false, so Release unmaps just the images mapped before it
        // and the set is not left half mapped by the throw.
        if (!mapped[set][image]) {
            Release(set);
            throw arGL::OutOfMemory();
        }
    }
    return bands;
}

void arBandReadBack::Release(int set) {
    for (int image = 0; image < arBlockWriter::NUM_IMAGES; ++image) {
        // Bands in memory never set the flag, so releasing them does nothing.
        if (!mapped[set][image]) continue;
        gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffers[set][image]);
        gl.glUnmapBufferARB(GL_PIXEL_PACK_BUFFER_ARB);
        gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
        mapped[set][image] = false;
    }
}

void arBandReadBack::ReleaseAll() {
    for (int set = 0; set < numSets; ++set) Release(set);
}

}  // namespace arSurfaceTree
