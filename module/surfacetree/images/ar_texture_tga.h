#pragma once
// arTextureTGA: the image source of a Targa file. Source textures can be far
// larger than any GL texture, so a file is read whole only when it fits the
// largest image size; otherwise only the rows of the requested region are
// read, straight from the file. Texels become RGB (grey and 24-bit files) or
// RGBA (32-bit files), top row first.
//
// The file is open only while its texels are read: a page-in that the resident
// texels serve does not open it. Once per change-check round of the image
// source manager (once per area in a compile) the source checks whether the
// file grew on disk (a re-saved image); if so the cached pixels and textures
// are dropped and the new contents read. A file rewritten with the same or a
// smaller size keeps the old texture.
//
// With the surface tree system's texture-density switch set, the file's
// texels are replaced by a fine checker pattern of the same size.
#include <cstdint>

#include "lib/ve_str.h"
#include "surfacetree/images/ar_image_source.h"
#include "surfacetree/images/ar_targa_file.h"

namespace arSurfaceTree {

class arTextureTGA_Properties;

class arTextureTGA : public arImageSource {
public:
    AR_CLASS_TYPE(arTextureTGA)
    AR_CLASS_CREATABLE(arTextureTGA)

    arTextureTGA() = default;
    arTextureTGA(int clampMode, const char* fileName) : arImageSource(clampMode), fileName(fileName) {}

    // A source for the properties' file and clamp choice.
    static arTextureTGA* CreateFrom(const arTextureTGA_Properties& properties);
    // Whether source reads the properties' file (names compared with case)
    // with the same clamp choice.
    static bool Matches(const arTextureTGA& source, const arTextureTGA_Properties& properties);

    // Reads the header if the file is new or has grown, so that its size is known.
    void Prepare() override;
    int GetWidth() const override { return file.Header().width; }
    int GetHeight() const override { return file.Header().height; }
    int GetComponents() const override { return file.Header().BytesPerPixel(); }
    // Paging as for every source; fails when the file cannot be opened, is
    // refused, or is run-length encoded.
    bool PageIn(const float rectangle[4], int optionA, int optionB) override;
    bool PageInRegion(int x, int y, int width, int height, int optionA, int optionB) override;

    const char* GetFileName() const { return fileName.c_str(); }
    const char* GetSourceName() const override { return fileName.c_str(); }

protected:
    // Limits the region to the image before reading it.
    bool MakeResident(const Request& request, int optionA, int optionB) override;
    bool FillTexture() override;

private:
    // Opens the file and reads its header, unless it is open already.
    [[nodiscard]] bool Open();
    // Whether the file changed since it was last opened: never opened, gone,
    // or grown; looked at on disk once per change-check round. A grown file's
    // pixels and textures are dropped.
    bool CheckForChange();
    // Whether the header is known and the file readable as far as this
    // round's check knows; opens the file (reading its header) when not.
    [[nodiscard]] bool ReadyToPage();
    // Fills the texture with the checker pattern of the texture-density switch.
    void FillCheckerPattern();

    arTargaFile file;
    int64_t recordedSize = 0;   // the file's size when last opened; 0 before
    uint64_t checkedRound = 0;  // the change-check round of the last look at the file
    bool opened = false;        // whether the last opening read an accepted header
    veStr fileName;
};

}  // namespace arSurfaceTree
