// Tree files cut short at every byte offset: each one loads or fails with a
// message, and (under the sanitizer build) never reads out of bounds or leaks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ve_lexer.h"
#include "module/surfacetree/document/document_support.h"
#include "support/files.h"
#include "support/recording_console.h"
#include "support/test_host.h"

using namespace arSurfaceTree;

namespace {

// Every header key, renderers with and without blocks, comments, nesting.
const char richTree[] =
    "version 5\n"
    "{\n"
    "\tmodel \"models/terrain/small.obj\"\n"
    "\tSTMODEL grid.obj // the grid model\n"
    "\tdetailTexture0 \"textures/detail/grass.tga\"\n"
    "\tdetailTexture3 textures/detail/rock.tga\n"
    "\toverlayImage \"masks/overlay.tga\"\n"
    "\toverlayImageAlpha -0.25\n"
    "}\n"
    "arRootNode \"Root\" {\n"
    "\tvisible 1\n"
    "\trenderer testRenderer {\n"
    "\t\t{ strength 0.5 }\n"
    "\t}\n"
    "\t/* painting nodes */\n"
    "\tarNode \"grass\" {\n"
    "\t\tname 'tall grass'\n"
    "\t\tvisible 0\n"
    "\t\trenderer testRenderer\n"
    "\t\tarNode \"tufts\" { renderer testRenderer { { strength 3 } } }\n"
    "\t}\n"
    "\tarNode \"\" { }\n"
    "}\n";

TEST(BadInputTest, TreeCutAtEveryByteLoadsOrSaysWhy) {
    twTestHost host{{SourcePath("examples/small")}};
    for (const std::string& text : {ReadText(SourcePath("examples/small/maps/small.sft")), std::string(richTree)}) {
        int loaded = 0;
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            // Exactly the bytes kept, so that the sanitizer sees any read past them.
            std::vector<char> bytes(text.begin(), text.begin() + long(cut));
            twRecordingConsole console;
            arRootNode root;
            veLexer lexer(arRootNode::treeLexerFlags);
            ASSERT_TRUE(lexer.LoadMemory(bytes.data(), int(bytes.size()), "cut.sft"));
            if (root.ReadTree(lexer))
                ++loaded;
            else
                ASSERT_NE(console.All(), "") << "silent failure for the text cut at " << cut << ":\n"
                                             << text.substr(0, cut);
        }
        EXPECT_GE(loaded, 1);  // the whole file at least
    }
}

}  // namespace
