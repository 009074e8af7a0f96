// The GLIBC_TUNABLES value twhost starts itself again with.
#include "host/huge_pages.h"

#include <gtest/gtest.h>

namespace {

// Works out the GLIBC_TUNABLES value for a restart from the one already set. The huge page tunable
// stands alone if the variable is unset or empty, and otherwise follows the existing text after a
// colon. If it is already named there is no value to restart with, so a setting of 0 is respected
// and a process started with 1 does not restart again.
TEST(HugePageTunables, AddedToWhatIsSetUnlessTheTunableIsNamedAlready) {
    const struct {
        const char* tunables;  // null: unset
        std::optional<std::string> restartWith;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=1", std::nullopt},
        {"glibc.malloc.check=3:glibc.malloc.hugetlb=0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twHugePageTunables(c.tunables), c.restartWith) << (c.tunables ? c.tunables : "(unset)");
}

}  // namespace
