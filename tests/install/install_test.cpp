// The installed tree: laid out as packages expect, and still whole when moved,
// because twhost finds its module and base/ from its own location.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/files.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

// One block of the demo's first corner, compiled by the given twhost.
twCommandResult CompileDemoBlock(const std::string& twhost, const std::string& assets, const std::string& save) {
    // Assets, demo folder and block range are the same for both callers, so two runs differ in the
    // twhost binary and the save folder alone, and their output files can be compared byte for
    // byte.
    return RunCommand(twhost + " --save " + save + " --game " + assets + " --game " + SourcePath("examples/demo") +
                      " tilewright -r 8192 -rx 0 1 -ry 0 1 -quitOnSuccess maps/demo");
}

TEST(Install, AMovedInstallFindsItsOwnFilesAndCompilesTheSameBytesAsTheBuildTree) {
    twTempFolder root("twinstall");
    // Both prefixes lie in one temporary folder, so the rename below stays on one file system,
    // which fs::rename needs.
    std::string first = root.Path() + "/first", moved = root.Path() + "/moved";
    twCommandResult install = RunCommand("cmake --install " + BinaryPath("") + " --prefix " + first);
    ASSERT_EQ(0, install.status) << install.output;
    // After this the prefix given to cmake no longer exists, so a path fixed at install time would
    // lead nowhere.
    fs::rename(first, moved);

    for (const char* file :
         {"bin/twhost", "bin/tilewright-diff", "lib/tilewright/libtilewright.so", "share/tilewright/base/renderprogs"})
        EXPECT_TRUE(fs::exists(moved + "/" + file)) << file;
    twCommandResult version = RunCommand(moved + "/bin/twhost --version");
    EXPECT_EQ(0, version.status) << version.output;
    EXPECT_NE(version.output.find("twhost 0.1.0 ("), std::string::npos) << version.output;
    // The newline is part of the text sought, so the reported path must end exactly here; a longer
    // path that merely begins the same way does not match.
    EXPECT_NE(version.output.find("module: " + moved + "/lib/tilewright/libtilewright.so\n"), std::string::npos)
        << version.output;
    EXPECT_NE(version.output.find("base: " + moved + "/share/tilewright/base\n"), std::string::npos) << version.output;

    // The assets are made once, by the build tree's tool, and serve both compiles.
    twTempFolder assets("twdemo");
    twCommandResult generation = RunCommand(BinaryPath("make_demo_assets") + " " + assets.Path());
    ASSERT_EQ(0, generation.status) << generation.output;
    std::string installedSave = root.Path() + "/installed-out", buildSave = root.Path() + "/build-out";
    twCommandResult installed = CompileDemoBlock(moved + "/bin/twhost", assets.Path(), installedSave);
    ASSERT_EQ(0, installed.status) << installed.output;
    twCommandResult built = CompileDemoBlock(BinaryPath("twhost"), assets.Path(), buildSave);
    ASSERT_EQ(0, built.status) << built.output;
    for (const char* block : {"maps/demo_d_0_0.tga", "maps/demo_local_0_0.tga"}) {
        std::vector<uint8_t> bytes = ReadBytes(installedSave + "/" + block);
        // Two empty results would compare equal in the next check, so emptiness has to fail by
        // itself.
        EXPECT_FALSE(bytes.empty()) << block;
        // EXPECT_TRUE around == keeps gtest from printing both byte vectors when they differ.
        EXPECT_TRUE(bytes == ReadBytes(buildSave + "/" + block)) << block;
    }
}

TEST(Install, TheDebianPackageDependsOnRuntimePackagesOnly) {
    twTempFolder packages("twpackage");
    // cpack runs inside the temporary folder because the wildcards below look for the package
    // there, whatever version and architecture its name carries.
    twCommandResult pack =
        RunCommand("cd " + packages.Path() + " && cpack -G DEB --config " + BinaryPath("CPackConfig.cmake"));
    ASSERT_EQ(0, pack.status) << pack.output;
    twCommandResult depends = RunCommand("dpkg-deb -f " + packages.Path() + "/tilewright_*.deb Depends");
    ASSERT_EQ(0, depends.status) << depends.output;
    std::vector<const char*> runtimes = {"libc6", "libstdc++6", "libegl1", "libassimp5", "libegl-mesa0"};
#ifndef __SANITIZE_ADDRESS__
    runtimes.push_back("libjemalloc2");  // twhost's allocator, which a sanitizer build leaves out
#endif
    // A substring search accepts a name with a version condition behind it, such as "libc6 (>=
    // 2.0)".
    for (const char* runtime : runtimes)
        EXPECT_NE(depends.output.find(runtime), std::string::npos) << runtime << " in " << depends.output;
    EXPECT_EQ(depends.output.find("-dev"), std::string::npos) << depends.output;
    twCommandResult contents = RunCommand("dpkg-deb -c " + packages.Path() + "/tilewright_*.deb");
    for (const char* file :
         {"./usr/bin/twhost", "./usr/lib/tilewright/libtilewright.so", "./usr/share/tilewright/base/"})
        EXPECT_NE(contents.output.find(file), std::string::npos) << file << " in " << contents.output;
}

}  // namespace
