#pragma once
// veList<T>: a growable array whose capacity grows in steps of its granularity.
#include <algorithm>
#include <utility>
#include <vector>

template <typename T>
class veList {
public:
    explicit veList(int granularity = 16) : granularity(granularity > 0 ? granularity : 16) {}

    int Num() const { return int(items.size()); }
    int NumAllocated() const { return int(items.capacity()); }
    int GetGranularity() const { return granularity; }
    void SetGranularity(int newGranularity) { granularity = newGranularity > 0 ? newGranularity : 16; }
    bool IsEmpty() const { return items.empty(); }

    T& operator[](int index) { return items[size_t(index)]; }
    const T& operator[](int index) const { return items[size_t(index)]; }
    T* Ptr() { return items.data(); }
    const T* Ptr() const { return items.data(); }

    // Appends and returns the new element's index.
    int Append(const T& item) {
        Reserve(Num() + 1);
        items.push_back(item);
        return Num() - 1;
    }
    int Append(T&& item) {
        Reserve(Num() + 1);
        items.push_back(std::move(item));
        return Num() - 1;
    }
    T& Alloc() {
        Reserve(Num() + 1);
        items.emplace_back();
        return items.back();
    }
    void Insert(const T& item, int index) {
        Reserve(Num() + 1);
        items.insert(items.begin() + std::clamp(index, 0, Num()), item);
    }
    // Index of the first element equal to item, or -1.
    int FindIndex(const T& item) const {
        auto found = std::find(items.begin(), items.end(), item);
        return found == items.end() ? -1 : int(found - items.begin());
    }
    bool RemoveIndex(int index) {
        if (index < 0 || index >= Num()) return false;
        items.erase(items.begin() + index);
        return true;
    }
    bool Remove(const T& item) { return RemoveIndex(FindIndex(item)); }
    void SetNum(int count) {
        Reserve(count);
        items.resize(size_t(std::max(count, 0)));
    }
    void Clear() {
        items.clear();
        items.shrink_to_fit();
    }
    // Deletes every pointed-to element, then empties the list.
    void DeleteContents() {
        for (auto& item : items) delete item;
        Clear();
    }
    void Swap(veList& other) {
        items.swap(other.items);
        std::swap(granularity, other.granularity);
    }

    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

private:
    // Capacity stays a multiple of the granularity and at least doubles, so long
    // runs of appends cost amortised constant time.
    void Reserve(int count) {
        if (count <= NumAllocated()) return;
        int wanted = std::max(count, 2 * NumAllocated());
        items.reserve(size_t((wanted + granularity - 1) / granularity * granularity));
    }

    std::vector<T> items;
    int granularity;
};
