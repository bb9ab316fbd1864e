// Random choices from a fixed seed, for tests that make many inputs and must
// replay the one that failed.
#pragma once

#include <random>
#include <string>

namespace zavi::testing {

class SeededRandom {
  public:
    explicit SeededRandom(unsigned seed) : random_(seed) {}

    // 0 to bound - 1.
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    // True `percent` times in a hundred.
    bool chance(int percent) { return below(100) < percent; }
    // Up to `maxLength` bytes of any value.
    std::string bytes(int maxLength) {
        std::string text(static_cast<std::size_t>(below(maxLength + 1)), '\0');
        for (char& c : text) {
            c = static_cast<char>(below(256));
        }
        return text;
    }

  private:
    std::mt19937 random_;
};

}  // namespace zavi::testing
