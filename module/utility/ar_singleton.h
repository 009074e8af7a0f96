#pragma once
// arSingleton: the one idiom for the module's process-wide objects. The object
// is made on first use and lives until Destroy (the managers are destroyed at
// every shutdown of the surface tree system and made again by the next use).
// Get is safe from any thread: a made object is handed out without locking,
// and creation and destruction are serialised by one lock.
//
//     class arThing {
//     public:
//         static arThing& Get() { return arUtility::arSingleton<arThing>::Get(); }
//     private:
//         friend class arUtility::arSingleton<arThing>;
//         arThing() = default;
//     };
#include <atomic>
#include <mutex>

namespace arUtility {

template <class T>
class arSingleton {
public:
    // The object, made on first use.
    static T& Get() {
        T* object = instance.load(std::memory_order_acquire);
        if (object != nullptr) return *object;
        std::lock_guard<std::mutex> guard(lock);
        object = instance.load(std::memory_order_relaxed);
        if (object == nullptr) {
            object = new T;
            instance.store(object, std::memory_order_release);
        }
        return *object;
    }
    // The object if one has been made, else null.
    static T* Existing() { return instance.load(std::memory_order_acquire); }
    // Destroys the object, if any; the next Get makes a new one.
    static void Destroy() {
        std::lock_guard<std::mutex> guard(lock);
        delete instance.exchange(nullptr);
    }

private:
    static inline std::atomic<T*> instance{nullptr};
    static inline std::mutex lock;
};

}  // namespace arUtility
