/*
 * Checks the spelling help offered for mistyped names: a case-blind edit distance, and a collector
 * that is given candidate names one at a time and turns the nearest into a sentence. A collector
 * serves one typed word, so each case makes a new one and asks for the suggestion after the last
 * offer.
 */
#include <gtest/gtest.h>

#include "utility/ar_close_names.h"

namespace {

using arUtility::arCloseNames;
using arUtility::EditDistance;

TEST(EditDistance, CountsInsertionsDeletionsAndSubstitutionsIgnoringCase) {
    EXPECT_EQ(0, EditDistance("Multiply", "multiply"));
    EXPECT_EQ(1, EditDistance("multipy", "multiply"));
    EXPECT_EQ(1, EditDistance("multiplyy", "multiply"));
    EXPECT_EQ(2, EditDistance("mulitply", "multiply"));  // a swap is two edits
    EXPECT_EQ(3, EditDistance("", "add"));
    EXPECT_EQ(3, EditDistance("add", ""));
    EXPECT_EQ(3, EditDistance("kitten", "sitting"));
}

struct SuggestionCase {
    const char* typed;
    std::vector<const char*> names;
    const char* suggestion;
};

// An exact match gives no suggestion, but one that differs in case does. For "ab" four names tie
// at one edit and the first three offered are kept. For "abcdef" the names are 2, 1 and 3 edits
// away: the last is dropped and the other two come out nearest first. Null and empty names are
// ignored.
TEST(CloseNames, SuggestUpToThreeClosestFirst) {
    const std::vector<const char*> blends = {"blend", "add", "multiply", "multiply_s16", "heightmap"};
    const SuggestionCase cases[] = {
        {"multipy", blends, "; did you mean 'multiply'?"},
        {"ad", blends, "; did you mean 'add'?"},
        {"bland", blends, "; did you mean 'blend'?"},
        {"perturbate", blends, ""},
        {"Multiply", blends, "; did you mean 'multiply'?"},  // for names compared with case
        {"multiply", blends, ""},
        {"ab", {"ac", "ad", "ae", "af"}, "; did you mean 'ac', 'ad' or 'ae'?"},
        {"abcdef", {"abcdxy", "abcdex", "abcxyz"}, "; did you mean 'abcdex' or 'abcdxy'?"},
        {"x", {nullptr, ""}, ""},
    };
    for (const SuggestionCase& c : cases) {
        arCloseNames close(c.typed);
        for (const char* name : c.names) close.Offer(name);
        EXPECT_STREQ(c.suggestion, close.Suggestion().c_str()) << c.typed;
    }
}

}  // namespace
