#pragma once
// arRenderTargets: what a compile pass hands every renderer for one rendering —
// the compile it belongs to, the surfaces to draw, the framebuffer with the
// roles of its attachments, the area being drawn and what to draw into.
#include <cstdint>

class veSurface;
class veFramebuffer;

namespace arSurfaceTree {

class arCompileContext;

// What a rendering produces.
enum arRenderDestination : int32_t {
    DESTINATION_HEIGHTMAP = 0,
    DESTINATION_DIFFUSE = 1,
    DESTINATION_LOCAL = 2,
    DESTINATION_SURFACE_TYPE = 4,
    DESTINATION_DETAIL_MASK = 5,
};

// Bits of arRenderTargets::flags. For the detail texture mask (destination 5)
// one of four bits selects the channel drawn: RENDER_FLAG_DETAIL_CHANNEL_0
// shifted left by the channel, 0 to 3.
enum : uint32_t {
    RENDER_FLAG_DEBUG_LINES = 0x1,             // the outline pass of debug output
    RENDER_FLAG_NEGATE_FINAL_PARAMETER = 0x2,  // the final pass's third fragment parameter is -1
    RENDER_FLAG_DETAIL_CHANNEL_0 = 0x4,
};
constexpr int numDetailChannels = 4;

// The detail mask channel the flags select, or -1.
inline int DetailChannel(uint32_t flags) {
    for (int channel = 0; channel < numDetailChannels; ++channel)
        if ((flags & (RENDER_FLAG_DETAIL_CHANNEL_0 << channel)) != 0) return channel;
    return -1;
}

struct arRenderTargets {
    // The compile's tree, settings and shared resources; every draw has one.
    arCompileContext* context = nullptr;
    const veSurface* modelSurface = nullptr;  // the whole terrain
    const veSurface* areaSurface = nullptr;   // the triangles under the area, flattened
    veFramebuffer* framebuffer = nullptr;
    int32_t mergeDestination = 1;     // attachment index the nodes merge into
    int32_t outputAttachment = 2;     // diffuse result (surface type and detail masks too)
    int32_t localAttachment = 3;      // local-normal result
    int32_t heightmapAttachment = 4;  // target of destination 0
    int32_t distributionAttachment = 5;
    int32_t alternateDistributionAttachment = 6;
    int32_t size = 512;  // texels along the side of the framebuffer
    int32_t blockSize = 4096;
    float rectangle[4] = {0, 0, 1, 1};  // the area in texture space: s0, t0, s1, t1
    float bounds[4] = {0, 0, 0, 0};     // model-space bounds of the area: min x, min y, max x, max y
    int32_t destination = DESTINATION_HEIGHTMAP;
    uint32_t flags = 0;
    float scale = 1.0f;
};

}  // namespace arSurfaceTree
