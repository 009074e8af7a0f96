#pragma once
// twPreviewWriter: small PNG pictures of the Broadmap blocks and the
// whole-terrain files a command wrote (twhost --preview), because people would
// rather look at a Broadmap than read about it. The blocks a command wrote come
// from memory, shrunk while they were written (twPreviewService); blocks of an
// earlier command from their earlier previews, or else from their files.
#include <map>
#include <string>
#include <vector>

#include "host/preview_service.h"

struct veOutputName;

class twConsole;
class twFileSystem;

// The files' form, for the reference of the file formats (Markdown).
extern const char* const previewFilesFormat;

class twPreviewWriter {
public:
    // Side of a block's preview, in pixels.
    static constexpr int blockPreviewSize = 512;
    // Largest side of a whole Broadmap's preview.
    static constexpr int broadmapPreviewLimit = 2048;
    // Largest side of a detail mask's or detail texture's preview.
    static constexpr int detailPreviewLimit = 1024;

    // written: the previews and crops of the blocks the command wrote, by
    // block file name.
    twPreviewWriter(twConsole& console, twFileSystem& files, twBlockPreviews written = {});

    // For every block file among the names ("<map>_d_<bx>_<by>.tga" or
    // "<map>_local_<bx>_<by>.tga"; other names are passed over) writes
    // "<map>_d_<bx>_<by>.png" beside it, blockPreviewSize a side; a local
    // block's normals are lit from a fixed direction, so its relief shows as
    // shading; a block whose crop was taken in memory also gets
    // "<map>_d_<bx>_<by>_crop.png", its middle at full resolution. A block
    // that cannot be read is warned about and left out.
    // For a surface-type file "<map>.stm", "<map>_stm_types.png" (every type
    // in its own colour, with a legend naming them) and "<map>_stm_diffuse.png"
    // (its diffuse picture); for a detail mask or detail texture
    // "<name>_lit_detailmask.tga" or "<name>_lit_detail.tga", "<name>_....png"
    // with its four channels as red, green, blue and alpha, detailPreviewLimit
    // a side at most (and for the mask "..._lit_detailmask_rgb.png", its first
    // three channels opaque). A file that cannot be read is warned about.
    void WritePreviews(const std::vector<std::string>& writtenNames);

    // For every map with a diffuse block among the names, the pictures of the
    // whole map: "<map>_d_preview.png", all of that map's diffuse blocks under
    // the save path, block (bx, by) at row bx and column by, missing blocks
    // black; and the review page "<map>_review.html".
    void WriteMapPictures(const std::vector<std::string>& writtenNames);

private:
    // The block's picture at blockPreviewSize: from memory, else from its
    // earlier preview (diffuse blocks), else from its file; empty when it
    // cannot be read.
    const std::vector<unsigned char>& BlockPreview(const std::string& blockName);
    // The earlier preview of a block not written now, when it is whole.
    std::vector<unsigned char> EarlierPreview(const veOutputName& block);
    // The map's diffuse blocks under the save path, written now or before.
    std::vector<std::string> DiffuseBlocksOf(const std::string& mapName);
    void WriteBroadmapPreview(const std::string& mapName);
    void WriteReviewPage(const std::string& mapName, const std::vector<std::string>& writtenNames);
    void WriteSurfaceTypePreviews(const veOutputName& surfaceTypeFile);
    void WriteDetailPreview(const veOutputName& detailFile);
    // Writes a text file under the save path; warns on failure and leaves no partial file.
    void WriteText(const std::string& name, const std::string& text);
    // Writes RGBA pixels as a PNG file (with alpha, or RGB) under the save
    // path; warns on failure and leaves no partial file.
    void WritePNG(const std::string& name, const std::vector<unsigned char>& pixels, int width, int height,
                  bool alpha = false);

    twConsole& console;
    twFileSystem& files;
    std::map<std::string, std::vector<unsigned char>> blockPreviews;
    std::map<std::string, std::vector<unsigned char>> crops;
};
