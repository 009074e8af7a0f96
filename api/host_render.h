#pragma once
// GL render state, textures and named framebuffers, owned by the host. Every
// operation needs the host's GL context to be current.
#include <cstdint>

// Render state word: bits 0-3 the source blend factor, bits 4-7 the destination
// factor, plus the switches below. Source and destination codes 0 (GL_ONE,
// GL_ZERO) switch blending off.
enum : uint32_t {
    RS_SRC_MASK = 0x0000000f,       // 0 ONE, 1 ZERO, 3 DST_COLOR, 4 ONE_MINUS_DST_COLOR, 5 SRC_ALPHA,
                                    // 6 ONE_MINUS_SRC_ALPHA, 7 DST_ALPHA, 8 ONE_MINUS_DST_ALPHA,
                                    // 9 SRC_ALPHA_SATURATE; other codes act as ONE
    RS_DST_MASK = 0x000000f0,       // 0x00 ZERO, 0x10 and 0x20 ONE, 0x30 SRC_COLOR, 0x40 ONE_MINUS_SRC_COLOR,
                                    // 0x50 SRC_ALPHA, 0x60 ONE_MINUS_SRC_ALPHA, 0x70 DST_ALPHA,
                                    // 0x80 ONE_MINUS_DST_ALPHA; other codes act as ZERO
    RS_POLYGON_LINES = 0x00002000,  // draw polygons as outlines
    RS_NO_DEPTH = 0x00010000,       // depth test and depth writes off
};

// Cull modes.
enum { CULL_FRONT = 0, CULL_BACK = 1, CULL_NONE = 2 };

class HostRenderState {
public:
    virtual ~HostRenderState() = default;
    // The pending GL error code (0 when none); clear resets GL's error flag.
    virtual int GetGLError(bool clear) = 0;
    // Puts a render state word into effect (blend function, polygon mode, depth).
    virtual void SetState(uint32_t stateWord) = 0;
    // CULL_FRONT, CULL_BACK, or anything else for no culling.
    virtual void SetCullMode(int mode) = 0;
    // Makes texture unit `unit` (0 for GL_TEXTURE0) current for the binds that follow.
    virtual void SelectTextureUnit(int unit) = 0;
};

// A GL texture owned by the host: image service textures and framebuffer attachments.
class veTexture {
public:
    virtual ~veTexture() = default;
    virtual const char* GetName() const = 0;
    // Binds the texture to GL_TEXTURE_2D of the current unit and enables 2D texturing there.
    virtual void Bind() = 0;
    // The GL texture name, for reading the texture back with glGetTexImage after Bind.
    virtual unsigned GetTexNum() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Call after rendering into the texture: rebuilds its smaller mip levels, if it has any.
    virtual void Update() = 0;
};

// CreateTexture flags.
enum { TEX_NEAREST = 0x1 };  // sample the nearest texel instead of filtering linearly

class HostImageService {
public:
    virtual ~HostImageService() = default;
    // The texture of this name, (re)made with the given size, GL internal format
    // (GL_RGBA8, GL_RGB8, GL_LUMINANCE8 ...) and undefined contents. levels: mip
    // levels, 1 for the base level only, 0 for a full chain (rebuilt by Update).
    // flags: TEX_ bits, 0 for linear filtering. clamp: clamp to edge, else repeat.
    // A second call with the same name re-specifies the same object. Null, with
    // a warning naming the texture, when GL refuses the size or format.
    virtual veTexture* CreateTexture(const char* name, int width, int height, int internalFormat, int levels, int flags,
                                     bool clamp) = 0;
    // Binds the host's 1 x 1 white texture to the current unit: an unbound unit reads as white.
    virtual void UnbindTexture() = 0;
    // Writes an uncompressed Targa file under the save path (folders are made).
    // bytesPerPixel 1 (grey), 3 or 4. swap: the pixels are in red-green-blue order
    // and are swapped to Targa's blue-green-red; flip: the rows are bottom-up (as GL
    // reads them back) and are written top row first. False, with a warning naming
    // the file, when it cannot be written.
    virtual bool WriteTGA(const char* name, const unsigned char* pixels, int width, int height, int bytesPerPixel,
                          bool swap, bool flip) = 0;
};

// Colour format codes of a framebuffer description.
enum { FB_FORMAT_RGBA8 = 3 };

// What a framebuffer is made of. Fields in this order are part of the contract.
struct veFramebufferDesc {
    int32_t width;
    int32_t height;
    int32_t colorFormat;          // FB_FORMAT_RGBA8, the one format served
    int32_t colorBits;            // bits per channel: 8, or 0 for the format's own
    int32_t depthBits;            // 0 for no depth buffer, else 16 or 24
    int32_t numColorAttachments;  // 1 or more, up to what GL offers
    bool stencil;                 // an 8-bit stencil buffer with a 24-bit depth buffer
    bool mipmaps;                 // attachment textures carry a full mip chain (see veTexture::Update)
    int32_t textureFlags;         // TEX_ flags of the attachment textures
};

// A named framebuffer object whose colour attachments are textures that clamp to edge.
class veFramebuffer {
public:
    virtual ~veFramebuffer() = default;
    virtual const char* GetName() const = 0;
    // Binds the framebuffer for drawing and reading, into the selected attachment (0 at first).
    virtual void Bind() = 0;
    // Binds the framebuffer and makes attachment `index` the one drawn into and read from.
    virtual void SelectColorAttachment(int index) = 0;
    virtual int GetNumColorAttachments() const = 0;
    // The texture of attachment `index`; valid until the framebuffer is released.
    virtual veTexture* GetColorTexture(int index) = 0;
    // Exchanges the textures of two attachments: afterwards attachment a renders into and
    // GetColorTexture(a) returns what was b's texture, and the other way round.
    virtual void ExchangeColorTextures(int a, int b) = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
};

class HostFramebufferManager {
public:
    virtual ~HostFramebufferManager() = default;
    // A new framebuffer made to the description. Null, with a warning naming the
    // request, when the name is already held or GL cannot make it.
    virtual veFramebuffer* Acquire(const char* name, const veFramebufferDesc& desc) = 0;
    // Gives the framebuffer and its textures back; null is ignored.
    virtual void Release(veFramebuffer* framebuffer) = 0;
    // Binds framebuffer 0: rendering leaves the off-screen targets.
    virtual void BindDefault() = 0;
};
