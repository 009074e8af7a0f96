/*
 * Keeps the pairs in the order they were added, beside a hash index that holds their positions in
 * that list. Adding, deleting and clearing must change both, or FindIndex, through which every
 * lookup goes, would land on the wrong pair.
 */
#include "ve_dict.h"

#include <cstdlib>

veDict::veDict() : index(128, 16) {}

int veDict::FindIndex(const char* key) const {
    // Different keys can share a bucket, so the text of each candidate is compared as well.
    for (int i = index.First(veStr::IHash(key)); i != -1; i = index.Next(i))
        if (pairs[i].key.Icmp(key) == 0) return i;
    return -1;
}

void veDict::Set(const char* key, const char* value) {
    int found = FindIndex(key);
    if (found >= 0) {
        // The pair keeps its place and the spelling its key was first given.
        pairs[found].value = value;
        return;
    }
    int added = pairs.Append(Pair{key, value});
    index.Add(veStr::IHash(key), added);
}

void veDict::SetInt(const char* key, int value) { Set(key, veStr::Formatted("%i", value)); }

// Nine significant digits: the text reads back as the same float.
void veDict::SetFloat(const char* key, float value) { Set(key, veStr::Formatted("%.9g", double(value))); }

const char* veDict::GetString(const char* key, const char* defaultValue) const {
    int found = FindIndex(key);
    return found >= 0 ? pairs[found].value.c_str() : defaultValue;
}

int veDict::GetInt(const char* key, int defaultValue) const {
    int found = FindIndex(key);
    // Text that is not a number gives 0, not the default.
    return found >= 0 ? atoi(pairs[found].value) : defaultValue;
}

float veDict::GetFloat(const char* key, float defaultValue) const {
    int found = FindIndex(key);
    return found >= 0 ? float(atof(pairs[found].value)) : defaultValue;
}

bool veDict::GetBool(const char* key, bool defaultValue) const {
    int found = FindIndex(key);
    return found >= 0 ? atoi(pairs[found].value) != 0 : defaultValue;
}

const veDict::Pair* veDict::FindKey(const char* key) const {
    int found = FindIndex(key);
    return found >= 0 ? &pairs[found] : nullptr;
}

bool veDict::Delete(const char* key) {
    int found = FindIndex(key);
    if (found < 0) return false;
    // Hashed before the pair goes, since key may point at that pair's own text.
    index.RemoveIndex(veStr::IHash(key), found);
    pairs.RemoveIndex(found);
    return true;
}

void veDict::Clear() {
    pairs.Clear();
    index.Clear();
}
