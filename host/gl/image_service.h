/*
 * Implements the image interface the tool module sees, owning the textures it hands out as plain
 * pointers.
 */
#pragma once
// twImageService: named textures, the white texture of unbound units, and Targa output.
#include <map>
#include <memory>
#include <string>

#include "api/host_filesystem.h"
#include "api/host_render.h"
#include "host/gl/texture.h"

class twConsole;

class twImageService : public HostImageService {
public:
    // Both references are kept, so the console and the file system must outlive this object.
    twImageService(twConsole& console, HostFileSystem& files) : console(console), files(files) {}

    veTexture* CreateTexture(const char* name, int width, int height, int internalFormat, int levels, int flags,
                             bool clamp) override;
    void UnbindTexture() override;
    bool WriteTGA(const char* name, const unsigned char* pixels, int width, int height, int bytesPerPixel, bool swap,
                  bool flip) override;

private:
    twTexture& WhiteTexture();

    twConsole& console;
    HostFileSystem& files;
    // Owns the textures; holding them by pointer keeps their addresses stable as the map grows.
    std::map<std::string, std::unique_ptr<twTexture>> textures;
    // Null until first needed.
    std::unique_ptr<twTexture> white;
};
