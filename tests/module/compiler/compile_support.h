#pragma once
// Helpers of the compiler tests: twhost compiling into a fresh save folder and
// the block files it writes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/test_host.h"

// The 18-byte header of every block file.
extern const std::vector<uint8_t> blockHeader;
// Size of a block file: the header and 4096 x 4096 texels of 3 bytes.
constexpr size_t blockFileSize = 18 + size_t(4096) * 4096 * 3;

// Blue, green, red of texel (s, t) of a block file's bytes.
std::array<uint8_t, 3> BlockTexel(const std::vector<uint8_t>& file, int s, int t);

// The texels of a block file that differ from bgr; 0 when the file is not a
// whole block.
size_t TexelsOtherThan(const std::vector<uint8_t>& file, std::array<uint8_t, 3> bgr);

// An uncompressed 24-bit Targa file, top row first, each texel's blue, green,
// red given by texel(x, y).
std::string TargaFile(int width, int height, const std::function<std::array<uint8_t, 3>(int x, int y)>& texel);

// A 4 x 4 Targa file of one colour (blue, green, red).
std::string SolidTarga(std::array<uint8_t, 3> bgr);

// A tree node whose image renderer lays its images once over the terrain's
// own texture coordinates; `keywords` are the lines of its visual block
// ("diffuse image ...", "surfaceType ...").
std::string ImageLayerNode(const std::string& name, const std::string& keywords, bool visible = true);
// The visual block line of an image slot ("diffuse", "distribution") showing
// a Targa file.
std::string ImageSlot(const std::string& slot, const std::string& fileName);

// A flat terrain of width x depth units at z = 0, one quad whose texture
// coordinates run s along x and t against y, as a model file.
std::string FlatTerrainObj(float width, float depth);
// A tree over "models/terrain/flat.obj" holding `nodes`.
std::string FlatTree(const std::string& nodes);

// A fresh save folder, removed afterwards, and twhost compiling into it.
class twCompileTest : public ::testing::Test {
protected:
    // twhost with the game folders (searched in order) compiling with
    // "tilewright -quitOnSuccess <words>"; its exit status and output.
    twCommandResult Compile(const std::vector<std::string>& gameFolders, const std::string& words,
                            const std::string& hostOptions = "") const;
    // Writes a file under the save folder.
    void WriteFile(const std::string& relativeName, const std::string& bytes) const {
        saveFolder.WriteFile(relativeName, bytes);
    }
    const std::string& SavePath() const { return saveFolder.Path(); }
    // A file of the save folder's maps/ folder.
    std::vector<uint8_t> MapFile(const std::string& name) const { return ReadBytes(SavePath() + "/maps/" + name); }

private:
    twTempFolder saveFolder{"twcompile"};
};

// The compile command run in this process against a test host (its own fresh
// save folder; game folders searched before base/), on real GL.
class twInProcessCompileTest : public ::testing::Test {
protected:
    explicit twInProcessCompileTest(std::vector<std::string> gameFolders = {}) : testHost(std::move(gameFolders)) {}
    void SetUp() override { ASSERT_TRUE(testHost.StartGL()); }

    // "tilewright -quitOnSuccess <words>": whether it succeeded (asked to
    // quit); everything it printed is in output.
    bool Compile(const std::string& words);

    twTestHost testHost;
    std::string output;
};
