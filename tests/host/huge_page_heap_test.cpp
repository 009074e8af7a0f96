// twhost's allocator: jemalloc, told from inside the program to keep the heap
// in transparent huge pages.
#include <gtest/gtest.h>

#include "support/test_host.h"

namespace {

TEST(HugePageHeap, TwhostsAllocatorSetsTheHugePageOptions) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a sanitizer build leaves jemalloc out";
#endif
    // confirm_conf makes jemalloc print every option it sets: unset, it would
    // print nothing, and an option it does not know would be reported invalid.
    twCommandResult run = RunCommand("MALLOC_CONF=confirm_conf:true " + BinaryPath("twhost") + " --version");
    EXPECT_EQ(run.status, 0) << run.output;
    for (std::string option : {"thp:always", "metadata_thp:auto"})
        EXPECT_NE(run.output.find("Set conf value: " + option), std::string::npos) << option << "\n" << run.output;
    EXPECT_EQ(run.output.find("Invalid conf"), std::string::npos) << run.output;
}

}  // namespace
