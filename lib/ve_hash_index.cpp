/*
 * Keeps one linked list of element numbers per bucket: hash holds the newest entry, and chain,
 * indexed by element, the one after it. Having a single link, an element can be in only one
 * bucket.
 */
#include "ve_hash_index.h"
#include <algorithm>

veHashIndex::veHashIndex(int hashSize, int indexSize, int granularity)
    : hash(size_t(hashSize), -1),
      chain(size_t(indexSize), -1),
      hashMask(hashSize - 1),
      granularity(granularity > 0 ? granularity : 16) {}

void veHashIndex::Add(int key, int index) {
    if (index >= int(chain.size())) {
        // Rounds to a multiple of granularity above index: 20 with 16 gives 36 / 16 * 16 = 32.
        size_t newSize = size_t((index + granularity) / granularity * granularity);
        chain.resize(newSize, -1);
    }
    int bucket = key & hashMask;
    chain[size_t(index)] = hash[size_t(bucket)];
    hash[size_t(bucket)] = index;
}

void veHashIndex::Remove(int key, int index) {
    int bucket = key & hashMask;
    if (hash[size_t(bucket)] == index) {
        hash[size_t(bucket)] = Next(index);
    } else {
        for (int i = hash[size_t(bucket)]; i != -1; i = chain[size_t(i)]) {
            if (chain[size_t(i)] == index) {
                chain[size_t(i)] = Next(index);
                break;
            }
        }
    }
    if (index < int(chain.size())) chain[size_t(index)] = -1;
}

void veHashIndex::InsertIndex(int key, int index) {
    // Old numbers shift before Add, which would otherwise see its new entry shifted too.
    for (auto& head : hash)
        if (head >= index) ++head;
    for (auto& link : chain)
        if (link >= index) ++link;
    if (index < int(chain.size())) chain.insert(chain.begin() + index, -1);
    Add(key, index);
}

void veHashIndex::RemoveIndex(int key, int index) {
    // Unlinked while the numbers still match; then later ones move down, so removing 2 from 4, 2,
    // 0 leaves 3, 0.
    Remove(key, index);
    if (index < int(chain.size())) chain.erase(chain.begin() + index);
    for (auto& head : hash)
        if (head > index) --head;
    for (auto& link : chain)
        if (link > index) --link;
}

void veHashIndex::Clear() {
    std::fill(hash.begin(), hash.end(), -1);
    std::fill(chain.begin(), chain.end(), -1);
}
