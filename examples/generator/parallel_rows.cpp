/*
 * Spreads rows over threads that each take the next number from a shared atomic counter, so a slow
 * row doesn't hold up the others.
 */
#include "parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void ForEachRow(int rows, const std::function<void(int row)>& body) {
    std::atomic<int> next{0};
    auto work = [&] {
        for (int row = next++; row < rows; row = next++) body(row);
    };
    // hardware_concurrency may return 0, hence the max; the calling thread works too, hence the
    // minus one.
    int helpers = std::max(1, int(std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();
}
