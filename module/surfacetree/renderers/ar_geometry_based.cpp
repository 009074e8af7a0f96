/*
 * Renders a grey mask of where the terrain lies within altitude and slope limits and hands it over
 * as an image's texels. Both page-in methods go through PageWhole, which binds a resident image or
 * has it made, and FillTexture supplies the pixels. It needs a running compile, because the
 * terrain and the scratch framebuffer come from there. DrawMask turns the limits into program
 * parameters through Bands before it draws, and the result is read back while the scratch
 * framebuffer is still bound.
 */
#include "surfacetree/renderers/ar_geometry_based.h"

#include <cmath>
#include <vector>

#include "api/host_decls.h"
#include "api/host_render.h"
#include "api/host_utility.h"
#include "draw/ar_render_programs.h"
#include "draw/ar_screen_pass.h"
#include "gl/ar_gl_table.h"
#include "lib/ve_surface.h"
#include "services/host_services.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_image_manager.h"
#include "surfacetree/images/ar_image_source_manager.h"
#include "surfacetree/renderers/ar_compile_context.h"

namespace arSurfaceTree {

AR_REGISTER_CLASS(arGeometryBased, arImageSource)
AR_REGISTER_IMAGE_SOURCE(arGeometryBased, arGeometryBased_Properties)

namespace {

// Fragment program local parameters of the four limits.
enum {
    PARAMETER_LOWER_ALTITUDE = 0,
    PARAMETER_UPPER_ALTITUDE = 1,
    PARAMETER_LOWER_SLOPE = 3,
    PARAMETER_UPPER_SLOPE = 4
};

constexpr float hardEdge = -1.0f, softEdge = 0.0f;
constexpr float flatSlope = 0.0f, overhangSlope = 180.0f;
// Depth range of the view from above: wide enough for any terrain.
constexpr float depthRange = 1000000.0f;

// (edge, ramp factor, 0, flag) of one limit of a band from lower to upper.
veVec4 Edge(const arGeometryLimit& limit, float edge, float lower, float upper) {
    // A band from 100 to 300 with fuzziness 0.25 ramps over 50, which gives the factor 0.02. The
    // finite check below also turns away widths so tiny that their reciprocal overflows.
    float width = (upper - lower) * limit.fuzziness;
    // A band without width (or upside down) cannot ramp: its edge stays hard.
    bool soft = limit.enabled && limit.fuzziness > 0 && width > 0 && std::isfinite(1.0f / width);
    return soft ? veVec4(edge, 1.0f / width, 0, softEdge) : veVec4(edge, 1, 0, hardEdge);
}

// The edge of a limit: its value when enabled, else where it restricts nothing.
float EdgeValue(const arGeometryLimit& limit, float unrestricted) { return limit.enabled ? limit.value : unrestricted; }

}  // namespace

arGeometryBased::arGeometryBased(const arGeometryParameters& parameters, int clampMode)
    : arImageSource(clampMode),
      parameters(parameters),
      program(arRenderPrograms::Find(arRenderPrograms::GEOMETRY_BASED_DISTRIBUTION)) {}

arGeometryBased* arGeometryBased::CreateFrom(const arGeometryBased_Properties& properties) {
    return new arGeometryBased(properties.GetParameters(), properties.GetClampMode());
}

bool arGeometryBased::Matches(const arGeometryBased& source, const arGeometryBased_Properties& properties) {
    return source.parameters == properties.GetParameters();
}

arGeometryBands arGeometryBased::Bands(const arGeometryParameters& parameters, float lowest, float highest) {
    const arGeometryLimit* limits = parameters.limits;
    // A limit that is not enabled still takes part in its neighbour's ramp. With a lower limit of
    // 100, no upper one and a highest point of 500, fuzziness 0.1 ramps over 40, a factor of
    // 0.025.
    float a0 = EdgeValue(limits[LOWER_ALTITUDE], lowest), a1 = EdgeValue(limits[UPPER_ALTITUDE], highest);
    float s0 = EdgeValue(limits[LOWER_SLOPE], flatSlope), s1 = EdgeValue(limits[UPPER_SLOPE], overhangSlope);
    return {Edge(limits[LOWER_ALTITUDE], a0, a0, a1), Edge(limits[UPPER_ALTITUDE], a1, a0, a1),
            Edge(limits[LOWER_SLOPE], s0, s0, s1), Edge(limits[UPPER_SLOPE], s1, s0, s1)};
}

bool arGeometryBased::PageIn(const float[4], int optionA, int optionB) { return PageWhole(optionA, optionB); }

bool arGeometryBased::PageInRegion(int, int, int, int, int optionA, int optionB) { return PageWhole(optionA, optionB); }

bool arGeometryBased::PageWhole(int optionA, int optionB) {
    // A texture that holds just a part of the image does not count as resident here, and the whole
    // image is requested instead.
    if (GetTexture() != nullptr && IsWholeImage()) return BindResident(optionA, optionB);
    return MakeResident(WholeImageRequest(parameters.resolution, parameters.resolution), optionA, optionB);
}

bool arGeometryBased::FillTexture() {
    arCompileContext* compile = arCompileContext::Current();
    // The geometry is checked before its merged surface and bounds are read below.
    if (compile == nullptr || !compile->Tree().GetTerrain().HasGeometry()) return false;
    veFramebuffer* scratch = compile->LargeScratchFramebuffer();
    if (scratch == nullptr) return false;
    const arTerrain& terrain = compile->Tree().GetTerrain();
    int size = parameters.resolution, width = scratch->GetWidth(), height = scratch->GetHeight();

    // The guard lives to the end of the function, so the scratch framebuffer is still the one
    // glReadPixels reads from.
    arRenderGuard guard;
    DrawMask(guard, *scratch, terrain.GetMergedGeometry(), terrain.GetMins(), terrain.GetMaxs());
    bytesPerTexel = 1;
    texture = arImageManager::Get().AllocImageData(this, size_t(size) * size_t(size));
    // With equal texel counts the pixels go straight into the image. A resolution of 512 against a
    // scratch of 2048 a side gives 262144 against 4194304 texels, so they go through the drawn
    // buffer and are scaled. The products are taken in 64 bits, as 65536 squared does not fit an
    // int.
    bool direct = int64_t(size) * size == int64_t(width) * height;
    std::vector<uint8_t> drawn(direct ? 0 : size_t(width) * size_t(height));
    // GL returns the bottom row first: the terrain's largest y, the image's top.
    GLint alignment = 4;
    gl.glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // With an alignment of 4, GL would pad rows whose width is not a multiple of 4, and the
    // tightly sized buffers would be overrun. The former value is put back after the read because
    // it is context state that other code shares.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, direct ? texture : drawn.data());
    gl.glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return direct || hostUtilityService->ResampleImage("bspline", drawn.data(), width, height, texture, size, size, 1);
}

void arGeometryBased::DrawMask(arRenderGuard& guard, veFramebuffer& scratch, const veSurface& terrain,
                               const veVec3& mins, const veVec3& maxs) const {
    // From above, with y growing downwards in the image.
    arMeshView above{mins.x, maxs.x, maxs.y, mins.y, -depthRange, depthRange};
    arMeshPass pass(guard, scratch, 0, scratch.GetWidth(), scratch.GetHeight(), program, above);
    // Texels that no terrain triangle reaches keep this zero, so the mask is empty there.
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    // The bounds' z range stands in for altitude limits that are not enabled. The parameters have
    // to be set before DrawTerrain, which draws with them.
    arGeometryBands bands = Bands(parameters, mins.z, maxs.z);
    pass.FragmentParameter(PARAMETER_LOWER_ALTITUDE, bands.lowerAltitude);
    pass.FragmentParameter(PARAMETER_UPPER_ALTITUDE, bands.upperAltitude);
    pass.FragmentParameter(PARAMETER_LOWER_SLOPE, bands.lowerSlope);
    pass.FragmentParameter(PARAMETER_UPPER_SLOPE, bands.upperSlope);
    arMeshPass::DrawTerrain(terrain);
}

}  // namespace arSurfaceTree
