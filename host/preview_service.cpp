/*
 * Takes bands of block texels from the writing thread and shrinks them on a worker thread into a
 * small averaged picture and a middle crop per block. TakeBand fills a short queue, Run empties it
 * one band at a time, and TakePreviews waits for it to drain before handing over the results. One
 * mutex guards the queue, the flags and the map of results, and one condition variable serves each
 * kind of wait.
 */
#include "host/preview_service.h"

#include <algorithm>

// The thread starts inside the constructor, so worker has to stay the last member: the mutex,
// queue and flags that Run uses are then already built.
twPreviewService::twPreviewService(int side) : side(side), worker([this] { Run(); }) {}

twPreviewService::~twPreviewService() {
    {
        // Released before join, since Run needs the mutex to see stopping. Bands still queued are
        // shrunk first, because Run returns only on an empty queue.
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    worker.join();
}

void twPreviewService::TakeBand(const char* blockFileName, int firstRow, const uint8_t* texels, int width, int rows) {
    if (width < side || width % side != 0) return;
    // The texels are copied before the lock is taken, so the copy does not hold up the worker.
    Band band{blockFileName, firstRow, width, rows, std::vector<uint8_t>(texels, texels + size_t(width) * rows * 3)};
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return queue.size() < queueLimit; });
    queue.push_back(std::move(band));
    // Waiters with different conditions share this variable; waking just one could pick a waiter
    // whose condition still fails.
    changed.notify_all();
}

twBlockPreviews twPreviewService::TakePreviews() {
    std::unique_lock<std::mutex> lock(mutex);
    // An empty queue is not enough, as the last band leaves it before it is shrunk.
    changed.wait(lock, [this] { return queue.empty() && !shrinking; });
    twBlockPreviews taken;
    taken.swap(previews);
    return taken;
}

void twPreviewService::Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) return;
        Band band = std::move(queue.front());
        queue.pop_front();
        shrinking = true;
        changed.notify_all();
        // Unlocked while shrinking so that TakeBand can go on queueing; shrinking, set under the
        // lock, keeps TakePreviews waiting meanwhile.
        lock.unlock();
        Shrink(band);
        lock.lock();
        shrinking = false;
        changed.notify_all();
    }
}

void twPreviewService::Shrink(const Band& band) {
    twShrunkBlock* block;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The pointer outlives the lock: map entries do not move on insertion, and TakePreviews
        // cannot swap the map while shrinking is set.
        block = &previews[band.name];
    }
    Average(band, block->preview);
    Crop(band, block->crop);
}

void twPreviewService::Crop(const Band& band, std::vector<uint8_t>& crop) {
    // A 2048 wide block gives a crop of 512 starting at 768, so a band of rows 1024 to 1279 fills
    // crop rows 256 to 511.
    const int cropSide = band.width / 4, first = (band.width - cropSide) / 2;
    crop.resize(size_t(cropSide) * cropSide * 4);
    for (int row = std::max(first, band.firstRow); row < std::min(first + cropSide, band.firstRow + band.rows); ++row) {
        const uint8_t* bgr = &band.texels[(size_t(row - band.firstRow) * band.width + first) * 3];
        uint8_t* rgba = &crop[size_t(row - first) * cropSide * 4];
        for (int column = 0; column < cropSide; ++column, bgr += 3, rgba += 4) {
            rgba[0] = bgr[2];
            rgba[1] = bgr[1];
            rgba[2] = bgr[0];
            rgba[3] = 255;
        }
    }
}

void twPreviewService::Average(const Band& band, std::vector<uint8_t>& preview) {
    const int factor = band.width / side;
    // Zero-fills on a block's first band; later bands find the size unchanged and keep the rows
    // already there.
    preview.resize(size_t(side) * side * 4);
    const int area = factor * factor;
    std::vector<uint32_t> sums(size_t(side) * 3);
    // Sums are not carried between bands, so a band has to start on a multiple of factor and hold
    // whole squares.
    for (int row = 0; row + factor <= band.rows; row += factor) {
        int previewRow = (band.firstRow + row) / factor;
        if (previewRow >= side) break;
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = row; y < row + factor; ++y) {
            const uint8_t* texel = &band.texels[size_t(y) * band.width * 3];
            for (int x = 0; x < band.width; ++x, texel += 3) {
                uint32_t* sum = &sums[size_t(x / factor) * 3];
                sum[0] += texel[0];
                sum[1] += texel[1];
                sum[2] += texel[2];
            }
        }
        uint8_t* rgba = &preview[size_t(previewRow) * side * 4];
        for (int column = 0; column < side; ++column, rgba += 4) {
            const uint32_t* sum = &sums[size_t(column) * 3];
            // Adding half the area rounds to nearest: with factor 4, a sum of 40 gives (40 + 8) /
            // 16 = 3.
            rgba[0] = uint8_t((sum[2] + area / 2) / area);  // blue-green-red in, red-green-blue out
            rgba[1] = uint8_t((sum[1] + area / 2) / area);
            rgba[2] = uint8_t((sum[0] + area / 2) / area);
            rgba[3] = 255;
        }
    }
}
