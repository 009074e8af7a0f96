#pragma once
// twTexture: a GL texture owned by the host, handed out by the image service and
// as framebuffer attachments.
#include <string>

#include "api/host_render.h"

class twTexture : public veTexture {
public:
    explicit twTexture(std::string name) : name(std::move(name)) {}
    ~twTexture() override;
    twTexture(const twTexture&) = delete;
    twTexture& operator=(const twTexture&) = delete;

    // (Re)makes the storage with undefined contents, leaving the unit's binding as it
    // was. False, with the reason in `error`, when GL refuses the size or format.
    [[nodiscard]] bool Allocate(int width, int height, int internalFormat, int levels, int flags, bool clamp,
                                std::string& error);
    // Replaces level 0 with RGBA bytes (rows first to last).
    void Upload(const unsigned char* rgba);

    const char* GetName() const override { return name.c_str(); }
    void Bind() override;
    unsigned GetTexNum() const override { return texNum; }
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    void Update() override;

private:
    std::string name;
    unsigned texNum = 0;
    int width = 0;
    int height = 0;
    bool mipmapped = false;
};
