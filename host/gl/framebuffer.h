#pragma once
// twFramebuffer: a named framebuffer object whose colour attachments are host
// textures, with an optional depth (and stencil) renderbuffer.
#include <memory>
#include <string>
#include <vector>

#include "api/host_render.h"
#include "host/gl/texture.h"

class twConsole;

class twFramebuffer : public veFramebuffer {
public:
    twFramebuffer(twConsole& console, std::string name, const veFramebufferDesc& desc);
    ~twFramebuffer() override;
    twFramebuffer(const twFramebuffer&) = delete;
    twFramebuffer& operator=(const twFramebuffer&) = delete;

    // Makes the GL objects to the description, checked beforehand against GL's
    // limits; false with the reason in `error`. Leaves framebuffer 0 bound.
    [[nodiscard]] bool Create(std::string& error);

    const char* GetName() const override { return name.c_str(); }
    void Rename(std::string newName) { name = std::move(newName); }
    // Whether it was made to this description.
    bool Describes(const veFramebufferDesc& other) const;
    // The bytes of its colour attachments (their smaller levels left out).
    long long ColorBytes() const;
    void Bind() override;
    void SelectColorAttachment(int index) override;
    int GetNumColorAttachments() const override { return int(colors.size()); }
    veTexture* GetColorTexture(int index) override;
    void ExchangeColorTextures(int a, int b) override;
    int GetWidth() const override { return desc.width; }
    int GetHeight() const override { return desc.height; }

private:
    [[nodiscard]] bool CheckDescription(std::string& error) const;
    [[nodiscard]] bool ValidIndex(int index, const char* operation) const;
    void Attach(int index);

    twConsole& console;
    std::string name;
    veFramebufferDesc desc;
    unsigned framebufferNum = 0;
    unsigned depthBufferNum = 0;
    std::vector<std::unique_ptr<twTexture>> colors;
};
