#pragma once
// Typed pools. arDynamicBlockManager<T, identifier, N> is the pool of one item
// type with N items per block; arPoolAllocator gives a class single-object new
// and delete from one such pool:
//
//     class arControlPoint : public arSerializable,
//                            public arPoolAllocator<arControlPoint, arPoolAllocator_DefaultIdentifier, 256> {...};
//
// Arrays, and objects of a derived class larger than T, come from the general heap.
#include <cstddef>
#include <mutex>
#include <new>

#include "utility/ar_dynamic_block_manager.h"

namespace arUtility {

// "arPoolAllocator"
extern const char arPoolAllocator_DefaultIdentifier[];

template <typename T, const char* identifier = arPoolAllocator_DefaultIdentifier, int N = 256>
class arDynamicBlockManager : public arDynamicBlockManagerBase {
public:
    arDynamicBlockManager() : arDynamicBlockManagerBase(sizeof(T), alignof(T), N) {}
    const char* GetName() const override { return identifier; }
};

// The locking policy of pools used from one thread only.
struct arLockingPolicy_None {
    void lock() {}
    void unlock() {}
};

template <typename T, const char* identifier = arPoolAllocator_DefaultIdentifier, int N = 256,
          typename LockingPolicy = arLockingPolicy_None>
class arPoolAllocator {
public:
    static void* operator new(std::size_t size) {
        if (size != sizeof(T)) return ::operator new(size);
        std::lock_guard<LockingPolicy> guard(Lock());
        return Pool().Allocate();
    }
    static void operator delete(void* storage, std::size_t size) {
        if (size != sizeof(T)) {
            ::operator delete(storage);
            return;
        }
        std::lock_guard<LockingPolicy> guard(Lock());
        Pool().Release(storage);
    }
    static void* operator new[](std::size_t size) { return ::operator new[](size); }
    static void operator delete[](void* storage) { ::operator delete[](storage); }

    // The class's pool, made on first use and kept for the process.
    static arDynamicBlockManager<T, identifier, N>& Pool() {
        static auto* pool = new arDynamicBlockManager<T, identifier, N>;
        return *pool;
    }

private:
    static LockingPolicy& Lock() {
        static LockingPolicy lock;
        return lock;
    }
};

}  // namespace arUtility
