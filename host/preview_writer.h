#pragma once
// twPreviewWriter: small PNG pictures of the Broadmap blocks and the
// whole-terrain files a command wrote (twhost --preview), because people would
// rather look at a Broadmap than read about it. Files are read back through
// the host's own loaders, so a preview shows what a reader of the file gets.
#include <map>
#include <string>
#include <vector>

class twConsole;
class twFileSystem;

class twPreviewWriter {
public:
    // Side of a block's preview, in pixels.
    static constexpr int blockPreviewSize = 512;
    // Largest side of a whole Broadmap's preview.
    static constexpr int broadmapPreviewLimit = 2048;
    // Largest side of a detail mask's or detail texture's preview.
    static constexpr int detailPreviewLimit = 1024;

    twPreviewWriter(twConsole& console, twFileSystem& files) : console(console), files(files) {}

    // For every block file among the names ("<map>_d_<bx>_<by>.tga" or
    // "<map>_local_<bx>_<by>.tga"; other names are passed over) writes
    // "<map>_d_<bx>_<by>.png" beside it, blockPreviewSize a side. For every map
    // with a diffuse block among them, also "<map>_d_preview.png": all of that
    // map's diffuse blocks under the save path, block (bx, by) at row bx and
    // column by, missing blocks black. A block that cannot be read is warned
    // about and left out.
    // For a surface-type file "<map>.stm", "<map>_stm_types.png" (every type
    // in its own colour, with a legend naming them) and "<map>_stm_diffuse.png"
    // (its diffuse picture); for a detail mask or detail texture
    // "<name>_lit_detailmask.tga" or "<name>_lit_detail.tga", "<name>_....png"
    // with its four channels as red, green, blue and alpha, detailPreviewLimit
    // a side at most. A file that cannot be read is warned about.
    void WritePreviews(const std::vector<std::string>& writtenNames);

private:
    // The block's picture at blockPreviewSize, loaded once per WritePreviews;
    // empty when it cannot be read.
    const std::vector<unsigned char>& BlockPreview(const std::string& blockName);
    void WriteBroadmapPreview(const std::string& mapName);
    void WriteSurfaceTypePreviews(const std::string& fileName);
    void WriteDetailPreview(const std::string& fileName);
    // Writes RGBA pixels as a PNG file (with alpha, or RGB) under the save
    // path; warns on failure and leaves no partial file.
    void WritePNG(const std::string& name, const std::vector<unsigned char>& pixels, int width, int height,
                  bool alpha = false);

    twConsole& console;
    twFileSystem& files;
    std::map<std::string, std::vector<unsigned char>> blockPreviews;
};
