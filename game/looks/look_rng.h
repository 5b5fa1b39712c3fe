#pragma once
// A small seeded generator whose numbers are the same on every platform and standard library
// (the standard distributions are not), so a seed gives the same random look on a phone, a
// desktop and the web build, and a test's seeds mean the same everywhere.
#include <cstdint>

namespace Quarn::Looks {

class LookRng {
  public:
    explicit LookRng(uint64_t seed = 0) : state_(seed) {}

    // SplitMix64: every seed, 0 included, starts a full-period sequence.
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, n); 0 for n = 0. Rejects the top remainder so no value is favoured.
    uint64_t Below(uint64_t n) {
        if (n == 0) return 0;
        uint64_t limit = UINT64_MAX - UINT64_MAX % n;
        uint64_t x;
        do x = Next();
        while (x >= limit);
        return x % n;
    }

    // Uniform in [0, 1), from the top 53 bits.
    double Unit() { return double(Next() >> 11) * 0x1.0p-53; }

    // True with probability p (never for p <= 0, always for p >= 1).
    bool Chance(double p) { return Unit() < p; }

  private:
    uint64_t state_;
};

}  // namespace Quarn::Looks
