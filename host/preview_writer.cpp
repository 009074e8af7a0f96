#include "host/preview_writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>

#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include "host/console.h"
#include "host/file_system.h"
#include "host/surface_type_file.h"
#include "host/surface_type_picture.h"

namespace fs = std::filesystem;

namespace {

constexpr int bytesPerPixel = 4;

// What a block file's name says: "<map>_d_<bx>_<by>.tga" or "<map>_local_<bx>_<by>.tga".
struct twBlockName {
    std::string map;
    bool diffuse;
    int bx, by;
};

std::optional<twBlockName> ParseBlockName(const std::string& name) {
    static const std::regex pattern(R"((.+)_(d|local)_(\d{1,4})_(\d{1,4})\.tga)");
    std::smatch match;
    if (!std::regex_match(name, match, pattern)) return std::nullopt;
    return twBlockName{match[1], match[2] == "d", std::stoi(match[3]), std::stoi(match[4])};
}

bool EndsWith(const std::string& name, const char* suffix) {
    size_t length = strlen(suffix);
    return name.size() >= length && name.compare(name.size() - length, length, suffix) == 0;
}

// The name without its extension (".tga", ".stm"), then suffix.
std::string PreviewName(const std::string& fileName, const char* suffix = ".png") {
    return fileName.substr(0, fileName.size() - strlen(".tga")) + suffix;
}

// Copies a square tile of RGBA pixels into a larger picture at (x, y).
void PlaceTile(const std::vector<unsigned char>& tile, int side, std::vector<unsigned char>& picture, int width, int x,
               int y) {
    size_t rowBytes = size_t(side) * bytesPerPixel;
    for (int row = 0; row < side; ++row)
        memcpy(&picture[(size_t(y + row) * width + x) * bytesPerPixel], &tile[row * rowBytes], rowBytes);
}

// Empty when it cannot be resized.
std::vector<unsigned char> ResizedTo(const unsigned char* pixels, int width, int height, int newWidth, int newHeight) {
    std::vector<unsigned char> resized(size_t(newWidth) * newHeight * bytesPerPixel);
    if (!stbir_resize_uint8(pixels, width, height, 0, resized.data(), newWidth, newHeight, 0, bytesPerPixel))
        resized.clear();
    return resized;
}

std::vector<unsigned char> Resized(const unsigned char* pixels, int width, int height, int side) {
    return ResizedTo(pixels, width, height, side, side);
}

}  // namespace

void twPreviewWriter::WritePreviews(const std::vector<std::string>& writtenNames) {
    blockPreviews.clear();
    std::vector<std::string> maps;
    for (const std::string& name : writtenNames) {
        if (EndsWith(name, ".stm")) WriteSurfaceTypePreviews(name);
        if (EndsWith(name, "_lit_detailmask.tga") || EndsWith(name, "_lit_detail.tga")) WriteDetailPreview(name);
        std::optional<twBlockName> block = ParseBlockName(name);
        if (!block) continue;
        const std::vector<unsigned char>& preview = BlockPreview(name);
        if (!preview.empty()) WritePNG(PreviewName(name), preview, blockPreviewSize, blockPreviewSize);
        if (block->diffuse && std::find(maps.begin(), maps.end(), block->map) == maps.end()) maps.push_back(block->map);
    }
    for (const std::string& map : maps) WriteBroadmapPreview(map);
    blockPreviews.clear();
}

const std::vector<unsigned char>& twPreviewWriter::BlockPreview(const std::string& blockName) {
    auto found = blockPreviews.find(blockName);
    if (found != blockPreviews.end()) return found->second;
    std::vector<unsigned char>& preview = blockPreviews[blockName];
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

void twPreviewWriter::WriteBroadmapPreview(const std::string& mapName) {
    // Every diffuse block of the map under the save path, written now or before.
    std::vector<twBlockName> blocks;
    std::vector<std::string> blockNames;
    fs::path folder = fs::path(mapName).parent_path();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(files.SavePath()) / folder, error)) {
        std::string name = (folder / entry.path().filename()).generic_string();
        std::optional<twBlockName> block = ParseBlockName(name);
        if (!block || !block->diffuse || block->map != mapName) continue;
        blocks.push_back(*block);
        blockNames.push_back(name);
    }
    if (blocks.empty()) return;
    int rows = 0, columns = 0;
    for (const twBlockName& block : blocks) {
        rows = std::max(rows, block.bx + 1);
        columns = std::max(columns, block.by + 1);
    }
    int side = std::max(1, std::min(blockPreviewSize, broadmapPreviewLimit / std::max(rows, columns)));
    int width = columns * side, height = rows * side;
    std::vector<unsigned char> picture(size_t(width) * height * bytesPerPixel, 0);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const std::vector<unsigned char>& preview = BlockPreview(blockNames[i]);
        if (preview.empty()) continue;
        std::vector<unsigned char> tile =
            side == blockPreviewSize ? preview : Resized(preview.data(), blockPreviewSize, blockPreviewSize, side);
        if (!tile.empty()) PlaceTile(tile, side, picture, width, blocks[i].by * side, blocks[i].bx * side);
    }
    WritePNG(mapName + "_d_preview.png", picture, width, height);
}

void twPreviewWriter::WriteSurfaceTypePreviews(const std::string& fileName) {
    void* bytes = nullptr;
    int length = files.ReadFile(fileName.c_str(), &bytes, nullptr);
    twSurfaceTypeFile surfaceTypes;
    std::string error = "it cannot be read";
    bool parsed = length >= 0 &&
                  ParseSurfaceTypeFile(static_cast<const unsigned char*>(bytes), size_t(length), surfaceTypes, error);
    files.FreeFile(bytes);
    if (!parsed) {
        console.Warning("no preview of '%s': %s", fileName.c_str(), error.c_str());
        return;
    }
    twPicture picture = DrawSurfaceTypePicture(surfaceTypes);
    WritePNG(PreviewName(fileName, "_stm_types.png"), picture.pixels, picture.width, picture.height);

    std::vector<unsigned char> diffuse(surfaceTypes.diffuse.size() / 3 * bytesPerPixel);
    for (size_t texel = 0; texel < surfaceTypes.diffuse.size() / 3; ++texel) {
        const unsigned char* bgr = &surfaceTypes.diffuse[texel * 3];
        unsigned char* rgba = &diffuse[texel * bytesPerPixel];
        rgba[0] = bgr[2];
        rgba[1] = bgr[1];
        rgba[2] = bgr[0];
    }
    WritePNG(PreviewName(fileName, "_stm_diffuse.png"), diffuse, surfaceTypes.width, surfaceTypes.height);
}

void twPreviewWriter::WriteDetailPreview(const std::string& fileName) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    files.LoadImage(fileName.c_str(), &pixels, &width, &height);
    if (pixels == nullptr) {
        console.Warning("no preview of '%s': it cannot be read", fileName.c_str());
        return;
    }
    // Small textures as they are; large ones to the limit, keeping their shape.
    double shrink = std::min(1.0, double(detailPreviewLimit) / std::max(width, height));
    int previewWidth = std::max(1, int(width * shrink)), previewHeight = std::max(1, int(height * shrink));
    std::vector<unsigned char> preview(pixels, pixels + size_t(width) * height * bytesPerPixel);
    files.FreeImage(pixels);
    if (shrink < 1) preview = ResizedTo(preview.data(), width, height, previewWidth, previewHeight);
    if (!preview.empty()) WritePNG(PreviewName(fileName), preview, previewWidth, previewHeight, true);
}

void twPreviewWriter::WritePNG(const std::string& name, const std::vector<unsigned char>& pixels, int width, int height,
                               bool alpha) {
    int channels = alpha ? bytesPerPixel : 3;
    std::vector<unsigned char> packed(size_t(width) * height * size_t(channels));
    for (size_t i = 0; i < size_t(width) * height; ++i)
        memcpy(&packed[i * size_t(channels)], &pixels[i * bytesPerPixel], size_t(channels));
    // The file system writes under a temporary name and renames when complete.
    veFile* file = files.OpenFileWrite(name.c_str());
    auto write = [](void* context, void* data, int size) { static_cast<veFile*>(context)->Write(data, size); };
    bool encoded = file != nullptr &&
                   stbi_write_png_to_func(write, file, width, height, channels, packed.data(), width * channels);
    if (encoded && files.CloseFile(file)) return;
    if (file != nullptr && !encoded) files.DiscardFile(file);
    console.Warning("could not write the preview '%s'", name.c_str());
}
