#pragma once

#include "platform/progress.h"

#include <atomic>
#include <cstdint>

namespace kestrin {

// What a window's worker thread tells the core: bytes done, counted by the worker, and a stop
// asked by the UI thread. Either thread may read both at any time.
class WorkerProgress : public Progress {
public:
    void Advance(uint64_t bytes) override { done += bytes; }
    [[nodiscard]] bool StopRequested() const override { return stop; }

    std::atomic<uint64_t> done{0};
    std::atomic<bool> stop{false};
};

}  // namespace kestrin
