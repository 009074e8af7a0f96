// The review page of a compile, loaded in a real headless browser: every
// picture loads, nothing is logged to the console, and it shows written,
// stale and missing blocks for what they are.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/files.h"
#include "support/targa.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

const char* const chromium = "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars";

// A grass layer over the small terrain.
const char* const grassTree =
    "version 5\n{\n\tmodel \"models/terrain/small.obj\"\n}\narRootNode \"Root\" {\n\tvisible 1\n"
    "\tarNode \"grass\" {\n\t\tvisible 1\n\t\trenderer arImageRenderer {\n\t\t\t{\n"
    "\t\t\t\tdiffuse image arTextureTGA_Properties { name \"textures/grass.tga\" }\n"
    "\t\t\t\tsurfaceType grass\n\t\t\t}\n\t\t\t{ uvType \"mesh\" }\n\t\t}\n\t}\n}\n";

class ReviewPage : public ::testing::Test {
protected:
    void SetUp() override {
        save.WriteFile("textures/grass.tga", twTarga::TrueColour(4, 4, [](int x, int y) {
                                                 return twRGB{60, uint8_t(140 + 20 * x), 50};
                                             }).Bytes());
    }

    twCommandResult Compile(const std::string& options, const std::string& map = "maps/small") const {
        return RunCommand(BinaryPath("twhost") + " --save " + save.Path() + " --game " + SourcePath("examples/small") +
                          " --preview tilewright " + options + " -stm -dtm -quitOnSuccess " + map);
    }

    twTempFolder save{"twreview"};
};

TEST_F(ReviewPage, LoadsWholeInABrowserAndMarksStaleAndMissingBlocks) {
    // Blocks (0, 0) and (0, 1), then the tree changes, then block (1, 1): the
    // first two are older than the tree, (1, 0) was never written.
    save.WriteFile("maps/small.sft", grassTree);
    twCommandResult first = Compile("-r 8192 -rx 0 1");
    ASSERT_EQ(0, first.status) << first.output;
    fs::last_write_time(save.Path() + "/maps/small.sft", fs::file_time_type::clock::now() + std::chrono::hours(1));
    twCommandResult second = Compile("-r 8192 -rx 1 2 -ry 1 2");
    ASSERT_EQ(0, second.status) << second.output;

    std::string page = save.Path() + "/maps/small_review.html";
    std::string html = ReadText(page);
    for (const char* text :
         {"<span>0, 0 stale</span>", "<span>0, 1 stale</span>", "<span>1, 0 missing</span>", "<span>1, 1</span>",
          "small_stm_types.png", "../broadmaps/small_lit_detailmask.png", "../broadmaps/small_lit_detailmask_rgb.png",
          "small_local_1_1.png", "href=\"small_d_1_1_crop.png\""})
        EXPECT_NE(html.find(text), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(save.Path() + "/maps/small_d_1_1_crop.png"));

    twCommandResult dom =
        RunCommand(std::string(chromium) + " --enable-logging=stderr --v=0 --dump-dom file://" + page);
    ASSERT_EQ(0, dom.status) << dom.output;
    EXPECT_NE(dom.output.find("data-broken-images=\"0\""), std::string::npos) << dom.output;
    EXPECT_EQ(dom.output.find(":CONSOLE"), std::string::npos) << dom.output;

    std::string screenshot = save.Path() + "/review.png";
    twCommandResult shot =
        RunCommand(std::string(chromium) + " --window-size=1280,1600 --screenshot=" + screenshot + " file://" + page);
    ASSERT_EQ(0, shot.status) << shot.output;
    EXPECT_GT(fs::file_size(screenshot), 10000u);
}

// A map in a folder under maps/ has its detail mask in the same folder under
// broadmaps/, and its page finds it there.
TEST_F(ReviewPage, ShowsTheDetailMaskOfAMapInAFolder) {
    save.WriteFile("maps/region/small.sft", grassTree);
    twCommandResult result = Compile("-r 4096", "maps/region/small");
    ASSERT_EQ(0, result.status) << result.output;
    ASSERT_TRUE(fs::exists(save.Path() + "/broadmaps/region/small_lit_detailmask.png"));
    std::string html = ReadText(save.Path() + "/maps/region/small_review.html");
    for (const char* text : {"\"../../broadmaps/region/small_lit_detailmask.png\"",
                             "\"../../broadmaps/region/small_lit_detailmask_rgb.png\""})
        EXPECT_NE(html.find(text), std::string::npos) << text << "\n" << html;
}

}  // namespace
