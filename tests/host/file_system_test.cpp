// The host's file system: search order, writes under the save path, refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

class FileSystem : public ::testing::Test {
protected:
    FileSystem() : testHost({GameFolder()}) {}

    // The game folder, with its files written.
    std::string GameFolder() const {
        game.WriteFile("maps/a.sft", "game a");
        game.WriteFile("maps/sub/b.sft", "game b");
        game.WriteFile("maps/c.txt", "not listed");
        return game.Path();
    }

    std::string Read(const char* name) {
        void* buffer = nullptr;
        int length = files().ReadFile(name, &buffer, nullptr);
        std::string text = length < 0 ? "<none>" : std::string(static_cast<char*>(buffer), size_t(length));
        files().FreeFile(buffer);
        return text;
    }
    twFileSystem& files() { return *testHost.Host().files; }

    twTempFolder game{"twgame"};
    twTestHost testHost;
};

TEST_F(FileSystem, SavePathIsSearchedBeforeGameFolders) {
    EXPECT_EQ("game a", Read("maps/a.sft"));
    testHost.WriteFile("maps/a.sft", "saved a");
    EXPECT_EQ("saved a", Read("maps/a.sft"));
    EXPECT_EQ("game b", Read("maps\\sub\\b.sft"));
    EXPECT_EQ("<none>", Read("maps/missing.sft"));
}

TEST_F(FileSystem, WritesCreateFoldersUnderTheSavePath) {
    veFile* file = files().OpenFileWrite("deep/er/out.txt");
    ASSERT_NE(nullptr, file);
    file->Printf("%d %s", 42, "words");
    EXPECT_TRUE(file->Good());
    files().CloseFile(file);
    EXPECT_TRUE(fs::exists(testHost.SavePath() + "/deep/er/out.txt"));
    EXPECT_EQ("42 words", Read("deep/er/out.txt"));
}

TEST_F(FileSystem, FlushReportsWhatTheDiskRefused) {
    // /dev/full takes buffered writes and refuses them when they are handed on.
    fs::create_symlink("/dev/full", testHost.SavePath() + "/full.bin");
    veFile* file = files().OpenFileWrite("full.bin");
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(5, file->Write("bytes", 5));
    EXPECT_TRUE(file->Good());
    EXPECT_FALSE(file->Flush());
    EXPECT_FALSE(file->Good());
    files().CloseFile(file);
}

TEST_F(FileSystem, RenameReplacesUnderTheSavePathAndRemoveDeletes) {
    testHost.WriteFile("maps/old.tga", "old");
    testHost.WriteFile("maps/new.tmp", "new");
    EXPECT_TRUE(files().RenameFile("maps/new.tmp", "maps/old.tga"));
    EXPECT_EQ("new", Read("maps/old.tga"));
    EXPECT_FALSE(fs::exists(testHost.SavePath() + "/maps/new.tmp"));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(files().RenameFile("maps/missing.tmp", "maps/x.tga"));
    EXPECT_FALSE(files().RenameFile("maps/old.tga", "../escaped.tga"));
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("could not rename 'maps/missing.tmp' to 'maps/x.tga'"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("refused file name '../escaped.tga'"), std::string::npos) << warnings;

    EXPECT_TRUE(files().RemoveFile("maps/old.tga"));
    EXPECT_FALSE(files().RemoveFile("maps/old.tga"));
    EXPECT_EQ("<none>", Read("maps/old.tga"));
}

TEST_F(FileSystem, WrittenFilesFollowRenamesAndRemovals) {
    files().TakeWrittenFiles();
    for (const char* name : {"a.tmp", "b.tmp", "c.txt", "c.txt"}) files().CloseFile(files().OpenFileWrite(name));
    files().RenameFile("a.tmp", "a.tga");
    files().RemoveFile("b.tmp");
    EXPECT_EQ((std::vector<std::string>{"c.txt", "a.tga"}), files().TakeWrittenFiles());
    EXPECT_TRUE(files().TakeWrittenFiles().empty());
}

TEST_F(FileSystem, ListingMergesEverySearchPath) {
    testHost.WriteFile("maps/saved.sft", "x");
    veFileList* list = files().ListFiles("maps", ".sft");
    std::set<std::string> names;
    for (int i = 0; i < list->GetNumFiles(); ++i) names.insert(list->GetFile(i));
    files().FreeFileList(list);
    EXPECT_EQ((std::set<std::string>{"a.sft", "saved.sft", "sub/b.sft"}), names);
}

TEST_F(FileSystem, NamesLeavingTheSearchPathAreRefused) {
    const char* refused[] = {"../secret.txt", "maps/../../x", "/etc/passwd", "C:/x", "", "maps/..", "..\\up.txt"};
    for (const char* name : refused) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(nullptr, files().OpenFileRead(name)) << name;
        EXPECT_EQ(nullptr, files().OpenFileWrite(name)) << name;
        std::string warning = testing::internal::GetCapturedStderr();
        EXPECT_NE(warning.find("refused file name"), std::string::npos) << name << ": " << warning;
    }
    // Dots inside a name are fine.
    testHost.WriteFile("maps/..hidden/x..y", "dots");
    EXPECT_EQ("dots", Read("maps/..hidden/x..y"));
}

}  // namespace
