// veLexer reading relative names through the real host file system.
#include <gtest/gtest.h>

#include "lib/ve_lexer.h"
#include "support/recording_console.h"
#include "support/test_host.h"

namespace {

TEST(LexerFiles, LoadsRelativeNamesThroughTheHostUnderTheBaseFolder) {
    twTestHost host;
    host.WriteFile("decls/x.txt", "word 7");
    twRecordingConsole console;
    veLexer lexer;
    // The base folder and the name are joined with a slash, giving the name the host file was
    // written under.
    lexer.SetBaseFolder("decls");
    ASSERT_TRUE(lexer.LoadFile("x.txt"));
    EXPECT_STREQ(lexer.GetFileName(), "decls/x.txt");
    EXPECT_TRUE(lexer.ExpectTokenString("word"));
    EXPECT_EQ(lexer.ParseInt(), 7);
    // Freed first, because loading over a loaded source is a host error, whereas a missing file
    // just returns false.
    lexer.FreeSource();
    EXPECT_FALSE(lexer.LoadFile("missing.txt"));
}

}  // namespace
