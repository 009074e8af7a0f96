#pragma once
// arTargaFile: reads rectangles of texels out of an uncompressed Targa file
// without reading the rest of it. Accepted: image type 2 (true colour, 24 or
// 32 bits), 3 (grey, 8 bits; 24 and 32 bits read as colour) and 10 (run-length
// true colour: it opens, but its pixels cannot be read); no colour maps. Rows
// are stored top row first when bit 0x20 of the descriptor is set, else bottom
// row first. Texels come out top row first in RGB or RGBA order.
//
// Opening prints why a file is refused (plain console print, the file's name
// first): " ERROR( %s ): incomplete file\n" and the like. The header stays
// known after Close.
#include <cstddef>
#include <cstdint>

#include "lib/targa.h"
#include "surfacetree/images/ar_file64.h"
#include "surfacetree/images/ar_image_region.h"

namespace arSurfaceTree {

// The 18-byte header at the start of a Targa file.
using arTargaHeader = veTargaHeader;

class arTargaFile {
public:
    enum OpenResult {
        OPENED,
        MISSING,  // no such file, or it cannot be opened (nothing printed)
        REFUSED,  // its header is not accepted (the reason printed)
    };

    // Opens a file by its name in the game's search path and reads its header.
    [[nodiscard]] OpenResult Open(const char* relativeName);
    // The same for a path of this machine; displayName is used in messages.
    [[nodiscard]] OpenResult OpenOSPath(const char* path, const char* displayName);
    void Close() { file.Close(); }
    bool IsOpen() const { return file.IsOpen(); }

    const arTargaHeader& Header() const { return header; }
    // Length of the file in bytes when it was last opened.
    int64_t Length() const { return length; }

    // Whether ReadRegion needs a row buffer for region: unless the region
    // spans whole rows it reads one whole file row at a time into it.
    bool NeedsRowBuffer(const arImageRegion& region) const;
    // Reads region (which must lie inside the image) of an open type 2 or 3
    // file into texels: region width × height texels of bytesPerTexel bytes
    // (3 or 4, at least the file's bytes per pixel), top row first. rowBuffer
    // holds Header().RowBytes() bytes when NeedsRowBuffer. False when the file
    // holds fewer bytes than it promised.
    bool ReadRegion(const arImageRegion& region, uint8_t* texels, int bytesPerTexel, uint8_t* rowBuffer) const;

private:
    [[nodiscard]] OpenResult ReadHeader(const char* displayName);
    static bool CheckHeader(const arTargaHeader& header, int64_t fileLength, const char* displayName);

    arFile64 file;
    arTargaHeader header;
    int64_t length = 0;
};

}  // namespace arSurfaceTree
