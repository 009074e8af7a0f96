#pragma once
// The host's previews of the Broadmap blocks, made from the texels the compile
// writes rather than from the files read back. Absent (null in the import
// table) when the host makes no previews.
#include <cstdint>

class HostPreviewService {
public:
    virtual ~HostPreviewService() = default;
    // One band of a block file as it is written: `rows` rows of `width`
    // blue-green-red texels, top row first, starting at row firstRow of the
    // block. The service copies what it needs before returning; a block's
    // preview is only used once its file has been completed.
    virtual void TakeBand(const char* blockFileName, int firstRow, const uint8_t* texels, int width, int rows) = 0;
};
