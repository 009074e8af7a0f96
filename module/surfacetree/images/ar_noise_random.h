#pragma once
// arNoiseRandom: the random numbers the noise generators seed their tables
// from. It is the Windows C runtime's generator (srand/rand: a linear
// congruential generator giving 0 to 32767), reproduced here rather than taken
// from the platform, so that a seed gives the same image on every platform and
// the same image earlier builds made. Every generator seeds its own instance,
// so no other user of random numbers can shift the sequence.
#include <cstdint>

namespace arSurfaceTree {

class arNoiseRandom {
public:
    static constexpr int MaxValue = 0x7fff;

    // Starts the sequence of seed, as srand(seed) does.
    explicit arNoiseRandom(uint32_t seed) : state(seed) {}

    // The next number of the sequence, 0 to MaxValue, as rand() does.
    int Next() {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & MaxValue);
    }

private:
    uint32_t state;
};

}  // namespace arSurfaceTree
