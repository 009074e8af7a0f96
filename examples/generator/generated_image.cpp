/*
 * Holds an image as one byte array, row after row with the channels interleaved, and puts it on
 * disk. The setters turn floats into bytes through ToByte, WriteTarga encodes the array in memory,
 * and WriteGeneratedFile, which also takes plain text, does the disk work. Failures travel back as
 * false plus a message in error.
 */
#include "generated_image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "lib/targa.h"

namespace {

// Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1
// gives 255.5, cut to 255.
unsigned char ToByte(float value) { return static_cast<unsigned char>(std::clamp(value, 0.0f, 1.0f) * 255 + 0.5f); }

}  // namespace

twGeneratedImage::twGeneratedImage(int width, int height, int channels)
    : width(width), height(height), channels(channels), pixels(size_t(width) * size_t(height) * size_t(channels)) {}

void twGeneratedImage::SetGrey(int x, int y, float value) { *Texel(x, y) = ToByte(value); }

void twGeneratedImage::SetColour(int x, int y, const twColour& colour) {
    unsigned char* texel = Texel(x, y);
    texel[0] = ToByte(colour.red);
    texel[1] = ToByte(colour.green);
    texel[2] = ToByte(colour.blue);
}

bool twGeneratedImage::WriteTarga(const std::string& folder, const std::string& name, std::string& error) const {
    std::vector<unsigned char> file = EncodeTarga(pixels.data(), width, height, channels, true, false, error);
    if (file.empty()) {
        error = name + ": " + error;
        return false;
    }
    return WriteGeneratedFile(folder, name, std::string(file.begin(), file.end()), error);
}

bool WriteGeneratedFile(const std::string& folder, const std::string& name, const std::string& bytes,
                        std::string& error) {
    // Written whole under a temporary name first: a run that stops half-way
    // leaves no truncated file under the final name.
    std::filesystem::path path = std::filesystem::path(folder) / name, partial = path.string() + ".part";
    std::error_code made;
    std::filesystem::create_directories(path.parent_path(), made);
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (file) file.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then is still caught by the check
    // below, before the rename.
    if (file) file.close();
    if (!file) {
        error = "cannot write '" + path.string() + "': " + (made ? made.message() : std::strerror(errno));
        std::filesystem::remove(partial, made);
        return false;
    }
    // Replaces an existing file of that name and overwrites made, so an earlier error from
    // create_directories doesn't decide the result.
    std::filesystem::rename(partial, path, made);
    if (made) error = "cannot write '" + path.string() + "': " + made.message();
    return !made;
}
