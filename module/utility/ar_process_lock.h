#pragma once
// The process-wide lock that guards the lazy creation of the module's
// singletons (managers made on first use and destroyed at shutdown).
#include <mutex>

namespace arUtility {

inline std::mutex& arProcessLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace arUtility
