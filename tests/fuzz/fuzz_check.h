#pragma once

#include <cstdlib>

namespace kestrin::fuzz {

// Ends the run as a crash when a property does not hold, so libFuzzer reports it and keeps
// the input that broke it.
inline void Require(bool holds) {
    if (!holds)
        std::abort();
}

}  // namespace kestrin::fuzz
