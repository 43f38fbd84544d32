#pragma once

#include "platform/progress.h"

namespace kestrin {

// For as long as it lives, SIGINT, SIGTERM and SIGHUP do not end the process: the first one
// that arrives is noted, StopRequested() turns true, and the work ends cleanly between
// chunks, its pending output removed. The dispositions before it are restored when it ends;
// a noted signal is not raised again (the caller ends with 128 + Signal()). One at a time.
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

// Ignores SIGXFSZ for the rest of the process, so that writing past the file-size limit
// fails with EFBIG, an ordinary write failure, instead of killing the process.
void IgnoreFileSizeSignal();

}  // namespace kestrin
