/*
 * Builds an offscreen render target from a description and lets callers draw into, read and
 * reorder its colour textures. Create has to succeed before the target is used: it checks the
 * description against GL's limits, allocates the textures, attaches them with an optional depth
 * renderbuffer and asks GL whether the result is complete. The public calls that take an
 * attachment index go through ValidIndex, which warns on the console and refuses a bad one.
 */
#include "host/gl/framebuffer.h"

#include "host/console.h"
#include "host/gl/gl_functions.h"

namespace {

// The value starts at 0 because GL leaves it untouched when it rejects a query; a limit that reads
// 0 then makes CheckDescription refuse the description.
int GetGLInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

const char* StatusText(GLenum status) {
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT: return "an attachment is incomplete";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT: return "it has no attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT: return "its attachments differ in size";
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT: return "its attachments differ in format";
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT: return "the driver does not support this combination";
    default: return "GL reports it incomplete";
    }
}

}  // namespace

twFramebuffer::twFramebuffer(twConsole& console, std::string name, const veFramebufferDesc& desc)
    : console(console), name(std::move(name)), desc(desc) {}

// A number still 0 was never generated, so this also cleans up after a Create that stopped
// halfway. The colour textures go afterwards, with the vector that owns them.
twFramebuffer::~twFramebuffer() {
    const twGLFunctions& gl = twGL();
    if (framebufferNum) gl.glDeleteFramebuffersEXT(1, &framebufferNum);
    if (depthBufferNum) gl.glDeleteRenderbuffersEXT(1, &depthBufferNum);
}

bool twFramebuffer::Describes(const veFramebufferDesc& other) const {
    return desc.width == other.width && desc.height == other.height && desc.colorFormat == other.colorFormat &&
           desc.colorBits == other.colorBits && desc.depthBits == other.depthBits &&
           desc.numColorAttachments == other.numColorAttachments && desc.stencil == other.stencil &&
           desc.mipmaps == other.mipmaps && desc.textureFlags == other.textureFlags;
}

// RGBA8 takes 4 bytes a pixel, and the leading 4ll keeps the whole product in 64 bits. Two
// attachments of 1024 x 1024 give 4 * 1024 * 1024 * 2 = 8388608.
long long twFramebuffer::ColorBytes() const { return 4ll * desc.width * desc.height * desc.numColorAttachments; }

// The first rule broken supplies the reason. Success is read from the string itself, so `error`
// must be empty on entry.
bool twFramebuffer::CheckDescription(std::string& error) const {
    // One size serves both the colour textures and the depth renderbuffer, so the smaller of the
    // two limits applies.
    int maxSize = std::min(GetGLInteger(GL_MAX_TEXTURE_SIZE), GetGLInteger(GL_MAX_RENDERBUFFER_SIZE_EXT));
    int maxAttachments = GetGLInteger(GL_MAX_COLOR_ATTACHMENTS_EXT);
    if (desc.width < 1 || desc.height < 1 || desc.width > maxSize || desc.height > maxSize)
        error = "size " + std::to_string(desc.width) + " x " + std::to_string(desc.height) + " is outside 1 to " +
                std::to_string(maxSize);
    else if (desc.colorFormat != FB_FORMAT_RGBA8)
        error = "colour format " + std::to_string(desc.colorFormat) + " is not served (3 is RGBA8)";
    else if (desc.colorBits != 0 && desc.colorBits != 8)
        error = std::to_string(desc.colorBits) + " bits per channel do not fit RGBA8";
    else if (desc.depthBits != 0 && desc.depthBits != 16 && desc.depthBits != 24)
        error = std::to_string(desc.depthBits) + " depth bits are not served (0, 16 or 24)";
    else if (desc.stencil && desc.depthBits != 24)
        error = "a stencil buffer needs 24 depth bits";
    else if (desc.numColorAttachments < 1 || desc.numColorAttachments > maxAttachments)
        error = std::to_string(desc.numColorAttachments) + " colour attachments asked, GL offers 1 to " +
                std::to_string(maxAttachments);
    else if (desc.textureFlags & ~TEX_NEAREST)
        error = "texture flags " + std::to_string(desc.textureFlags) + " are not known";
    return error.empty();
}

bool twFramebuffer::Create(std::string& error) {
    if (!CheckDescription(error)) return false;
    const twGLFunctions& gl = twGL();
    for (int i = 0; i < desc.numColorAttachments; ++i) {
        colors.push_back(std::make_unique<twTexture>(name + "_color" + std::to_string(i)));
        // On failure the textures made so far stay in `colors` and are freed with this object.
        if (!colors.back()->Allocate(desc.width, desc.height, GL_RGBA8, desc.mipmaps ? 0 : 1, desc.textureFlags, true,
                                     error))
            return false;
    }
    gl.glGenFramebuffersEXT(1, &framebufferNum);
    gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebufferNum);
    for (int i = 0; i < desc.numColorAttachments; ++i) Attach(i);
    if (desc.depthBits) {
        gl.glGenRenderbuffersEXT(1, &depthBufferNum);
        gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthBufferNum);
        // A stencil buffer shares one packed 24 + 8 bit renderbuffer with depth, which is why
        // CheckDescription insists on 24 depth bits with it.
        GLenum format = desc.stencil ? GL_DEPTH24_STENCIL8_EXT
                                     : (desc.depthBits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24);
        gl.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, format, desc.width, desc.height);
        gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
        gl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                        depthBufferNum);
        // The packed renderbuffer has to be attached a second time, at the stencil point, to serve
        // both uses.
        if (desc.stencil)
            gl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                            depthBufferNum);
    }
    // Draw and read buffer belong to the bound framebuffer object, so they are set before it is
    // unbound and stay with it.
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    // The check looks at the framebuffer bound now, so it must precede the unbinding, which
    // happens whatever the status is.
    GLenum status = gl.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
        error = StatusText(status);
        return false;
    }
    return true;
}

// Changes whichever framebuffer is bound, so the caller must have bound this one first.
void twFramebuffer::Attach(int index) {
    twGL().glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + GLenum(index), GL_TEXTURE_2D,
                                     colors[size_t(index)]->GetTexNum(), 0);
}

// Counts the textures actually made, not those described, so before Create every index is refused.
bool twFramebuffer::ValidIndex(int index, const char* operation) const {
    if (index >= 0 && index < int(colors.size())) return true;
    console.Warning("framebuffer '%s': %s of attachment %d, which it does not have (it has %d)", name.c_str(),
                    operation, index, int(colors.size()));
    return false;
}

void twFramebuffer::Bind() { twGL().glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebufferNum); }

void twFramebuffer::SelectColorAttachment(int index) {
    if (!ValidIndex(index, "selection")) return;
    Bind();
    // Setting a draw buffer, even the one in effect, makes Mesa's llvmpipe
    // end its batch of draws: many small draws into one attachment would
    // each pay for a batch of their own.
    GLenum attachment = GL_COLOR_ATTACHMENT0_EXT + GLenum(index);
    // These queries answer for the bound framebuffer, hence the Bind above.
    GLint drawBuffer = 0, readBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    if (GLenum(drawBuffer) != attachment) glDrawBuffer(attachment);
    if (GLenum(readBuffer) != attachment) glReadBuffer(attachment);
}

veTexture* twFramebuffer::GetColorTexture(int index) {
    return ValidIndex(index, "texture") ? colors[size_t(index)].get() : nullptr;
}

void twFramebuffer::ExchangeColorTextures(int a, int b) {
    if (!ValidIndex(a, "exchange") || !ValidIndex(b, "exchange") || a == b) return;
    // Only the owning pointers change places and no pixels are copied. A texture fetched earlier
    // with GetColorTexture(0) is attachment 1 after an exchange of 0 and 1.
    std::swap(colors[size_t(a)], colors[size_t(b)]);
    // The caller's binding is remembered and restored, because attaching requires this framebuffer
    // to be bound for a moment.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    Bind();
    Attach(a);
    Attach(b);
    twGL().glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(bound));
}
