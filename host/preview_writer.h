#pragma once
// twPreviewWriter: small PNG pictures of the Broadmap blocks a command wrote
// (twhost --preview), because people would rather look at a Broadmap than read
// about it. Block files are read back through the host's own image loader,
// so a preview shows what a reader of the block gets.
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

    twPreviewWriter(twConsole& console, twFileSystem& files) : console(console), files(files) {}

    // For every block file among the names ("<map>_d_<bx>_<by>.tga" or
    // "<map>_local_<bx>_<by>.tga"; other names are passed over) writes
    // "<map>_d_<bx>_<by>.png" beside it, blockPreviewSize a side. For every map
    // with a diffuse block among them, also "<map>_d_preview.png": all of that
    // map's diffuse blocks under the save path, block (bx, by) at row bx and
    // column by, missing blocks black. A block that cannot be read is warned
    // about and left out.
    void WritePreviews(const std::vector<std::string>& writtenNames);

private:
    // The block's picture at blockPreviewSize, loaded once per WritePreviews;
    // empty when it cannot be read.
    const std::vector<unsigned char>& BlockPreview(const std::string& blockName);
    void WriteBroadmapPreview(const std::string& mapName);
    // Writes RGBA pixels as an RGB PNG file under the save path; warns on
    // failure and leaves no partial file.
    void WritePNG(const std::string& name, const std::vector<unsigned char>& pixels, int width, int height);

    twConsole& console;
    twFileSystem& files;
    std::map<std::string, std::vector<unsigned char>> blockPreviews;
};
