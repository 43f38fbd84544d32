#pragma once

#include "platform/progress.h"

namespace kestrin {

// For as long as it lives, SIGINT, SIGTERM and SIGHUP do not end the process: the first one
// that arrives is noted and StopRequested() turns true. The handlers do not restart an
// interrupted call, so a read or a wait that a signal interrupts returns, and the work ends
// cleanly at once, its pending output removed. The dispositions before it are restored when it
// ends; a noted signal is not raised again (the caller ends with 128 + Signal()). One at a time.
class StopOnSignals : public Progress {
public:
    StopOnSignals();
    ~StopOnSignals() override;
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    [[nodiscard]] bool StopRequested() const override;
    // The signal noted, or 0.
    [[nodiscard]] static int Signal();
};

}  // namespace kestrin
