/*
 * Manages one 2D texture from storage to mipmaps. Allocate has to succeed before Upload, Bind or
 * Update are of use, since it creates the GL name and records the size and whether there are
 * mipmaps, which the others rely on. Allocate, Upload and Update borrow the current unit's binding
 * and put it back on return, while Bind changes it on purpose. All of this, the destructor
 * included, needs a current GL context.
 */
#include "host/gl/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/gl/gl_functions.h"

namespace {

// Restores the current unit's 2D binding when it goes out of scope.
class twKeepTextureBinding {
public:
    twKeepTextureBinding() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous); }
    ~twKeepTextureBinding() { glBindTexture(GL_TEXTURE_2D, GLuint(previous)); }

private:
    GLint previous = 0;
};

// Whether GL can hold a texture of this size and format, asked of the proxy target.
bool ProxyAccepts(int width, int height, int internalFormat) {
    // A proxy call allocates nothing; GL answers an unsupported combination by setting the proxy's
    // width to 0, which differs from the requested width of at least 1.
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint acceptedWidth = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &acceptedWidth);
    return acceptedWidth == width;
}

}  // namespace

twTexture::~twTexture() {
    // Zero means that no name was ever generated.
    if (texNum) glDeleteTextures(1, &texNum);
}

bool twTexture::Allocate(int newWidth, int newHeight, int internalFormat, int levels, int flags, bool clamp,
                         std::string& error) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Checked before the proxy is asked, so bad sizes get a message with the limit. A level count
    // of 0 is valid and asks for the full chain.
    if (newWidth < 1 || newHeight < 1 || newWidth > maxSize || newHeight > maxSize || levels < 0) {
        error = "size " + std::to_string(newWidth) + " x " + std::to_string(newHeight) + " with " +
                std::to_string(levels) + " levels is outside 1 to GL_MAX_TEXTURE_SIZE (" + std::to_string(maxSize) +
                ")";
        return false;
    }
    if (!ProxyAccepts(newWidth, newHeight, internalFormat)) {
        char format[16];
        snprintf(format, sizeof(format), "0x%04x", unsigned(internalFormat));
        error = std::string("GL does not accept the internal format ") + format + " at this size";
        return false;
    }
    twKeepTextureBinding keep;
    // Allocating again keeps the texture number, so users who stored it see the new storage.
    if (!texNum) glGenTextures(1, &texNum);
    glBindTexture(GL_TEXTURE_2D, texNum);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, newWidth, newHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    width = newWidth;
    height = newHeight;
    mipmapped = levels != 1;
    // Full chain: 256 x 64 gives log2(256) = 8, thus levels 0 to 8, ending at 1 x 1. A count of 4
    // gives a last level of 3, and a count of 1 gives 0.
    int maxLevel = levels == 0 ? int(std::log2(double(std::max(width, height)))) : levels - 1;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxLevel);
    bool nearest = flags & TEX_NEAREST;
    // A mipmap filter on a texture without mipmaps would make it incomplete, so the filter follows
    // the level count.
    GLint minFilter = mipmapped ? (nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR)
                                : (nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    GLint wrap = clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Creates the storage of the smaller levels, which the call above did not make. Their contents
    // mean nothing until Upload or Update runs.
    if (mipmapped) twGL().glGenerateMipmapEXT(GL_TEXTURE_2D);
    return true;
}

// Reads width * height * 4 bytes from the pointer.
void twTexture::Upload(const unsigned char* rgba) {
    twKeepTextureBinding keep;
    glBindTexture(GL_TEXTURE_2D, texNum);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Tight rows need an alignment of 1: with 8, a row of one texel would be taken as 8 bytes long
    // instead of 4. The caller's setting is restored afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    if (mipmapped) twGL().glGenerateMipmapEXT(GL_TEXTURE_2D);
}

// Affects whichever unit is active, and enables 2D texturing there as well.
void twTexture::Bind() {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texNum);
}

// Rebuilds the smaller levels from level 0, for use after something else, such as rendering, has
// changed it.
void twTexture::Update() {
    if (!mipmapped) return;
    twKeepTextureBinding keep;
    glBindTexture(GL_TEXTURE_2D, texNum);
    twGL().glGenerateMipmapEXT(GL_TEXTURE_2D);
}
