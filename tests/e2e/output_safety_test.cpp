// twhost against other compiles and planted files in its folders: real
// processes, real links.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/files.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

// Builds a shell command line, not an argument list. Nothing is quoted, so the paths must hold no
// spaces or shell characters. The text serves both RunCommand, which waits for the result, and
// Start, which does not.
std::string Twhost(const std::string& save, const std::string& game, const std::string& words) {
    return BinaryPath("twhost") + " --save " + save + " --game " + game + " tilewright -quitOnSuccess " + words;
}

// The shell command started as a process of its own, its output in log.
pid_t Start(const std::string& command, const std::string& log) {
    pid_t child = fork();
    if (child == 0) {
        // With exec the shell turns into the program, so the pid returned by the fork is that of
        // twhost itself. The lock test depends on this: it stops that pid and looks for it in the
        // refusal message.
        std::string exec = "exec " + command + " > " + log + " 2>&1";
        execl("/bin/sh", "sh", "-c", exec.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without running the exit handlers or
        // flushing the buffers it copied from the test process; 127 is the shell's status for a
        // command that cannot be run.
        _exit(127);
    }
    return child;
}

// Blocks until the child ends and reaps it, so it is called once for each child. A child ended by
// a signal gives -1, which no expected status matches.
int ExitStatus(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ConcurrentCompiles, ASecondCompileOfTheMapIntoTheSameFolderIsRefusedWhileTheFirstRuns) {
    twTempFolder save("twsave"), logs("twlogs");
    const std::string game = SourcePath("examples/small"), lock = save.Path() + "/maps/small.lock";
    pid_t first = Start(Twhost(save.Path(), game, "-r 8192 maps/small"), logs.Path() + "/first.log");
    // Once the first holds the lock, it stops where it is until the second is done.
    bool running = true;
    while (running && !fs::exists(lock)) running = waitpid(first, nullptr, WNOHANG) == 0;
    // With WNOHANG, waitpid gives 0 while the child still runs. If the first compile ends before
    // its lock is seen, the loop has already reaped it, and the test stops here rather than signal
    // a pid that is no longer its own.
    ASSERT_TRUE(running) << ReadText(logs.Path() + "/first.log");
    kill(first, SIGSTOP);
    twCommandResult second = RunCommand(Twhost(save.Path(), game, "-r 8192 maps/small"));
    // Must come before the wait below: a stopped process does not exit, so ExitStatus would block
    // forever.
    kill(first, SIGCONT);
    int firstStatus = ExitStatus(first);

    EXPECT_EQ(1, second.status) << second.output;
    for (const std::string& text :
         {"'maps/small.lock' is locked by process " + std::to_string(first),
          std::string("Not compiling 'maps/small': its outputs in the save folder cannot be locked")})
        EXPECT_NE(second.output.find(text), std::string::npos) << text << "\n" << second.output;
    // The refusal has to come before any rendering, not after the work is done.
    EXPECT_EQ(second.output.find("Rendering block"), std::string::npos) << second.output;

    EXPECT_EQ(0, firstStatus) << ReadText(logs.Path() + "/first.log");
    // The whole listing is compared, so a leftover lock or .tmp file fails as surely as a missing
    // block. The 8192 compile gives two by two blocks, each with a _d_ and a _local_ file.
    EXPECT_EQ((std::vector<std::string>{"small_d_0_0.tga", "small_d_0_1.tga", "small_d_1_0.tga", "small_d_1_1.tga",
                                        "small_local_0_0.tga", "small_local_0_1.tga", "small_local_1_0.tga",
                                        "small_local_1_1.tga"}),
              FilesUnder(save.Path() + "/maps"))
        << "every block, no temporary file, no lock left";

    // Once the first is done, the map compiles again.
    twCommandResult again = RunCommand(Twhost(save.Path(), game, "-r 4096 maps/small"));
    EXPECT_EQ(0, again.status) << again.output;
}

TEST(PlantedFiles, LinksInTheSaveFolderAreReplacedAndLinkedInputsOutsideAreRefused) {
    twTempFolder save("twsave"), game("twgame"), outside("twoutside");
    outside.WriteFile("victim.txt", "precious");
    const std::string victim = outside.Path() + "/victim.txt";
    fs::copy(SourcePath("examples/small"), game.Path(), fs::copy_options::recursive);
    fs::create_directories(save.Path() + "/maps");
    // Links where a block, its temporary file and its preview will be written.
    for (const char* name : {"small_d_0_0.tga", "small_local_0_0.tga.tmp", "small_local_0_0.png"})
        fs::create_symlink(victim, save.Path() + "/maps/" + name);

    twCommandResult result = RunCommand(BinaryPath("twhost") + " --preview --save " + save.Path() + " --game " +
                                        game.Path() + " tilewright -quitOnSuccess -r 4096 maps/small");
    EXPECT_EQ(0, result.status) << result.output;
    // Writing through any of the three links would have changed this text.
    EXPECT_EQ("precious", ReadText(victim));
    for (const char* name : {"small_d_0_0.tga", "small_local_0_0.png"})
        EXPECT_FALSE(fs::is_symlink(save.Path() + "/maps/" + name)) << name;
    // An 18-byte Targa header and three bytes a pixel: 18 + 50331648 = 50331666 bytes, so the
    // block is whole and not merely present.
    EXPECT_EQ(18 + 4096 * 4096 * 3u, ReadBytes(save.Path() + "/maps/small_d_0_0.tga").size());

    // The map's tree itself a link to a file outside every folder: refused by name.
    fs::remove(game.Path() + "/maps/small.sft");
    // The same text as the tree just removed, so only its place outside the folders can cause the
    // refusal.
    outside.WriteFile("small.sft", ReadText(SourcePath("examples/small/maps/small.sft")));
    fs::create_symlink(outside.Path() + "/small.sft", game.Path() + "/maps/small.sft");
    result = RunCommand(Twhost(save.Path(), game.Path(), "-r 4096 maps/small"));
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_NE(result.output.find("refused file 'maps/small.sft': its real path '" + outside.Path() + "/small.sft'"),
              std::string::npos)
        << result.output;
}

TEST(SaveFolder, OneThatCannotBeMadeGivesTheSystemsReason) {
    twTempFolder parent("twsave");
    // A regular file in the middle of the save path makes creating the folder below it fail with
    // "Not a directory".
    parent.WriteFile("file", "a file where a folder would be");
    twCommandResult result =
        RunCommand(Twhost(parent.Path() + "/file/out", SourcePath("examples/small"), "-r 4096 maps/small"));
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_NE(result.output.find("cannot be made: Not a directory"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("No such file or directory"), std::string::npos) << result.output;
}

}  // namespace
