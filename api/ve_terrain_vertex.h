#pragma once
// veTerrainVertex: the 64-byte vertex of terrain surfaces, road strips and every
// other triangle list the host and the module hand each other. GL vertex arrays
// read it by byte offset, so the layout is part of the contract.
#include <cstddef>

struct veTerrainVertex {
    float position[3];  // byte 0
    float unused0;
    float normal[3];  // byte 16
    float unused1;
    // Byte 32: the direction of growing s, w the handedness: the tangent-space y
    // axis (which runs against t) is w * cross(normal, tangent).
    float tangent[4];
    float st[2];     // byte 48: s left to right, t top to bottom
    float spare[2];  // byte 56
};

static_assert(sizeof(veTerrainVertex) == 64, "terrain vertices are 64 bytes");
static_assert(offsetof(veTerrainVertex, normal) == 16, "normal at byte 16");
static_assert(offsetof(veTerrainVertex, tangent) == 32, "tangent at byte 32");
static_assert(offsetof(veTerrainVertex, st) == 48, "texture coordinates at byte 48");
