// twhost --jobs N end to end on real GL: the compile's blocks in several
// processes at once write what one process writes, and the exit status is the
// worst of the jobs'.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "host/manifest.h"
#include "module/compiler/compile_support.h"
#include "support/targa.h"

namespace {

namespace fs = std::filesystem;

class JobsCompile : public twCompileTest {
protected:
    // Every file of the save folder's maps/ folder by name, removed from it.
    std::map<std::string, std::vector<uint8_t>> TakeMapFiles() const {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const std::string& name : FilesUnder(SavePath() + "/maps")) {
            if (name == "painted.sft") continue;
            files[name] = MapFile(name);
            fs::remove(SavePath() + "/maps/" + name);
        }
        return files;
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }
};

TEST_F(JobsCompile, FourJobsWriteTheBlocksOfOneProcess) {
    // A gradient over the small terrain, so that the four blocks differ.
    WriteFile("textures/gradient.tga", twTarga::TrueColour(256, 256, [](int x, int y) {
                                           return twRGB{uint8_t(x), uint8_t(y), 32};
                                       }).Bytes());
    std::string node =
        ImageLayerNode("gradient", ImageSlot("diffuse", "textures/gradient.tga") +
                                       "\t\t\t\ttexScale ( 1 1 )\n\t\t\t\tclamp\n\t\t\t\tblend \"blend\"\n");
    WriteFile("maps/painted.sft",
              "version 5\n{\n\tmodel \"models/terrain/small.obj\"\n}\narRootNode \"Root\" {\n" + node + "}\n");
    twCommandResult jobs = Compile({SourcePath("examples/small")}, "-r 8192 maps/painted", "--jobs 4");
    ASSERT_EQ(0, jobs.status) << jobs.output;
    for (const char* text :
         {"--- job 1 of 4: blocks ( 0, 0 ) to ( 1, 1 ) ---", "--- job 4 of 4: blocks ( 1, 1 ) to ( 2, 2 ) ---",
          "--- job 3 of 4: blocks ( 1, 0 ) to ( 2, 1 ) ended with status 0 ---"})
        EXPECT_NE(jobs.output.find(text), std::string::npos) << text << "\n" << jobs.output;
    EXPECT_EQ(4u, Count(jobs.output, "--- Rendering block")) << jobs.output;
    std::map<std::string, std::vector<uint8_t>> fromJobs = TakeMapFiles();

    twCommandResult single = Compile({SourcePath("examples/small")}, "-r 8192 maps/painted");
    ASSERT_EQ(0, single.status) << single.output;
    std::map<std::string, std::vector<uint8_t>> fromOne = TakeMapFiles();
    ASSERT_EQ(8u, fromOne.size());
    EXPECT_NE(fromOne["painted_d_0_0.tga"], fromOne["painted_d_0_1.tga"]) << "the blocks differ";
    for (const auto& [name, bytes] : fromOne) EXPECT_TRUE(fromJobs[name] == bytes) << name;
    EXPECT_EQ(fromOne.size(), fromJobs.size());
}

TEST_F(JobsCompile, TheWorstJobStatusIsTheExitStatus) {
    // Block (1, 1) cannot take its name: a folder holds it.
    fs::create_directories(SavePath() + "/maps/small_d_1_1.tga");
    std::string manifestPath = SavePath() + "/run.json";
    twCommandResult result =
        Compile({SourcePath("examples/small")}, "-r 8192 maps/small", "--jobs 4 --manifest " + manifestPath);
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_EQ(3u, Count(result.output, "ended with status 0")) << result.output;
    EXPECT_NE(result.output.find("blocks ( 1, 1 ) to ( 2, 2 ) ended with status 1"), std::string::npos)
        << result.output;
    // The run's one manifest says it failed and which block did.
    twManifest manifest;
    std::string error;
    ASSERT_TRUE(ReadManifest(manifestPath, manifest, error)) << error;
    EXPECT_FALSE(manifest.succeeded);
    EXPECT_EQ("the compile of 'maps/small' failed", manifest.failure);
    ASSERT_EQ(4u, manifest.blocks.size());
    for (const twManifest::Block& block : manifest.blocks)
        EXPECT_EQ(block.x == 1 && block.y == 1, !block.written) << block.x << ", " << block.y;
}

TEST_F(JobsCompile, TheJobsShareTheMapsLockAndAnotherCompileKeepsThemOut) {
    // Another compile of the same map into the same folder holds its lock.
    fs::create_directories(SavePath() + "/maps");
    int held = open((SavePath() + "/maps/small.lock").c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_EQ(0, flock(held, LOCK_EX));
    twCommandResult refused = Compile({SourcePath("examples/small")}, "-r 8192 maps/small", "--jobs 4");
    close(held);
    EXPECT_EQ(1, refused.status) << refused.output;
    EXPECT_NE(refused.output.find("'maps/small.lock' is locked by"), std::string::npos) << refused.output;
    EXPECT_EQ(0u, Count(refused.output, "--- job")) << refused.output;
    EXPECT_TRUE(FilesUnder(SavePath() + "/maps").empty() ||
                FilesUnder(SavePath() + "/maps") == std::vector<std::string>{"small.lock"});
}

}  // namespace
