#pragma once
// Names close to a mistyped one, for "did you mean" in a warning: the names
// whose edit distance (insertions, deletions, substitutions, letter case
// ignored) from the typed name is small for its length.
#include <vector>

#include "lib/ve_str.h"

namespace arUtility {

// The number of single-letter edits that turn a into b, letter case ignored.
int EditDistance(const char* a, const char* b);

// Collects candidate names and phrases the close ones.
class arCloseNames {
public:
    explicit arCloseNames(const char* typed) : typed(typed) {}

    // Offers one existing name; null and empty names are ignored.
    void Offer(const char* name);
    // "; did you mean 'multiply'?" or "; did you mean 'a', 'b' or 'c'?" with at
    // most three names, closest first (the order offered among equals); empty
    // when nothing is close.
    veStr Suggestion() const;

private:
    struct Candidate {
        int distance;
        veStr name;
    };
    veStr typed;
    std::vector<Candidate> close;
};

}  // namespace arUtility
