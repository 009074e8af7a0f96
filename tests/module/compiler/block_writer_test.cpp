// Block files on the host's real file system: header, bands written by the
// writer's thread in order, chunk dumps, and blocks that cannot be written
// leaving nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "compiler/ar_block_writer.h"
#include "module/compiler/compile_support.h"
#include "support/limits.h"
#include "support/targa.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;
using arSurfaceTree::arBlockWriter;

class BlockWriter : public ::testing::Test {
protected:
    std::string SavePath(const std::string& name) const { return testHost.SavePath() + "/" + name; }

    // A band of each image whose texels tell where they came from: blue the
    // area column (texel s / 512), green the band, red the row within the band
    // (low byte); the local image has the same with 100 added to blue.
    struct Bands {
        std::vector<uint8_t> images[arBlockWriter::NUM_IMAGES];
        arBlockWriter::arBands Pointers() const { return {images[0].data(), images[1].data()}; }
    };
    static void FillBand(Bands& bands, int band) {
        for (int image = 0; image < arBlockWriter::NUM_IMAGES; ++image) {
            bands.images[image].resize(arBlockWriter::bandBytes);
            for (int row = 0; row < arBlockWriter::areaSize; ++row)
                for (int s = 0; s < arBlockWriter::blockSize; ++s) {
                    uint8_t* texel = bands.images[image].data() + (size_t(row) * arBlockWriter::blockSize + s) * 3;
                    texel[0] = uint8_t(s / arBlockWriter::areaSize + 100 * image);
                    texel[1] = uint8_t(band);
                    texel[2] = uint8_t(row);
                }
        }
    }

    // Hands over the eight bands as the compile does, from two sets taking
    // turns: once WriteBand returns, the set of the band before is scribbled
    // over at once, which shows in the file if that band was not yet written.
    static bool WriteWholeBlock(arBlockWriter& writer) {
        Bands sets[2];
        for (int band = 0; band < arBlockWriter::areasPerSide; ++band) {
            FillBand(sets[band % 2], band);
            if (!writer.WriteBand(band, sets[band % 2].Pointers())) return false;
            for (auto& image : sets[(band + 1) % 2].images) std::fill(image.begin(), image.end(), 0xee);
        }
        return writer.FinishBlock();
    }

    twTestHost testHost;
};

TEST_F(BlockWriter, NamesAndHeader) {
    EXPECT_STREQ("maps/demo_d_1_0.tga", arBlockWriter::FileName("maps/demo", arBlockWriter::IMAGE_DIFFUSE, 1, 0));
    EXPECT_STREQ("maps/demo_local_0_12.tga", arBlockWriter::FileName("maps/demo", arBlockWriter::IMAGE_LOCAL, 0, 12));
    uint8_t header[arBlockWriter::headerSize];
    arBlockWriter::MakeHeader(header);
    EXPECT_EQ(blockHeader, std::vector<uint8_t>(header, header + sizeof(header)));
}

TEST_F(BlockWriter, BandsFollowOneAnotherWhileTheNextIsPrepared) {
    {
        arBlockWriter writer("maps/x", true);
        ASSERT_TRUE(writer.BeginBlock(0, 1));
        ASSERT_TRUE(WriteWholeBlock(writer));
    }
    for (int image = 0; image < arBlockWriter::NUM_IMAGES; ++image) {
        std::vector<uint8_t> file =
            ReadBytes(SavePath(arBlockWriter::FileName("maps/x", arBlockWriter::arBlockImage(image), 0, 1).c_str()));
        ASSERT_EQ(blockFileSize, file.size());
        EXPECT_EQ(blockHeader, std::vector<uint8_t>(file.begin(), file.begin() + 18));
        for (int s : {0, 511, 512, 1500, 4095})
            for (int t : {0, 511, 512, 3000, 4095}) {
                std::array<uint8_t, 3> expected = {uint8_t(s / 512 + 100 * image), uint8_t(t / 512), uint8_t(t % 512)};
                EXPECT_EQ(expected, BlockTexel(file, s, t)) << "image " << image << " at " << s << ", " << t;
            }
    }
    // Each band is also dumped as a 4096 x 512 chunk, named without the block.
    std::vector<uint8_t> chunk = ReadBytes(SavePath("maps/x_1_blockchunk_7.tga"));
    ASSERT_EQ(18 + 4096 * 512 * 3u, chunk.size());
    veTargaView band = ReadTarga(chunk);
    EXPECT_EQ((std::vector<int>{4096, 512, 24, 0x20}),
              (std::vector<int>{band.Width(), band.Height(), band.Header().pixelSize, band.Header().descriptor}));
    EXPECT_EQ(uint8_t(3 + 100), band.Texel(1536, 5)[0]);  // column 3
    EXPECT_EQ(uint8_t(7), band.Texel(0, 0)[1]);           // band 7

    std::vector<std::string> expected = {"maps/x_d_0_1.tga", "maps/x_local_0_1.tga"};
    for (int image = 0; image < 2; ++image)
        for (int band = 0; band < 8; ++band)
            expected.push_back("maps/x_" + std::to_string(image) + "_blockchunk_" + std::to_string(band) + ".tga");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, FilesUnder(testHost.SavePath())) << "no temporary file stays";
}

// Ways a block's files fail, from the process's real limits; none may leave
// anything under the block's names or a temporary file, and a complete block
// written before stays as it was.
enum class Failure { DiffuseCannotOpen, LocalCannotOpen, DiskFull, DiskFullAtTheEnd };

struct FailureCase {
    Failure failure;
    const char* warning;
};

const FailureCase failureCases[] = {
    {Failure::DiffuseCannotOpen, "Failed to open 'maps/x_d_0_1.tga' for writing, skipping block."},
    {Failure::LocalCannotOpen, "Failed to open 'maps/x_local_0_1.tga' for writing, skipping block."},
    {Failure::DiskFull, "Failed to write 'maps/x_d_0_1.tga', skipping block."},
    {Failure::DiskFullAtTheEnd, "Failed to write 'maps/x_d_0_1.tga', skipping block."},
};

class BlockWriterFailure : public BlockWriter, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BlockWriterFailure, LeavesNothingUnderTheBlockNames) {
    const FailureCase& c = GetParam();
#ifdef __SANITIZE_ADDRESS__
    // The address sanitizer's runtime needs descriptors of its own: with none
    // left to open, the process ends before the test can report.
    if (c.failure == Failure::DiffuseCannotOpen || c.failure == Failure::LocalCannotOpen)
        GTEST_SKIP() << "no open-file limit under the address sanitizer";
#endif
    testHost.WriteFile("maps/x_d_0_1.tga", "an earlier block");
    bool opened = false, completed = false;
    std::string warnings = CaptureStderrThroughPipe([&] {
        arBlockWriter writer("maps/x", false);
        {
            // The diffuse file opens first, then the local one.
            twProcessLimit limit = c.failure == Failure::DiffuseCannotOpen ? twProcessLimit::MoreOpenFiles(0)
                                   : c.failure == Failure::LocalCannotOpen ? twProcessLimit::MoreOpenFiles(1)
                                                                           : twProcessLimit::FileSize(0);
            opened = writer.BeginBlock(0, 1);
            // The header alone fits in the stream's buffer: only completing the block finds the disk full.
            if (opened)
                completed = c.failure == Failure::DiskFullAtTheEnd ? writer.FinishBlock() : WriteWholeBlock(writer);
        }
        EXPECT_FALSE(writer.IsBlockOpen());
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(c.failure == Failure::DiskFull || c.failure == Failure::DiskFullAtTheEnd, opened);
    EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
    EXPECT_NE(warnings.find(c.failure == Failure::DiffuseCannotOpen || c.failure == Failure::LocalCannotOpen
                                ? "Too many open files"
                                : "File too large"),
              std::string::npos)
        << "the system's reason\n"
        << warnings;
    EXPECT_EQ((std::vector<std::string>{"x_d_0_1.tga"}), FilesUnder(testHost.SavePath() + "/maps"))
        << "only the earlier block stays";
    std::vector<uint8_t> earlier = ReadBytes(SavePath("maps/x_d_0_1.tga"));
    EXPECT_EQ("an earlier block", std::string(earlier.begin(), earlier.end()));
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockWriterFailure, ::testing::ValuesIn(failureCases));

}  // namespace
