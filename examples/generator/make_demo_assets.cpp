// make_demo_assets: writes the demo map's generated files into a game folder.
//   make_demo_assets [GAME_FOLDER]        (default examples/demo)
// models/terrain/demo.obj, demo.mtl   the terrain and its material library
// materials/demo.mtr                  the material naming the Broadmap maps/demo
// textures/demo/<ground>_d.tga        colour of grass, rock, sand and snow (tiling)
// textures/demo/<ground>_local.tga    their tangent-space normals (tiling)
// textures/demo/<ground>_mask.tga     where each ground lies on the terrain
// textures/demo/height.tga            the terrain's altitude, 0 to 1
// textures/demo/gradient.tga          red rising from 0 at the left to 255 at the right
// textures/demo/stamps/, maps/demo.imprint   the stamps' images and where they lie (demo_stamps.h)
// textures/demo/roads/*.tga           the images of the demo's road templates (asphalt
//                                     and its shoulders laid along the road, dirt tiled
//                                     under a track's mask, the track's ruts)
// textures/detail/*.tga               the detail textures the road templates name
// textures/demo/plaza_d.tga           the paved plaza decal
// textures/demo/pad_d.tga, pad_mask.tga   the landing pad decal and its round mask
// The same files, byte for byte, on every run. Exit status 0; 1 when a file
// cannot be written; 2 for a bad command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "decal_textures.h"
#include "demo_heightfield.h"
#include "demo_stamps.h"
#include "distribution_masks.h"
#include "ground_textures.h"
#include "road_textures.h"
#include "terrain_obj.h"

namespace {

constexpr int groundTextureSize = 1024;
constexpr int maskSize = 1024;
constexpr int gradientSize = 256;
constexpr int decalSize = 256;
const std::string materialName = "demo_terrain";

std::string MaterialText() {
    return "// The demo terrain's material: its Broadmap is the one maps/demo.sft paints.\nmaterial " + materialName +
           "\n{\n\t{\n\t\tbroadmap maps/demo\n\t}\n}\n";
}

bool WriteRoadTextures(const std::string& folder, std::string& error) {
    twRoadTextures roads = MakeRoadTextures();
    const std::pair<const twGeneratedImage*, const char*> images[] = {
        {&roads.asphaltColour, "asphalt_d"},    {&roads.asphaltNormals, "asphalt_local"},
        {&roads.shoulderColour, "shoulder_d"},  {&roads.shoulderNormals, "shoulder_local"},
        {&roads.shoulderMask, "shoulder_mask"}, {&roads.dirtColour, "dirt_d"},
        {&roads.dirtNormals, "dirt_local"},     {&roads.trackMask, "track_mask"},
        {&roads.rutsColour, "ruts_d"},          {&roads.rutsNormals, "ruts_local"},
        {&roads.rutsMask, "ruts_mask"}};
    for (const auto& [image, name] : images)
        if (!image->WriteTarga(folder, std::string("textures/demo/roads/") + name + ".tga", error)) return false;
    const std::pair<const twGeneratedImage*, const char*> details[] = {
        {&roads.asphaltDetail, "asphalt"}, {&roads.gravelDetail, "gravel"}, {&roads.dirtDetail, "dirt"}};
    for (const auto& [image, name] : details)
        if (!image->WriteTarga(folder, std::string("textures/detail/") + name + ".tga", error)) return false;
    return true;
}

twGeneratedImage MakeGradient() {
    twGeneratedImage gradient(gradientSize, gradientSize, 3);
    for (int y = 0; y < gradientSize; ++y)
        for (int x = 0; x < gradientSize; ++x) gradient.SetColour(x, y, {float(x) / (gradientSize - 1), 0, 0});
    return gradient;
}

// Writes every file; false with the reason in `error` at the first that fails.
// The terrain model comes last, so that its presence means the rest is there.
bool WriteDemoAssets(const std::string& folder, const twHeightfield& terrain, std::string& error) {
    const std::pair<twGround, const char*> grounds[] = {
        {twGround::Grass, "grass"}, {twGround::Rock, "rock"}, {twGround::Sand, "sand"}, {twGround::Snow, "snow"}};
    for (const auto& [ground, name] : grounds) {
        twGroundTexture texture = MakeGroundTexture(ground, groundTextureSize);
        std::string stem = std::string("textures/demo/") + name;
        if (!texture.colour.WriteTarga(folder, stem + "_d.tga", error) ||
            !texture.normals.WriteTarga(folder, stem + "_local.tga", error))
            return false;
    }

    if (!WriteRoadTextures(folder, error)) return false;

    twPadDecal pad = MakePadDecal(decalSize);
    if (!MakePlazaDecal(decalSize).WriteTarga(folder, "textures/demo/plaza_d.tga", error) ||
        !pad.colour.WriteTarga(folder, "textures/demo/pad_d.tga", error) ||
        !pad.mask.WriteTarga(folder, "textures/demo/pad_mask.tga", error))
        return false;

    twDistributionMasks masks = MakeDistributionMasks(terrain, maskSize);
    return masks.sand.WriteTarga(folder, "textures/demo/sand_mask.tga", error) &&
           masks.grass.WriteTarga(folder, "textures/demo/grass_mask.tga", error) &&
           masks.rock.WriteTarga(folder, "textures/demo/rock_mask.tga", error) &&
           masks.snow.WriteTarga(folder, "textures/demo/snow_mask.tga", error) &&
           masks.height.WriteTarga(folder, "textures/demo/height.tga", error) &&
           MakeGradient().WriteTarga(folder, "textures/demo/gradient.tga", error) &&
           WriteDemoStamps(folder, terrain, error) &&
           WriteGeneratedFile(folder, "materials/demo.mtr", MaterialText(), error) &&
           WriteGeneratedFile(folder, "models/terrain/demo.mtl", TerrainMtlText(materialName), error) &&
           WriteGeneratedFile(folder, "models/terrain/demo.obj", TerrainObjText(terrain, "demo.mtl", materialName),
                              error);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"make_demo_assets: writes the demo map's terrain model, material and textures"};
    std::string folder = "examples/demo";
    app.add_option("folder", folder, "game folder to write into")->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : 2;
    }

    twHeightfield terrain = MakeDemoHeightfield();
    std::string error;
    if (!WriteDemoAssets(folder, terrain, error)) {
        std::fprintf(stderr, "make_demo_assets: %s\n", error.c_str());
        return 1;
    }
    int quads = terrain.QuadsPerSide();
    std::printf(
        "make_demo_assets: wrote the demo assets to %s: terrain of %d triangles over %.0f x %.0f units, "
        "heights %.1f to %.1f\n",
        folder.c_str(), 2 * quads * quads, terrain.Size(), terrain.Size(), terrain.Lowest(), terrain.Highest());
    return 0;
}
