#pragma once
// Drawing for the tests that draw with GL directly, around the host's services.
#include <GL/gl.h>
#include <GL/glext.h>

#include "api/host_render.h"

// The viewport over width × height pixels with the unit square filling it:
// a (0, 1, 0, 1) orthographic projection and no model-view transform.
inline void ViewUnitSquare(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Draws the unit square, with texture coordinates of unit 0, filling width × height pixels.
inline void DrawUnitQuad(int width, int height) {
    ViewUnitSquare(width, height);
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
