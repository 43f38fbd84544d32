#include "platform/threads.h"

#include <algorithm>
#include <thread>

namespace kestrin {

std::size_t WorkerThreadCount() {
    // hardware_concurrency() is 0 when the system cannot tell.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 2);
}

}  // namespace kestrin
