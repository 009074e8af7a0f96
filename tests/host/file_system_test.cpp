// The host's file system: search order, writes under the save path, refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "support/limits.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

// Checks the host's file system against two real folders on disk: a game folder with prepared
// files and the save path of the test host. Reads go through the search order, with the save path
// first, while writes, renames, removals and locks act under the save path. A written file takes
// its name when it is closed, so the write tests compare what is visible before and after that
// moment. Refusals are checked by result and by the warning on stderr. The derived fixture adds
// helpers for temporary files, whose names carry the host name and a process id.
class FileSystem : public ::testing::Test {
protected:
    // The game files are written while this initialiser runs, so they exist before the host
    // starts.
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
        // A negative length means the file could not be read; the marker keeps that apart from an
        // empty file. The text is copied by length before the buffer is freed.
        std::string text = length < 0 ? "<none>" : std::string(static_cast<char*>(buffer), size_t(length));
        files().FreeFile(buffer);
        return text;
    }
    twFileSystem& files() { return *testHost.Host().files; }

    // Must stay declared before testHost: members are built in this order, and building testHost
    // already uses this folder.
    twTempFolder game{"twgame"};
    twTestHost testHost;
};

TEST_F(FileSystem, SavePathIsSearchedBeforeGameFolders) {
    EXPECT_EQ("game a", Read("maps/a.sft"));
    testHost.WriteFile("maps/a.sft", "saved a");
    EXPECT_EQ("saved a", Read("maps/a.sft"));
    // Backslashes in a name work as folder separators.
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

TEST_F(FileSystem, FlushReportsWhatTheDiskRefusedWithTheSystemsReason) {
    testHost.WriteFile("full.bin", "earlier");
    // A pipe is needed here because gtest's own capture writes to a temporary file, which the file
    // size limit would stop as well.
    std::string warnings = CaptureStderrThroughPipe([&] {
        veFile* file = files().OpenFileWrite("full.bin");
        ASSERT_NE(nullptr, file);
        // The stream takes the bytes into its buffer and refuses them when they are handed on.
        twProcessLimit limit = twProcessLimit::FileSize(0);
        EXPECT_EQ(5, file->Write("bytes", 5));
        // The stream still counts as good because nothing has reached the disk; the failure shows
        // at the flush.
        EXPECT_TRUE(file->Good());
        EXPECT_FALSE(file->Flush());
        EXPECT_FALSE(file->Good());
        EXPECT_FALSE(files().CloseFile(file));
    });
    EXPECT_NE(warnings.find("could not write 'full.bin': File too large"), std::string::npos) << warnings;
    // The failed close must not replace the earlier content with a partial file.
    EXPECT_EQ("earlier", Read("full.bin"));
    EXPECT_EQ(std::vector<std::string>{"full.bin"}, FilesUnder(testHost.SavePath())) << "no temporary file stays";
}

TEST_F(FileSystem, RenameReplacesUnderTheSavePathAndRemoveDeletes) {
    testHost.WriteFile("maps/old.tga", "old");
    testHost.WriteFile("maps/new.tmp", "new");
    EXPECT_TRUE(files().RenameFile("maps/new.tmp", "maps/old.tga"));
    EXPECT_EQ("new", Read("maps/old.tga"));
    EXPECT_FALSE(fs::exists(testHost.SavePath() + "/maps/new.tmp"));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(files().RenameFile("maps/missing.tmp", "maps/x.tga"));
    // The source exists, so it is the target outside the save path that gets refused.
    EXPECT_FALSE(files().RenameFile("maps/old.tga", "../escaped.tga"));
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("could not rename 'maps/missing.tmp' to 'maps/x.tga'"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("refused file name '../escaped.tga'"), std::string::npos) << warnings;

    EXPECT_TRUE(files().RemoveFile("maps/old.tga"));
    EXPECT_FALSE(files().RemoveFile("maps/old.tga"));
    EXPECT_EQ("<none>", Read("maps/old.tga"));
}

TEST_F(FileSystem, WrittenFilesFollowRenamesAndRemovals) {
    // Empties the list of anything written before, so that the comparison sees just the names
    // below.
    files().TakeWrittenFiles();
    for (const char* name : {"a.tmp", "b.tmp", "c.txt", "c.txt"}) files().CloseFile(files().OpenFileWrite(name));
    files().RenameFile("a.tmp", "a.tga");
    files().RemoveFile("b.tmp");
    // "c.txt" was written twice but is listed once. "a.tmp" was written first, yet its new name
    // "a.tga" comes last: the rename drops the old entry and adds the new one at the end.
    EXPECT_EQ((std::vector<std::string>{"c.txt", "a.tga"}), files().TakeWrittenFiles());
    EXPECT_TRUE(files().TakeWrittenFiles().empty());
}

TEST_F(FileSystem, ListingMergesEverySearchPath) {
    testHost.WriteFile("maps/saved.sft", "x");
    veFileList* list = files().ListFiles("maps", ".sft");
    std::set<std::string> names;
    // The names are copied into the set before the list that holds them is freed.
    for (int i = 0; i < list->GetNumFiles(); ++i) names.insert(list->GetFile(i));
    files().FreeFileList(list);
    // Names are relative to the listed folder and include subfolders. "c.txt" has another
    // extension and is left out.
    EXPECT_EQ((std::set<std::string>{"a.sft", "saved.sft", "sub/b.sft"}), names);
}

TEST_F(FileSystem, NamesLeavingTheSearchPathAreRefused) {
    // Besides plain climbing, this covers climbing after a valid folder, an absolute path, a drive
    // letter, an empty name, a name that ends at the root itself and a climb spelled with a
    // backslash.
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

class FileSystemWrites : public FileSystem {
protected:
    std::vector<std::string> MapsFolder() const { return FilesUnder(testHost.SavePath() + "/maps"); }
    static std::string HostName() {
        char name[256] = "";
        // The array starts zeroed and its last byte is held back, so the name stays terminated
        // even if it is cut.
        gethostname(name, sizeof(name) - 1);
        return name;
    }
    // A process id that no process has: a child's, once it is gone.
    static pid_t DeadProcess() {
        pid_t child = fork();
        // _exit leaves without running the exit handlers or flushing the stdio buffers inherited
        // from the test process.
        if (child == 0) _exit(0);
        // Until it is waited for, a finished child remains as a zombie and its id still counts as
        // existing.
        waitpid(child, nullptr, 0);
        return child;
    }
};

TEST_F(FileSystemWrites, AFileIsWrittenUnderATemporaryNameOfItsOwnAndTakesItsNameWhenClosed) {
    testHost.WriteFile("maps/x.tga", "earlier");
    // Two writers on one name at the same time, each of which needs a temporary file of its own.
    veFile* first = files().OpenFileWrite("maps/x.tga");
    veFile* second = files().OpenFileWrite("maps/x.tga");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(3, first->Write("one", 3));
    EXPECT_EQ(3, second->Write("two", 3));
    std::vector<std::string> during = MapsFolder();
    ASSERT_EQ(3u, during.size()) << "the earlier file and two temporaries";
    std::string prefix = "x.tga.tw-" + HostName() + "-" + std::to_string(getpid()) + "-";
    // "x.tga" is a prefix of the temporary names and sorts before them, so the entries 1 and 2 are
    // the temporaries.
    for (const std::string& name : {during[1], during[2]}) {
        EXPECT_EQ(0u, name.rfind(prefix, 0)) << name;
        EXPECT_EQ(".tmp", name.substr(name.size() - 4)) << name;
    }
    EXPECT_EQ("earlier", Read("maps/x.tga")) << "nothing shows before the close";

    EXPECT_TRUE(files().CloseFile(second));
    EXPECT_EQ("two", Read("maps/x.tga"));
    // Discarding drops the bytes of the first writer; closing it would have replaced "two" with
    // "one".
    files().DiscardFile(first);
    EXPECT_EQ("two", Read("maps/x.tga")) << "a discarded file leaves the name alone";
    EXPECT_EQ(std::vector<std::string>{"x.tga"}, MapsFolder());
}

TEST_F(FileSystemWrites, OnlyTemporariesOfDeadProcessesOfThisHostAreRemoved) {
    pid_t dead = DeadProcess();
    std::string ours = "maps/x.tga.tw-" + HostName() + "-";
    const std::string deadOnes = ours + std::to_string(dead) + "-0.tmp";
    // The parent of the test process is running, so its id stands for a living writer.
    const std::string living = ours + std::to_string(getppid()) + "-0.tmp";
    const std::string otherHost = "maps/x.tga.tw-elsewhere-" + std::to_string(dead) + "-0.tmp";
    // Its process is gone too, but it belongs to another file name, and writing "x.tga" clears
    // leftovers of that name alone.
    const std::string otherFile = "maps/y.tga.tw-" + HostName() + "-" + std::to_string(dead) + "-0.tmp";
    for (const std::string& name : {deadOnes, living, otherHost, otherFile}) testHost.WriteFile(name, "left");
    EXPECT_TRUE(files().CloseFile(files().OpenFileWrite("maps/x.tga")));
    // Cutting 5 characters removes "maps/", since MapsFolder lists names relative to that folder.
    // Sorting is needed because the order depends on the host name and the process ids.
    std::vector<std::string> expected = {"x.tga", living.substr(5), otherHost.substr(5), otherFile.substr(5)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, MapsFolder());
}

TEST_F(FileSystemWrites, PlantedLinksAreReplacedNeverWrittenThrough) {
    twTempFolder outside("twoutside");
    outside.WriteFile("victim.txt", "precious");
    const std::string victim = outside.Path() + "/victim.txt";
    fs::create_directories(testHost.SavePath() + "/maps");
    fs::create_symlink(victim, testHost.SavePath() + "/maps/x.tga");
    fs::create_symlink(victim, testHost.SavePath() + "/maps/x.png");
    for (const char* name : {"maps/x.tga", "maps/x.png"}) {
        veFile* file = files().OpenFileWrite(name);
        ASSERT_NE(nullptr, file) << name;
        file->Printf("new %s", name);
        EXPECT_TRUE(files().CloseFile(file)) << name;
        // The close puts the finished file in place of the link itself, so the link is gone and
        // its target keeps its content.
        EXPECT_FALSE(fs::is_symlink(testHost.SavePath() + "/" + name)) << name;
        EXPECT_EQ(std::string("new ") + name, Read(name));
    }
    EXPECT_EQ("precious", ReadText(victim));

    // A linked folder leads outside the save path: nothing is written there.
    fs::create_directory_symlink(outside.Path(), testHost.SavePath() + "/linked");
    std::string warnings = CaptureStderr([&] { EXPECT_EQ(nullptr, files().OpenFileWrite("linked/victim.txt")); });
    EXPECT_NE(warnings.find("refused file name 'linked/victim.txt'"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find(outside.Path()), std::string::npos) << "names the real path\n" << warnings;
    EXPECT_EQ("precious", ReadText(victim));
    // No temporary file may turn up in the outside folder either.
    EXPECT_EQ(std::vector<std::string>{"victim.txt"}, FilesUnder(outside.Path()));
}

TEST_F(FileSystemWrites, AFolderThatCannotBeMadeGivesItsOwnReason) {
    // A plain file takes the name "maps" in the save path, so the folder of the same name cannot
    // be created there.
    testHost.WriteFile("maps", "a file where the folder would be");
    std::string warnings = CaptureStderr([&] { EXPECT_EQ(nullptr, files().OpenFileWrite("maps/x.tga")); });
    EXPECT_NE(warnings.find("could not write 'maps/x.tga': the folder"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("Not a directory"), std::string::npos) << warnings;
}

TEST_F(FileSystemWrites, ALockIsHeldUntilLetGo) {
    veFileLock* lock = files().LockFile("maps/m.lock");
    ASSERT_NE(nullptr, lock);
    // The lock also holds against a second request from the same process, and the warning names
    // that process as the holder.
    std::string warnings = CaptureStderr([&] { EXPECT_EQ(nullptr, files().LockFile("maps/m.lock")); });
    std::string holder = "process " + std::to_string(getpid()) + " on " + HostName();
    EXPECT_NE(warnings.find("'maps/m.lock' is locked by " + holder), std::string::npos) << warnings;
    files().UnlockFile(lock);
    EXPECT_TRUE(MapsFolder().empty()) << "the lock file goes with the lock";
    lock = files().LockFile("maps/m.lock");
    EXPECT_NE(nullptr, lock);
    files().UnlockFile(lock);
}

TEST_F(FileSystem, ReadsWhoseRealPathLeavesTheSearchPathAreRefused) {
    twTempFolder outside("twoutside");
    outside.WriteFile("secret.tga", "secret");
    // The link sits in the game folder under a harmless name, so just its real path gives away
    // that it leads outside.
    fs::create_symlink(outside.Path() + "/secret.tga", game.Path() + "/maps/escape.sft");
    // This link crosses from the save path into the game folder. Both are searched, so its real
    // path stays within bounds.
    fs::create_symlink(game.Path() + "/maps/a.sft", testHost.SavePath() + "/inside.sft");
    std::string warnings = CaptureStderr([&] { EXPECT_EQ("<none>", Read("maps/escape.sft")); });
    EXPECT_NE(warnings.find("refused file 'maps/escape.sft': its real path '" + outside.Path() + "/secret.tga'"),
              std::string::npos)
        << warnings;
    EXPECT_EQ("game a", Read("inside.sft")) << "a link within the search path is fine";
}

}  // namespace
