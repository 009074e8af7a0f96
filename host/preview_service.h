#pragma once
// twPreviewService: shrinks the Broadmap blocks to their previews while the
// compile runs. The block writer hands it every band it writes; a thread of
// its own shrinks the bands into one small picture per block file, so the
// previews need no read-back of the block files and cost the compile little.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/host_preview.h"

// What the service keeps of a block file: its preview, side x side, and a
// crop of its middle at full resolution, a quarter of the block a side; both
// RGBA texels, top row first.
struct twShrunkBlock {
    std::vector<uint8_t> preview, crop;
};
// By block file name.
using twBlockPreviews = std::map<std::string, twShrunkBlock>;

class twPreviewService : public HostPreviewService {
public:
    explicit twPreviewService(int side);
    ~twPreviewService() override;
    twPreviewService(const twPreviewService&) = delete;
    twPreviewService& operator=(const twPreviewService&) = delete;

    // Copies the band and queues it for the thread; waits while the queue is
    // full, so a slow thread holds the compile back rather than filling memory.
    // A band whose width is not a multiple of the side is passed over.
    void TakeBand(const char* blockFileName, int firstRow, const uint8_t* texels, int width, int rows) override;
    // Waits until every band taken is shrunk, and hands over the previews made
    // since the last call.
    twBlockPreviews TakePreviews();

private:
    struct Band {
        std::string name;
        int firstRow, width, rows;
        std::vector<uint8_t> texels;
    };
    static constexpr size_t queueLimit = 4;

    void Run();
    // Shrinks the band into its block's preview and crop.
    void Shrink(const Band& band);
    // Averages each square of the band into one preview texel.
    void Average(const Band& band, std::vector<uint8_t>& preview);
    // Copies the band's rows and columns of the middle crop.
    static void Crop(const Band& band, std::vector<uint8_t>& crop);

    const int side;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Band> queue;
    bool shrinking = false;
    bool stopping = false;
    twBlockPreviews previews;
    std::thread worker;
};
