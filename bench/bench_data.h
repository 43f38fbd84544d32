#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrin {

// Pseudo-random bytes (xorshift), the same in every run, so figures compare run to run.
inline std::vector<uint8_t> Filled(std::size_t size) {
    std::vector<uint8_t> data(size);
    uint32_t x = 2463534242u;
    for (auto& b : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return data;
}

}  // namespace kestrin
