#pragma once
// veHashIndex: maps hash keys to indexes of elements kept in a separate list.
// Bucket heads and a chain array of element indexes, both -1 terminated.
#include <cstddef>
#include <vector>

class veHashIndex {
public:
    // hashSize must be a power of two.
    explicit veHashIndex(int hashSize = 1024, int indexSize = 1024, int granularity = 16);

    void Add(int key, int index);
    void Remove(int key, int index);
    // First element index for the key, or -1; Next gives the following one in the chain.
    int First(int key) const { return hash[size_t(key & hashMask)]; }
    int Next(int index) const { return index < int(chain.size()) ? chain[size_t(index)] : -1; }
    // Makes room at index (shifting later indexes up), or closes the gap after a removal.
    void InsertIndex(int key, int index);
    void RemoveIndex(int key, int index);
    void Clear();
    int GetHashSize() const { return int(hash.size()); }

private:
    std::vector<int> hash;
    std::vector<int> chain;
    int hashMask;
    int granularity;
};
