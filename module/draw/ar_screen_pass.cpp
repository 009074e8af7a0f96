/*
 * Sets up the GL state of one draw, issues its geometry and undoes the changes. Textures are bound
 * through the guard, then a pass selects the target, loads the matrices and enables its program,
 * noting in the guard what it switched on; parameters and geometry follow. The guard's destructor
 * works from those notes alone, so state changed without telling it stays changed. A texel counter
 * can bracket the drawing, and a mesh pass reuses the set-up with another projection.
 */
#include "draw/ar_screen_pass.h"

#include "api/host_decls.h"
#include "gl/ar_gl_table.h"
#include "lib/ve_surface.h"
#include "services/host_services.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/images/ar_image.h"
#include "surfacetree/images/ar_image_slot.h"
#include "surfacetree/images/ar_image_source.h"

namespace arSurfaceTree {

namespace {

// The units a guard can track: one bit each.
constexpr int numTrackedUnits = 32;

}  // namespace

arRenderGuard::~arRenderGuard() {
    // Finished first, while the draw's programs, textures and framebuffer are still in place.
    if (appliedBlend != nullptr) appliedBlend->Finish();
    if (scissorTest) gl.glDisable(GL_SCISSOR_TEST);
    if (programTargets) {
        gl.glDisable(GL_VERTEX_PROGRAM_ARB);
        gl.glDisable(GL_FRAGMENT_PROGRAM_ARB);
    }
    // Backwards, because a texture bound twice has GL_NEAREST in its second record; the first
    // record, holding the real filters, must be applied last.
    for (int index = numNearestTextures - 1; index >= 0; --index) {
        const arNearestTexture& nearest = nearestTextures[index];
        hostRenderState->SelectTextureUnit(nearest.unit);
        // Filters belong to the bound texture, and the unit may have been given another one since,
        // so the texture is bound again. This must precede the release of the units.
        nearest.texture->Bind();
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest.minFilter);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest.magFilter);
    }
    // Counting down leaves unit 0 selected at the end whenever the draw had bound it.
    for (int unit = numTrackedUnits - 1; unit >= 0; --unit) {
        if ((boundUnits & (1u << unit)) == 0) continue;
        hostRenderState->SelectTextureUnit(unit);
        hostImageService->UnbindTexture();
        gl.glDisable(GL_TEXTURE_2D);
    }
    if (framebufferBound) hostFramebufferManager->BindDefault();
}

// The unit must be 0 to 31, as a larger shift does not fit the mask.
void arRenderGuard::SelectUnit(int unit) {
    boundUnits |= 1u << unit;
    hostRenderState->SelectTextureUnit(unit);
}

void arRenderGuard::BindTexture(int unit, veTexture& texture) {
    SelectUnit(unit);
    texture.Bind();
}

void arRenderGuard::BindTexelForTexel(int unit, veTexture& texture) {
    BindTexture(unit, texture);
    // With all four records taken the texture stays bound with its own filters, since changing
    // them could not be undone.
    if (numNearestTextures == maxNearestTextures) return;
    arNearestTexture& nearest = nearestTextures[numNearestTextures++];
    nearest.unit = unit;
    nearest.texture = &texture;
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &nearest.minFilter);
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &nearest.magFilter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// The unit counts as bound even when the slot fails, so the guard releases it either way.
bool arRenderGuard::BindSlot(int unit, const arImageSlot& slot, bool clampToEdge, arUnitCoordinates& coordinates) {
    SelectUnit(unit);
    bool bound = slot.Bind(clampToEdge);
    if (bound) {
        slot.GetTextureCoordinates(coordinates.st);
    } else {
        hostImageService->UnbindTexture();
        coordinates = arUnitCoordinates();
    }
    return bound;
}

void arRenderGuard::BindWholeImage(int unit, const arImageSlot& slot, bool clampToEdge) {
    SelectUnit(unit);
    if (!slot.BindWholeImage(clampToEdge)) hostImageService->UnbindTexture();
}

void arRenderGuard::BindWholeImage(int unit, const arImage* image, int clampOption) {
    SelectUnit(unit);
    arImageSource* source = image != nullptr ? image->GetSource() : nullptr;
    if (source != nullptr) {
        // Prepared before its width and height are asked for; those span the region from (0, 0)
        // over the whole image.
        source->Prepare();
        if (source->PageInRegion(0, 0, source->GetWidth(), source->GetHeight(), clampOption, arImageSlot::bindOption))
            return;
    }
    hostImageService->UnbindTexture();
}

void arRenderGuard::RestrictTo(int x, int y, int width, int height) {
    // Needed because a pass sets the scissor box but does not enable the test.
    scissorTest = true;
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glScissor(x, y, width, height);
}

void arRenderGuard::ApplyBlend(arDeclBlend& blend, const float parameters[4]) {
    // Recorded before Apply, so that the blend is finished even if Apply throws. A second blend
    // would replace this pointer and the first would never be finished.
    appliedBlend = blend.GetBlendOp();
    blend.Apply(parameters);
}

arScreenPass::arScreenPass(arRenderGuard& guard, veFramebuffer& framebuffer, int attachment, int width, int height,
                           veRenderProgram* program)
    : framebuffer(framebuffer), attachment(attachment), width(width), height(height) {
    // Noted before the attachment is selected, so a throw from there on still brings back the
    // default framebuffer.
    guard.framebufferBound = true;
    framebuffer.SelectColorAttachment(attachment);
    hostRenderState->SetState(RS_NO_DEPTH);
    hostRenderState->SetCullMode(CULL_NONE);
    gl.glViewport(0, 0, width, height);
    gl.glScissor(0, 0, width, height);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    // Maps the unit square to the whole viewport, which is why DrawQuad can use corners of 0 and 1
    // at any target size.
    gl.glOrtho(0, 1, 0, 1, -1, 1);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    // Enabled program targets without a valid program refuse to draw, so a
    // pass without its program leaves them off.
    hasProgram = program != nullptr && program->HasProgramObject();
    if (!hasProgram) return;
    guard.programTargets = true;
    gl.glEnable(GL_VERTEX_PROGRAM_ARB);
    gl.glEnable(GL_FRAGMENT_PROGRAM_ARB);
    program->BindProgram();
}

// Local parameters go to the program bound at that moment, so set them before another pass binds
// its own. They stay with the program: one left unset keeps its value from an earlier draw.
void arScreenPass::VertexParameter(int index, const veVec4& value) const {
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
            // A corner's 0 or 1 picks between the two ends of each axis: corner (1, 0) reads st[2]
            // and st[1], which are s1 and t0.
            gl.glMultiTexCoord2fARB(GLenum(GL_TEXTURE0_ARB + unit), st[corner[0] * 2], st[corner[1] * 2 + 1]);
        }
        // Comes last because glVertex takes the texture coordinates current at that moment.
        gl.glVertex2f(float(corner[0]), float(corner[1]));
    }
    gl.glEnd();
}

arTexelCount::arTexelCount(arThreshold threshold) : threshold(threshold) {
    // Without the extension query stays 0, which the other methods test before they touch it.
    if (gl.glGenQueriesARB != nullptr) gl.glGenQueriesARB(1, &query);
}

arTexelCount::~arTexelCount() {
    // Ends a count still running when a draw threw between Begin and End, so the alpha test does
    // not stay on.
    End();
    if (query != 0) gl.glDeleteQueriesARB(1, &query);
}

void arTexelCount::Begin() {
    if (query == 0) return;
    gl.glClearColor(0, 0, 0, 0);
    // Cleared before the query starts. A scissor test that is on would limit the clear to its box.
    gl.glClear(GL_COLOR_BUFFER_BIT);
    if (threshold == AT_ONE)
        gl.glAlphaFunc(GL_GEQUAL, 1.0f);
    else
        gl.glAlphaFunc(GL_GREATER, 0.25f / 255);
    gl.glEnable(GL_ALPHA_TEST);
    gl.glBeginQueryARB(GL_SAMPLES_PASSED_ARB, query);
    counting = true;
}

void arTexelCount::End() {
    // Makes repeated calls harmless: the draw, Counted and the destructor may each call it.
    if (!counting) return;
    gl.glEndQueryARB(GL_SAMPLES_PASSED_ARB);
    gl.glDisable(GL_ALPHA_TEST);
    gl.glAlphaFunc(GL_ALWAYS, 0);
    counting = false;
}

// The fallback of 1 makes the answer true when nothing can be counted, so a caller does not take
// the result for empty.
bool arTexelCount::Any() { return Counted(1) > 0; }

// The fallback of 0 differs from any positive number of texels, so an unknown count is not taken
// for full coverage.
bool arTexelCount::All(uint64_t texels) { return Counted(0) == texels; }

uint64_t arTexelCount::Counted(uint64_t unknown) {
    // The result of a query still running cannot be read.
    End();
    if (query == 0) return unknown;
    GLuint texels = 0;
    gl.glGetQueryObjectuivARB(query, GL_QUERY_RESULT_ARB, &texels);
    return texels;
}

void arScreenPass::CopyIntoTarget(arRenderGuard& guard, int source) const {
    veTexture* target = framebuffer.GetColorTexture(attachment);
    if (target == nullptr) return;
    // The copy below writes to the texture of the active unit, and this call leaves unit 0 active
    // with the target on it.
    guard.BindTexture(0, *target);
    gl.glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0_EXT + source));
    gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    // Reads go back to the target, as selecting it left them.
    gl.glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0_EXT + attachment));
}

arMeshPass::arMeshPass(arRenderGuard& guard, veFramebuffer& framebuffer, int attachment, int width, int height,
                       veRenderProgram* program, const arMeshView& view)
    : arScreenPass(guard, framebuffer, attachment, width, height, program) {
    // Replaces the unit square projection that the base constructor has just loaded.
    View(view);
}

// Changes matrices only; target, viewport and program stay those of the last pass.
void arMeshPass::View(const arMeshView& view) {
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glOrtho(view.x0, view.x1, view.y0, view.y1, view.nearZ, view.farZ);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
}

void arMeshPass::DrawTerrain(const veSurface& terrain) {
    enum { ATTRIBUTE_TEXCOORD = 8, ATTRIBUTE_NORMAL = 11 };
    const veTerrainVertex* vertices = terrain.Vertices().Ptr();
    const GLsizei stride = sizeof(veTerrainVertex);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    // The pointers lead into the surface's own memory and are read when glDrawElements runs, so
    // the surface must stay unchanged until then.
    gl.glVertexPointer(3, GL_FLOAT, stride, vertices->position);
    gl.glVertexAttribPointerARB(ATTRIBUTE_TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride, vertices->st);
    gl.glVertexAttribPointerARB(ATTRIBUTE_NORMAL, 3, GL_FLOAT, GL_FALSE, stride, vertices->normal);
    gl.glEnableVertexAttribArrayARB(ATTRIBUTE_TEXCOORD);
    gl.glEnableVertexAttribArrayARB(ATTRIBUTE_NORMAL);
    gl.glDrawElements(GL_TRIANGLES, terrain.NumIndexes(), GL_UNSIGNED_INT, terrain.Indexes().Ptr());
    // The guard does not track vertex arrays, so they are switched off here; left on, a later draw
    // could read through these pointers.
    gl.glDisableVertexAttribArrayARB(ATTRIBUTE_TEXCOORD);
    gl.glDisableVertexAttribArrayARB(ATTRIBUTE_NORMAL);
    gl.glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace arSurfaceTree
