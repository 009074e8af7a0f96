#pragma once
// The terrain as a Wavefront OBJ model with its material library: one vertex per
// grid point with its normal and texture coordinates, two triangles per quad.
// s = x / size and v = y / size: the model loader turns v into t = 1 - v, so the
// Broadmap's top row (t = 0) is the terrain's north edge.
#include <string>

#include "demo_heightfield.h"

// The OBJ text; the surface uses `material` from the library `library`.
std::string TerrainObjText(const twHeightfield& terrain, const std::string& library, const std::string& material);
// The material library naming `material`.
std::string TerrainMtlText(const std::string& material);
