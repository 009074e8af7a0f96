/*
 * Creates and keeps textures by name, stands in a white texel when a unit is to have no texture,
 * and writes pixels out as Targa files. Texture calls go to twTexture, which needs a current GL
 * context; failures there come back as text and are printed on the console here. Writing a picture
 * needs no GL: the file is encoded whole in memory first, so a bad request is refused before a
 * file is opened.
 */
#include "host/gl/image_service.h"

#include <GL/gl.h>

#include <algorithm>

#include "host/console.h"
#include "lib/targa.h"

veTexture* twImageService::CreateTexture(const char* rawName, int width, int height, int internalFormat, int levels,
                                         int flags, bool clamp) {
    std::string name = rawName ? rawName : "";
    // A new name gets an empty slot here. A known name yields its existing object, which Allocate
    // then gives new storage, so on success the caller receives the same pointer as before.
    std::unique_ptr<twTexture>& texture = textures[name];
    if (!texture) texture = std::make_unique<twTexture>(name);
    std::string error;
    if (!texture->Allocate(width, height, internalFormat, levels, flags, clamp, error)) {
        console.Warning("could not create texture '%s': %s", name.c_str(), error.c_str());
        textures.erase(name);
        return nullptr;
    }
    return texture.get();
}

twTexture& twImageService::WhiteTexture() {
    // Made on the first call rather than in the constructor, because GL objects need a context.
    if (!white) {
        static const unsigned char texel[4] = {255, 255, 255, 255};
        std::string error;
        auto texture = std::make_unique<twTexture>("_white");
        if (!texture->Allocate(1, 1, GL_RGBA8, 1, 0, false, error))
            console.Error("could not make the white texture: %s", error.c_str());
        texture->Upload(texel);
        white = std::move(texture);
    }
    return *white;
}

// Binds opaque white instead of texture 0, so a modulating stage leaves its other input unchanged.
void twImageService::UnbindTexture() { WhiteTexture().Bind(); }

namespace {

// veFile writes at most 2 GiB at a time.
bool WriteAll(veFile& file, const std::vector<unsigned char>& bytes) {
    constexpr size_t chunk = size_t(1) << 30;
    for (size_t offset = 0; offset < bytes.size(); offset += chunk) {
        // The chunk bound keeps the length within int: 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        int length = int(std::min(chunk, bytes.size() - offset));
        if (file.Write(bytes.data() + offset, length) != length) return false;
    }
    return true;
}

}  // namespace

bool twImageService::WriteTGA(const char* rawName, const unsigned char* pixels, int width, int height,
                              int bytesPerPixel, bool swap, bool flip) {
    const char* name = rawName ? rawName : "";
    std::string error;
    std::vector<unsigned char> file = EncodeTarga(pixels, width, height, bytesPerPixel, swap, flip, error);
    // An encoded file has at least its header, so an empty result can only mean a refusal.
    if (file.empty()) {
        console.Warning("could not write '%s': %s", name, error.c_str());
        return false;
    }
    veFile* output = files.OpenFileWrite(name);
    if (!output) return false;  // the file system has said why
    // The result of closing is the result of the call, so a failure at that last step is not taken
    // for success.
    if (WriteAll(*output, file)) return files.CloseFile(output);
    files.DiscardFile(output);  // the file system has said why
    return false;
}
