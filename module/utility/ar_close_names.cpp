/*
 * Measures how far candidate names are from a mistyped one and phrases the nearest as a question
 * to append to a warning. Offer filters each candidate by edit distance as it arrives, and
 * Suggestion sorts and words what was kept. Suggestion works on a copy, so more names may be
 * offered afterwards.
 */
#include "utility/ar_close_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace arUtility {

namespace {

bool SameLetter(char a, char b) {
    return tolower(static_cast<unsigned char>(a)) == tolower(static_cast<unsigned char>(b));
}

// A third of the typed name's letters may be wrong, at least one and at most three.
int LargestDistance(int length) { return std::clamp(length / 3, 1, 3); }

}  // namespace

int EditDistance(const char* a, const char* b) {
    const size_t lengthB = strlen(b);
    // One row of the edit table is enough: row[j] is the distance from the letters of a read so
    // far to the first j letters of b.
    std::vector<int> row(lengthB + 1);
    for (size_t j = 0; j <= lengthB; ++j) row[j] = int(j);
    for (size_t i = 1; a[i - 1] != '\0'; ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (size_t j = 1; j <= lengthB; ++j) {
            int substituted = diagonal + (SameLetter(a[i - 1], b[j - 1]) ? 0 : 1);
            // Saves the old row[j] before it is overwritten; the next column needs it as its
            // substitution base.
            diagonal = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, substituted});
        }
    }
    return row[lengthB];
}

void arCloseNames::Offer(const char* name) {
    if (name == nullptr || name[0] == '\0') return;
    for (const Candidate& candidate : close)
        if (candidate.name.Icmp(name) == 0) return;
    // A typed "texScal" has 7 letters, which allows 7 / 3 = 2 edits, so "texScale" at distance 1
    // is kept.
    int distance = EditDistance(typed.c_str(), name);
    // A name that differs only in letter case is offered: class names are compared with case.
    if (typed.Cmp(name) == 0 || distance > LargestDistance(typed.Length())) return;
    close.push_back({distance, name});
}

veStr arCloseNames::Suggestion() const {
    std::vector<Candidate> sorted = close;
    // The stable sort keeps equally distant names in the order they were offered.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    if (sorted.size() > 3) sorted.resize(3);
    if (sorted.empty()) return veStr();
    veStr text = "; did you mean ";
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0) text += i + 1 == sorted.size() ? " or " : ", ";
        text += veStr::Formatted("'%s'", sorted[i].name.c_str());
    }
    return text + "?";
}

}  // namespace arUtility
