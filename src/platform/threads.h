#pragma once

#include <cstddef>

namespace kestrin {

// How many threads to run side by side on work that keeps a core busy: one per core, two at
// most, one when the system cannot tell. Callers start them as std::jthread, so that every way
// out of the caller's scope stops and joins them.
[[nodiscard]] std::size_t WorkerThreadCount();

}  // namespace kestrin
