/*
 * Turns the files a command wrote into PNG pictures and an HTML review page under the save path.
 * WritePreviews handles the names one by one and chooses the picture by the kind parsed from each
 * name; WriteMapPictures then works per map, over the diffuse blocks found on disk. Both draw
 * block pictures from BlockPreview, which caches them by block name. WriteMapPictures should come
 * second, because the review page looks on disk for crops and other pictures that WritePreviews
 * makes. A picture that fails gives a warning and the rest go on.
 */
#include "host/preview_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include "api/output_names.h"
#include "host/console.h"
#include "host/file_system.h"
#include "host/review_page.h"
#include "host/surface_type_file.h"
#include "host/surface_type_picture.h"

namespace fs = std::filesystem;

// The sizes in this text are typed by hand; change them together with blockPreviewSize,
// broadmapPreviewLimit and detailPreviewLimit.
const char* const previewFilesFormat = R"(`twhost --preview` writes PNG pictures beside the files a compile wrote:

- `<map>_d_<bx>_<by>.png` and `<map>_local_<bx>_<by>.png`: each block at
  512 × 512, the normals lit from the upper left so that their relief shows;
  `<map>_d_<bx>_<by>_crop.png`: the middle of each diffuse block at full
  resolution, a quarter of the block a side;
- `<map>_d_preview.png`: the whole Broadmap, at most 2048 texels a side;
- `<map>_stm_types.png` (a colour per surface type and a legend) and
  `<map>_stm_diffuse.png`, from `<map>.stm`;
- `broadmaps/<map>_lit_detailmask.png` and `broadmaps/<map>_lit_detail.png`
  (at most 1024 a side, the four channels as red, green, blue and alpha) and
  `broadmaps/<map>_lit_detailmask_rgb.png` (the mask's first three channels,
  opaque).)";

namespace {

// Pictures are held as RGBA in memory throughout; WritePNG drops the alpha where it is not wanted.
constexpr int bytesPerPixel = 4;

using Output = veOutputName;

bool IsDiffuse(const Output& block) { return block.kind == Output::BLOCK_DIFFUSE; }

// A block file's preview: "<map>_d_<bx>_<by>.png" or "<map>_local_<bx>_<by>.png".
std::string BlockPreviewName(const Output& block) {
    return block.As(IsDiffuse(block) ? Output::BLOCK_DIFFUSE_PREVIEW : Output::BLOCK_LOCAL_PREVIEW).Format();
}

// Copies a square tile of RGBA pixels into a larger picture at (x, y).
void PlaceTile(const std::vector<unsigned char>& tile, int side, std::vector<unsigned char>& picture, int width, int x,
               int y) {
    // Nothing is clipped: the caller keeps x + side within width and y + side within the picture's
    // height.
    size_t rowBytes = size_t(side) * bytesPerPixel;
    for (int row = 0; row < side; ++row)
        memcpy(&picture[(size_t(y + row) * width + x) * bytesPerPixel], &tile[row * rowBytes], rowBytes);
}

// Empty when it cannot be resized.
std::vector<unsigned char> ResizedTo(const unsigned char* pixels, int width, int height, int newWidth, int newHeight) {
    // The zero strides tell stb that rows follow each other without padding. It returns 0 on
    // failure, which becomes the empty vector that callers test for.
    std::vector<unsigned char> resized(size_t(newWidth) * newHeight * bytesPerPixel);
    if (!stbir_resize_uint8(pixels, width, height, 0, resized.data(), newWidth, newHeight, 0, bytesPerPixel))
        resized.clear();
    return resized;
}

// The result is square whatever the shape of the source, so a source that is not square is
// stretched.
std::vector<unsigned char> Resized(const unsigned char* pixels, int width, int height, int side) {
    return ResizedTo(pixels, width, height, side, side);
}

// Tangent-space normals (red, green, blue from -1 to 1) shaded grey by a light
// from the upper left of the picture, high above it, with some ambient light:
// a flat texel is a mid grey, slopes facing the light brighter.
std::vector<unsigned char> LitNormals(const std::vector<unsigned char>& normals) {
    // Close to unit length (0.25 + 0.25 + 0.5), so the dot product below needs dividing by the
    // normal's length alone.
    const double light[3] = {-0.5, 0.5, 0.7071};
    constexpr double ambient = 0.2;
    std::vector<unsigned char> lit(normals.size());
    for (size_t at = 0; at < normals.size(); at += bytesPerPixel) {
        double n[3], length = 0;
        for (int axis = 0; axis < 3; ++axis) {
            // Maps a byte from 0..255 to -1..1: 0 gives -1 and 255 gives 1.
            n[axis] = normals[at + axis] / 127.5 - 1.0;
            length += n[axis] * n[axis];
        }
        // Averaged normals come out shorter than 1, so the length is divided out here. A zero
        // normal counts as facing away rather than dividing by zero.
        double facing = length > 0 ? (n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / std::sqrt(length) : 0;
        // A flat texel (128, 128, 255) faces the light by 0.7071, giving 255 * (0.2 + 0.8 *
        // 0.7071), or 195. Slopes turned away stop at the ambient 51.
        auto grey = static_cast<unsigned char>(std::lround(255 * (ambient + (1 - ambient) * std::max(0.0, facing))));
        lit[at] = lit[at + 1] = lit[at + 2] = grey;
        lit[at + 3] = 255;
    }
    return lit;
}

}  // namespace

twPreviewWriter::twPreviewWriter(twConsole& console, twFileSystem& files, twBlockPreviews written)
    : console(console), files(files) {
    // The pictures are moved out of the map, which was taken by value. Empty crops are not kept,
    // so finding a name in crops means there are pixels to write.
    for (auto& [name, block] : written) {
        blockPreviews[name] = std::move(block.preview);
        if (!block.crop.empty()) crops[name] = std::move(block.crop);
    }
}

void twPreviewWriter::WritePreviews(const std::vector<std::string>& writtenNames) {
    // A block shrunk in memory but not written (it failed) has no preview.
    for (auto preview = blockPreviews.begin(); preview != blockPreviews.end();)
        if (std::find(writtenNames.begin(), writtenNames.end(), preview->first) == writtenNames.end())
            preview = blockPreviews.erase(preview);
        else
            ++preview;
    // Starts once the in-memory previews of unwritten blocks are gone, so a later request for such
    // a block goes to the disk instead.
    for (const std::string& name : writtenNames) {
        std::optional<Output> output = Output::Parse(name);
        if (!output) continue;
        if (output->kind == Output::SURFACE_TYPES) WriteSurfaceTypePreviews(*output);
        if (output->kind == Output::DETAIL_MASK || output->kind == Output::DETAIL_TEXTURE) WriteDetailPreview(*output);
        // Surface-type and detail files have had their pictures by now; what follows is for
        // diffuse and local blocks.
        if (!output->IsBlock()) continue;
        // The reference points into blockPreviews and stays valid, since a std::map does not move
        // its entries.
        const std::vector<unsigned char>& preview = BlockPreview(name);
        if (!preview.empty())
            WritePNG(BlockPreviewName(*output), IsDiffuse(*output) ? preview : LitNormals(preview), blockPreviewSize,
                     blockPreviewSize);
        auto crop = crops.find(name);
        if (IsDiffuse(*output) && crop != crops.end()) {
            // The crop carries no size of its own, so its side is worked out from its bytes:
            // 1048576 / 4 = 262144 texels, whose root is 512.
            int side = int(std::lround(std::sqrt(crop->second.size() / bytesPerPixel)));
            WritePNG(output->As(Output::BLOCK_CROP).Format(), crop->second, side, side);
        }
    }
}

// Lists each map once, however many of its blocks were written, as both pictures cover the whole
// map.
void twPreviewWriter::WriteMapPictures(const std::vector<std::string>& writtenNames) {
    std::vector<std::string> maps;
    for (const std::string& name : writtenNames) {
        std::optional<Output> block = Output::ParseBlock(name);
        if (block && IsDiffuse(*block) && std::find(maps.begin(), maps.end(), block->map) == maps.end())
            maps.push_back(block->map);
    }
    for (const std::string& map : maps) {
        WriteBroadmapPreview(map);
        WriteReviewPage(map, writtenNames);
    }
}

const std::vector<unsigned char>& twPreviewWriter::BlockPreview(const std::string& blockName) {
    auto found = blockPreviews.find(blockName);
    if (found != blockPreviews.end()) return found->second;
    // The entry is made before anything is read, so a block that cannot be read stays cached as
    // empty and is neither tried nor warned about again.
    std::vector<unsigned char>& preview = blockPreviews[blockName];
    std::optional<Output> block = Output::ParseBlock(blockName);
    // Diffuse blocks only: a local block's PNG holds the shaded grey, from which its normals
    // cannot be had back.
    if (block && IsDiffuse(*block)) preview = EarlierPreview(*block);
    if (!preview.empty()) return preview;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    files.LoadImage(blockName.c_str(), &pixels, &width, &height);
    if (pixels == nullptr) {
        console.Warning("no preview of '%s': it cannot be read", blockName.c_str());
        return preview;
    }
    preview = Resized(pixels, width, height, blockPreviewSize);
    files.FreeImage(pixels);
    return preview;
}

// An earlier PNG stands in for the block only if it is no older than the block file and has
// exactly the expected size; an empty result sends BlockPreview to the block file itself.
std::vector<unsigned char> twPreviewWriter::EarlierPreview(const veOutputName& block) {
    std::error_code error;
    std::string previewName = BlockPreviewName(block);
    fs::path blockFile = fs::path(files.SavePath()) / block.Format(),
             preview = fs::path(files.SavePath()) / previewName;
    if (!fs::exists(preview, error) || fs::last_write_time(preview, error) < fs::last_write_time(blockFile, error))
        return {};
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    files.LoadImage(previewName.c_str(), &pixels, &width, &height);
    std::vector<unsigned char> earlier;
    // Callers treat the result as blockPreviewSize squared without checking, so a PNG of another
    // size must be turned down here.
    if (pixels != nullptr && width == blockPreviewSize && height == blockPreviewSize)
        earlier.assign(pixels, pixels + size_t(width) * height * bytesPerPixel);
    if (pixels != nullptr) files.FreeImage(pixels);
    return earlier;
}

std::vector<std::string> twPreviewWriter::DiffuseBlocksOf(const std::string& mapName) {
    std::vector<std::string> blockNames;
    fs::path folder = fs::path(mapName).parent_path();
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(files.SavePath()) / folder, error)) {
        // Rebuilt relative to the save path with forward slashes, the form in which names are
        // parsed, compared with writtenNames and used as cache keys.
        std::string name = (folder / entry.path().filename()).generic_string();
        std::optional<Output> block = Output::ParseBlock(name);
        // The folder may hold blocks of several maps, so the parsed map name has to match in full.
        if (block && IsDiffuse(*block) && block->map == mapName) blockNames.push_back(name);
    }
    // Directory order is unspecified; sorting makes the order the same from run to run.
    std::sort(blockNames.begin(), blockNames.end());
    return blockNames;
}

void twPreviewWriter::WriteBroadmapPreview(const std::string& mapName) {
    std::vector<std::string> blockNames = DiffuseBlocksOf(mapName);
    std::vector<Output> blocks;
    // Dereferenced without a test because DiffuseBlocksOf returns only names that parse as blocks.
    for (const std::string& name : blockNames) blocks.push_back(*Output::ParseBlock(name));
    if (blocks.empty()) return;
    int rows = 0, columns = 0;
    for (const Output& block : blocks) {
        // bx counts rows and by counts columns. The grid reaches to the highest index found, so
        // gaps between blocks still take up space.
        rows = std::max(rows, block.bx + 1);
        columns = std::max(columns, block.by + 1);
    }
    // A grid of 3 rows and 5 columns gets tiles of 2048 / 5 = 409, a picture of 2045 by 1227. Up
    // to 4 blocks a side the tiles keep their full 512, and the lower bound of 1 keeps a huge grid
    // from tiles of no size.
    int side = std::max(1, std::min(blockPreviewSize, broadmapPreviewLimit / std::max(rows, columns)));
    int width = columns * side, height = rows * side;
    // Zeroed, so blocks that are missing or unreadable stay black.
    std::vector<unsigned char> picture(size_t(width) * height * bytesPerPixel, 0);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const std::vector<unsigned char>& preview = BlockPreview(blockNames[i]);
        if (preview.empty()) continue;
        std::vector<unsigned char> tile =
            side == blockPreviewSize ? preview : Resized(preview.data(), blockPreviewSize, blockPreviewSize, side);
        if (!tile.empty()) PlaceTile(tile, side, picture, width, blocks[i].by * side, blocks[i].bx * side);
    }
    WritePNG(Output{Output::BROADMAP_PREVIEW, mapName}.Format(), picture, width, height);
}

void twPreviewWriter::WriteReviewPage(const std::string& mapName, const std::vector<std::string>& writtenNames) {
    twReviewMap review;
    review.name = fs::path(mapName).filename().string();
    std::error_code error;
    std::string tree = files.FindFile(mapName + ".sft");
    // Without a tree file the earliest possible time is used, and no block can then be older than
    // it.
    fs::file_time_type treeTime = tree.empty() ? fs::file_time_type::min() : fs::last_write_time(tree, error);
    std::map<std::pair<int, int>, twReviewBlock> present;
    for (const std::string& name : DiffuseBlocksOf(mapName)) {
        Output block = *Output::ParseBlock(name);
        bool writtenNow = std::find(writtenNames.begin(), writtenNames.end(), name) != writtenNames.end();
        // A block written by this command is never stale; an earlier one is when its file is older
        // than the tree file.
        bool stale = !writtenNow && fs::last_write_time(fs::path(files.SavePath()) / name, error) < treeTime;
        // Looks at the disk rather than at crops, so a crop left by an earlier command counts too.
        bool hasCrop = fs::exists(fs::path(files.SavePath()) / block.As(Output::BLOCK_CROP).Format(), error);
        present[{block.bx, block.by}] = {block.bx, block.by, stale ? twReviewBlock::STALE : twReviewBlock::WRITTEN,
                                         hasCrop};
        review.rows = std::max(review.rows, block.bx + 1);
        review.columns = std::max(review.columns, block.by + 1);
    }
    // Lists every cell of the grid row by row, with a MISSING entry where no block file was found:
    // blocks at (0, 0) and (1, 1) give four entries, two of them missing.
    for (int bx = 0; bx < review.rows; ++bx)
        for (int by = 0; by < review.columns; ++by) {
            auto block = present.find({bx, by});
            review.blocks.push_back(block != present.end() ? block->second
                                                           : twReviewBlock{bx, by, twReviewBlock::MISSING, false});
        }
    fs::path save(files.SavePath()), folder = fs::path(mapName).parent_path();
    review.hasSurfaceTypes = fs::exists(save / Output{Output::SURFACE_TYPE_PICTURE, mapName}.Format(), error);
    fs::path detailMask = Output{Output::DETAIL_MASK_PREVIEW, mapName}.Format();
    // Stands for both mask pictures: WriteDetailPreview makes the opaque one right after this one,
    // so only the first is looked for.
    if (fs::exists(save / detailMask, error)) {
        // Given relative to the map's folder, where the page itself is written.
        review.detailMask = fs::relative(detailMask, folder).generic_string();
        fs::path opaque = Output{Output::DETAIL_MASK_RGB_PREVIEW, mapName}.Format();
        review.detailMaskRGB = fs::relative(opaque, folder).generic_string();
    }
    WriteText(Output{Output::REVIEW_PAGE, mapName}.Format(), ReviewPageHTML(review));
}

void twPreviewWriter::WriteSurfaceTypePreviews(const veOutputName& surfaceTypeFile) {
    std::string fileName = surfaceTypeFile.Format();
    void* bytes = nullptr;
    int length = files.ReadFile(fileName.c_str(), &bytes, nullptr);
    twSurfaceTypeFile surfaceTypes;
    // The reason reported when reading fails; ParseSurfaceTypeFile gets the same string to put its
    // own reason in.
    std::string error = "it cannot be read";
    // A negative length means the read failed; it is tested first so that it never reaches the
    // conversion to size_t.
    bool parsed = length >= 0 &&
                  ParseSurfaceTypeFile(static_cast<const unsigned char*>(bytes), size_t(length), surfaceTypes, error);
    // Freed on success and failure alike. surfaceTypes is used further down, so it has to own its
    // data and not point into bytes.
    files.FreeFile(bytes);
    if (!parsed) {
        console.Warning("no preview of '%s': %s", fileName.c_str(), error.c_str());
        return;
    }
    twPicture picture = DrawSurfaceTypePicture(surfaceTypes);
    WritePNG(surfaceTypeFile.As(Output::SURFACE_TYPE_PICTURE).Format(), picture.pixels, picture.width, picture.height);

    // Three bytes a texel become four. The fourth stays 0, which does not show because WritePNG
    // writes this picture without alpha.
    std::vector<unsigned char> diffuse(surfaceTypes.diffuse.size() / 3 * bytesPerPixel);
    for (size_t texel = 0; texel < surfaceTypes.diffuse.size() / 3; ++texel) {
        const unsigned char* bgr = &surfaceTypes.diffuse[texel * 3];
        unsigned char* rgba = &diffuse[texel * bytesPerPixel];
        rgba[0] = bgr[2];
        rgba[1] = bgr[1];
        rgba[2] = bgr[0];
    }
    WritePNG(surfaceTypeFile.As(Output::SURFACE_TYPE_DIFFUSE_PICTURE).Format(), diffuse, surfaceTypes.width,
             surfaceTypes.height);
}

void twPreviewWriter::WriteDetailPreview(const veOutputName& detailFile) {
    std::string fileName = detailFile.Format();
    bool mask = detailFile.kind == Output::DETAIL_MASK;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    files.LoadImage(fileName.c_str(), &pixels, &width, &height);
    if (pixels == nullptr) {
        console.Warning("no preview of '%s': it cannot be read", fileName.c_str());
        return;
    }
    // Small textures as they are; large ones to the limit, keeping their shape.
    double shrink = std::min(1.0, double(detailPreviewLimit) / std::max(width, height));
    // A 4096 by 1024 texture has shrink 0.25 and becomes 1024 by 256. The lower bound of 1 keeps a
    // very thin one from losing a side altogether.
    int previewWidth = std::max(1, int(width * shrink)), previewHeight = std::max(1, int(height * shrink));
    // Copied so that the loaded image can be released at once, whichever way the rest goes.
    std::vector<unsigned char> preview(pixels, pixels + size_t(width) * height * bytesPerPixel);
    files.FreeImage(pixels);
    // At shrink 1 the copy is used untouched, and the preview sizes equal the original ones.
    if (shrink < 1) preview = ResizedTo(preview.data(), width, height, previewWidth, previewHeight);
    if (preview.empty()) return;
    WritePNG(detailFile.As(mask ? Output::DETAIL_MASK_PREVIEW : Output::DETAIL_TEXTURE_PREVIEW).Format(), preview,
             previewWidth, previewHeight, true);
    // The mask's first three channels again, opaque, for pages that show it
    // (where a weightless alpha would hide them).
    if (mask) WritePNG(detailFile.As(Output::DETAIL_MASK_RGB_PREVIEW).Format(), preview, previewWidth, previewHeight);
}

void twPreviewWriter::WriteText(const std::string& name, const std::string& text) {
    // Written under a temporary name, renamed when complete, as the previews are.
    veFile* file = files.OpenFileWrite(name.c_str());
    // A short write counts as a failure, as does a file that could not be opened.
    bool written = file != nullptr && file->Write(text.data(), int(text.size())) == int(text.size());
    // CloseFile can still fail after a full write. That leads to the warning but not to
    // DiscardFile, which is for files that never got as far as closing.
    if (written && files.CloseFile(file)) return;
    if (file != nullptr && !written) files.DiscardFile(file);
    console.Warning("could not write '%s'", name.c_str());
}

void twPreviewWriter::WritePNG(const std::string& name, const std::vector<unsigned char>& pixels, int width, int height,
                               bool alpha) {
    int channels = alpha ? bytesPerPixel : 3;
    // Repacks the pixels with no gaps, so the row stride given to stb is exactly width * channels.
    std::vector<unsigned char> packed(size_t(width) * height * size_t(channels));
    for (size_t i = 0; i < size_t(width) * height; ++i)
        memcpy(&packed[i * size_t(channels)], &pixels[i * bytesPerPixel], size_t(channels));
    // The file system writes under a temporary name and renames when complete.
    veFile* file = files.OpenFileWrite(name.c_str());
    // Captures nothing, so that it converts to the plain function pointer stb takes; the open file
    // travels through context.
    auto write = [](void* context, void* data, int size) { static_cast<veFile*>(context)->Write(data, size); };
    bool encoded = file != nullptr &&
                   stbi_write_png_to_func(write, file, width, height, channels, packed.data(), width * channels);
    if (encoded && files.CloseFile(file)) return;
    if (file != nullptr && !encoded) files.DiscardFile(file);
    console.Warning("could not write the preview '%s'", name.c_str());
}
