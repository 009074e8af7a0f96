#pragma once
// Helpers for the host service tests that draw on real GL.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "support/test_host.h"

using twRGBA = std::array<uint8_t, 4>;

// A test host with its GL context current.
class twGLTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test.Host().EnsureGLContext()); }
    twHost& Host() { return test.Host(); }

    twTestHost test;
};

// Level `level` of a texture as RGBA bytes, rows bottom-up as GL returns them.
inline std::vector<uint8_t> ReadTexture(veTexture& texture, int level = 0) {
    int width = std::max(1, texture.GetWidth() >> level), height = std::max(1, texture.GetHeight() >> level);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    texture.Bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Whether every texel of the pixels is the colour.
inline bool AllTexels(const std::vector<uint8_t>& pixels, const twRGBA& colour, int tolerance = 0) {
    for (size_t i = 0; i < pixels.size(); ++i)
        if (std::abs(int(pixels[i]) - int(colour[i % 4])) > tolerance) return false;
    return !pixels.empty();
}

inline twRGBA Texel(const std::vector<uint8_t>& pixels, size_t index) {
    return {pixels[index * 4], pixels[index * 4 + 1], pixels[index * 4 + 2], pixels[index * 4 + 3]};
}

// Draws the unit square with texture coordinates of unit 0 after a (0, 1, 0, 1) orthographic set-up.
inline void DrawUnitQuad(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(1, 0);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(0, 1);
    glEnd();
}

// A framebuffer description of the given size and number of RGBA8 attachments.
inline veFramebufferDesc Description(int size, int attachments) {
    return {size, size, FB_FORMAT_RGBA8, 0, 0, attachments, false, false, 0};
}

// Runs `action` and returns what it printed to standard error.
template <typename Action>
std::string CaptureWarnings(Action action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}
