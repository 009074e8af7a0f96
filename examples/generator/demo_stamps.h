#pragma once
// The demo's stamps: the images of its three stamp materials (declared in
// examples/demo/tilewright/stamps/demo.stamp) and the Imprint file that
// scatters them over the terrain.
//   textures/demo/stamps/<material>_cover.tga, _d.tga, _local.tga
//       boulder (64 texels), scree (32) and crater (128): where the stamp
//       applies, its colour and its tangent-space normals
//   maps/demo.imprint
//       boulders and scree on the steep slopes, a few craters on open ground
// Placement is hashed from the grid, so every run writes the same files.
#include <string>

#include "demo_heightfield.h"

// Writes every file; false with the reason in `error` at the first that fails.
bool WriteDemoStamps(const std::string& folder, const twHeightfield& terrain, std::string& error);
