/*
 * Draws one quad over a whole framebuffer attachment, with or without an ARB program pair. The
 * constructor selects the target and sets state, viewport and matrices, so it has to run before
 * the parameters are set and the quad is drawn. Whether there is a usable program is decided there
 * once, and the parameter setters go by that decision. No destructor cleans up: the caller ends
 * with Finish and passes the number of units it bound.
 */
#include "surfacetree/renderers/ar_screen_pass.h"

#include "api/host_decls.h"
#include "gl/ar_gl_table.h"
#include "surfacetree/renderers/ar_image_slot.h"
#include "tool/host_services.h"

namespace arSurfaceTree {

arScreenPass::arScreenPass(veFramebuffer& framebuffer, int attachment, int width, int height,
                           veRenderProgram* program) {
    framebuffer.SelectColorAttachment(attachment);
    hostRenderState->SetState(RS_NO_DEPTH);
    hostRenderState->SetCullMode(CULL_NONE);
    gl.glViewport(0, 0, width, height);
    gl.glScissor(0, 0, width, height);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    // With the modelview at identity, vertex coordinates 0 to 1 span the viewport, so DrawQuad
    // needs no size.
    gl.glOrtho(0, 1, 0, 1, -1, 1);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    // Enabled program targets without a valid program refuse to draw, so a
    // pass without its program leaves them off.
    hasProgram = program != nullptr && program->HasProgramObject();
    if (!hasProgram) return;
    gl.glEnable(GL_VERTEX_PROGRAM_ARB);
    gl.glEnable(GL_FRAGMENT_PROGRAM_ARB);
    program->BindProgram();
}

void arScreenPass::VertexParameter(int index, const veVec4& value) const {
    // Local parameters go to whichever program is bound to the target, so without this test they
    // could change another pass's program.
    if (hasProgram) gl.glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, GLuint(index), value.ToFloatPtr());
}

void arScreenPass::FragmentParameter(int index, const veVec4& value) const {
    if (hasProgram) gl.glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(index), value.ToFloatPtr());
}

void arScreenPass::DrawQuad(const arUnitCoordinates* coordinates, int numUnits) {
    static const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    gl.glBegin(GL_QUADS);
    for (const auto& corner : corners) {
        for (int unit = 0; unit < numUnits; ++unit) {
            const float* st = coordinates[unit].st;
            // Corner (1, 0) reads st[2] and st[1], that is s1 and t0.
            gl.glMultiTexCoord2fARB(GLenum(GL_TEXTURE0_ARB + unit), st[corner[0] * 2], st[corner[1] * 2 + 1]);
        }
        gl.glVertex2f(float(corner[0]), float(corner[1]));
    }
    gl.glEnd();
}

void arScreenPass::Finish(int numUnits) const {
    gl.glDisable(GL_VERTEX_PROGRAM_ARB);
    gl.glDisable(GL_FRAGMENT_PROGRAM_ARB);
    UnbindUnits(numUnits);
    hostFramebufferManager->BindDefault();
}

void arScreenPass::BindTexture(int unit, veTexture& texture) {
    hostRenderState->SelectTextureUnit(unit);
    texture.Bind();
}

bool arScreenPass::BindSlot(int unit, const arImageSlot& slot, bool clampToEdge, arUnitCoordinates& coordinates) {
    hostRenderState->SelectTextureUnit(unit);
    bool bound = slot.Bind(clampToEdge);
    if (bound) {
        slot.GetTextureCoordinates(coordinates.st);
    } else {
        hostImageService->UnbindTexture();
        // Clears what an earlier slot may have left in the caller's struct.
        coordinates = arUnitCoordinates();
    }
    return bound;
}

void arScreenPass::UnbindUnits(int numUnits) {
    // Counting down leaves unit 0 selected; with numUnits 0 the selection stays as it was.
    for (int unit = numUnits - 1; unit >= 0; --unit) UnbindUnit(unit);
}

void arScreenPass::UnbindUnit(int unit) {
    hostRenderState->SelectTextureUnit(unit);
    hostImageService->UnbindTexture();
}

}  // namespace arSurfaceTree
