#pragma once

#include <cstdint>

namespace kestrin {

// Watches long work on files: told how far it got, asked whether to stop. The dialog shows a
// progress window with Cancel, the command line a progress line and its signals.
class Progress {
public:
    virtual ~Progress() = default;
    // `bytes` more bytes of the current file are done (coded and written, or hashed). May be
    // called from several threads at once, for different files.
    virtual void Advance(uint64_t bytes) { (void)bytes; }
    // Whether the work should stop. Asked between chunks, from any thread; work that stops
    // leaves every file as it was before that file began and reports nothing.
    [[nodiscard]] virtual bool StopRequested() const { return false; }
};

}  // namespace kestrin
